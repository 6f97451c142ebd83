#pragma once
// What the data layer asks of the script language: integer expressions, text substitution
// (Madlib), argument splitting, the error sink and flag reads of the evaluation contexts, the
// reader of the "scripts" section, the evaluation context that enchantment values expand
// against, and the script runs that the player record, the inventory and the save loader start.
// ScriptLanguage implements every method; until the composition root installs it, the null
// service answers as plain records would without a script language (noted per method).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ServiceSlot.h"

namespace simdjson::dom {
class element;
}

class MData;
class MItem;
class MEvalContext;
class ModelManager;

class ScriptServices : public engine::ServiceSlot<ScriptServices> {
 public:
  virtual ~ScriptServices() = default;

  // MExpression::Evaluate. Null: a plain integer text gives its value, anything else 0.
  virtual int32_t Evaluate(const std::string& text) = 0;
  // MCommand::MadlibString. Null: the text unchanged.
  virtual std::string MadlibString(const std::string& text) = 0;
  // MCommand::SplitArgs: command arguments split at top-level commas, argument functions
  // applied. Null: split at every comma, a trailing empty piece dropped.
  virtual std::vector<std::string> SplitArgs(const std::string& text) = 0;
  // MEvalContext::LogErrorStatic. Null: dropped.
  virtual void LogError(const std::string& text) = 0;
  // MEvalContext::GetBool on the innermost evaluation context. Null: false.
  virtual bool GetBool(const std::string& key) = 0;

  // ScriptParser::ParseScripts over the "scripts" section, each script into
  // ModelManager::StoreScript. Null: the section is skipped.
  virtual void ReadScriptSection(ModelManager& store, const simdjson::dom::element& section) = 0;

  // A new MEvalContext over the record. Null: none.
  virtual std::shared_ptr<MEvalContext> MakeEvalContext(MData& record) = 0;
  // MEvalContext::Push, and MEvalContext::Pop when that context is the innermost. Null: nothing.
  virtual void PushEvalContext(const std::shared_ptr<MEvalContext>& ectx) = 0;
  virtual void PopEvalContextIfTop(const std::shared_ptr<MEvalContext>& ectx) = 0;

  // A ScriptContext run from the entry state for a text collector, with the record as data and
  // an optional extra namespace: each SAY text goes to MPlayer::CollectParagraphLine, every other
  // command is taken without effect and reported as "Unhandled script command [" + command +
  // "]!". The run does not count toward the scripts-run count. Null: nothing runs.
  virtual void RunParagraph(const std::string& script, MData* dataContext, const std::optional<std::string>& extraName,
                            MData* extraData) = 0;
  // A ScriptContext run from the entry state with the player record as data, the loaded area's
  // record (when there is one), no object, and item under the namespace "item". Null: nothing.
  virtual void RunAcquireScript(const std::string& scriptId, MItem& item) = 0;
  // A ScriptContext run from the entry state with the player record as data. Null: nothing.
  virtual void RunPlayerScript(const std::string& scriptId) = 0;

  // The service in force until one is installed.
  static ScriptServices& Null();
};
