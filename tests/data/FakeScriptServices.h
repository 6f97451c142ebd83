#pragma once
// A script service for data tests, installed for its lifetime: each method answers as the null
// service does (plain records) unless the test sets its function.

#include <functional>

#include "engine/core/ServiceSlot.h"
#include "script/ScriptServices.h"

class FakeScriptServices final : public ScriptServices {
 public:
  std::function<int32_t(const std::string&)> evaluate;
  std::function<std::string(const std::string&)> madlib;
  std::function<std::shared_ptr<MEvalContext>(MData&)> makeEvalContext;
  // Two separate fields, since the comma declares both with the same type. A test that follows the
  // context stack normally sets both, as either one alone leaves the other call without effect.
  std::function<void(const std::shared_ptr<MEvalContext>&)> pushEvalContext, popEvalContextIfTop;
  std::function<void(const std::string&, MData*, const std::optional<std::string>&, MData*)> runParagraph;
  std::function<void(const std::string&, MItem&)> runAcquireScript;
  std::function<void(const std::string&)> runPlayerScript;
  std::function<void(ModelManager&, const simdjson::dom::element&)> readScriptSection;

  // The function fields are constructed before m_previous, so they are ready, though empty, once
  // Set makes this object reachable.
  FakeScriptServices() : m_previous(Set(this)) {}
  ~FakeScriptServices() override { Set(m_previous); }
  FakeScriptServices(const FakeScriptServices&) = delete;
  FakeScriptServices& operator=(const FakeScriptServices&) = delete;

  int32_t Evaluate(const std::string& text) override { return evaluate ? evaluate(text) : Null().Evaluate(text); }
  // Unset, the text comes back unexpanded, markers included.
  std::string MadlibString(const std::string& text) override { return madlib ? madlib(text) : text; }
  std::vector<std::string> SplitArgs(const std::string& text) override { return Null().SplitArgs(text); }
  void LogError(const std::string&) override {}
  bool GetBool(const std::string&) override { return false; }
  void ReadScriptSection(ModelManager& store, const simdjson::dom::element& section) override {
    if (readScriptSection) readScriptSection(store, section);
  }
  std::shared_ptr<MEvalContext> MakeEvalContext(MData& record) override {
    // Unset, the result is a null pointer, so the calling code has to cope with a record that has
    // no context.
    return makeEvalContext ? makeEvalContext(record) : nullptr;
  }
  void PushEvalContext(const std::shared_ptr<MEvalContext>& ectx) override {
    if (pushEvalContext) pushEvalContext(ectx);
  }
  void PopEvalContextIfTop(const std::shared_ptr<MEvalContext>& ectx) override {
    if (popEvalContextIfTop) popEvalContextIfTop(ectx);
  }
  void RunParagraph(const std::string& script, MData* data, const std::optional<std::string>& extraName,
                    MData* extraData) override {
    if (runParagraph) runParagraph(script, data, extraName, extraData);
  }
  void RunAcquireScript(const std::string& scriptId, MItem& item) override {
    if (runAcquireScript) runAcquireScript(scriptId, item);
  }
  void RunPlayerScript(const std::string& scriptId) override {
    if (runPlayerScript) runPlayerScript(scriptId);
  }

 private:
  ScriptServices* m_previous;
};
