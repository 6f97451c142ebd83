#pragma once
// The script language's side of ScriptServices: the data layer's expressions, text
// substitution, script section reader, evaluation contexts and script runs, on the real runner.
// The composition root installs one at start-up; tests that run records against the real
// language install one of their own.

#include "script/ScriptServices.h"

class MEvalContext;
class MCommand;

class ScriptLanguage final : public ScriptServices {
 public:
  int32_t Evaluate(const std::string& text) override;
  std::string MadlibString(const std::string& text) override;
  std::vector<std::string> SplitArgs(const std::string& text) override;
  void LogError(const std::string& text) override;
  bool GetBool(const std::string& key) override;
  void ReadScriptSection(ModelManager& store, const simdjson::dom::element& section) override;
  std::shared_ptr<MEvalContext> MakeEvalContext(MData& record) override;
  void PushEvalContext(const std::shared_ptr<MEvalContext>& ectx) override;
  void PopEvalContextIfTop(const std::shared_ptr<MEvalContext>& ectx) override;
  void RunParagraph(const std::string& script, MData* dataContext, const std::optional<std::string>& extraName,
                    MData* extraData) override;
  void RunAcquireScript(const std::string& scriptId, MItem& item) override;
  void RunPlayerScript(const std::string& scriptId) override;

  // The handler of the text collector runs (the player's statistics pages): each SAY text goes to
  // MPlayer::CollectParagraphLine; every other command is taken without effect and reported.
  static bool HandleCommandPlayerStats(MEvalContext& ctx, MCommand& cmd);
};
