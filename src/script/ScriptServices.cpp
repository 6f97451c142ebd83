#include "script/ScriptServices.h"

#include <simdjson.h>

#include "data/text/CommaSplit.h"
#include "data/text/NumberText.h"

namespace {

class NullScriptServices final : public ScriptServices {
 public:
  int32_t Evaluate(const std::string& text) override { return NumberText::ParseInt(text).value_or(0); }
  std::string MadlibString(const std::string& text) override { return text; }
  std::vector<std::string> SplitArgs(const std::string& text) override {
    std::vector<std::string_view> pieces = CommaPieces(text);
    if (pieces.back().empty()) pieces.pop_back();
    return std::vector<std::string>(pieces.begin(), pieces.end());
  }
  void LogError(const std::string&) override {}
  bool GetBool(const std::string&) override { return false; }
  void ReadScriptSection(ModelManager&, const simdjson::dom::element&) override {}
  std::shared_ptr<MEvalContext> MakeEvalContext(MData&) override { return nullptr; }
  void PushEvalContext(const std::shared_ptr<MEvalContext>&) override {}
  void PopEvalContextIfTop(const std::shared_ptr<MEvalContext>&) override {}
  void RunParagraph(const std::string&, MData*, const std::optional<std::string>&, MData*) override {}
  void RunAcquireScript(const std::string&, MItem&) override {}
  void RunPlayerScript(const std::string&) override {}
};

}  // namespace

ScriptServices& ScriptServices::Null() {
  static NullScriptServices s_null;
  return s_null;
}
