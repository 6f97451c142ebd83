/*
 * Answers the data layer's requests with the real script language. Simple calls go straight to
 * static functions of MExpression, MCommand and MEvalContext, while the Run methods build a
 * ScriptContext on the stack, add the records the script needs and finish the run before
 * returning. The object keeps no state of its own.
 */
#include "script/ScriptLanguage.h"

#include <simdjson.h>

#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptContext.h"
#include "script/ScriptModel.h"
#include "script/ScriptParser.h"

int32_t ScriptLanguage::Evaluate(const std::string& text) { return MExpression::Evaluate(text); }

std::string ScriptLanguage::MadlibString(const std::string& text) { return MCommand::MadlibString(text); }

std::vector<std::string> ScriptLanguage::SplitArgs(const std::string& text) { return MCommand::SplitArgs(text); }

void ScriptLanguage::LogError(const std::string& text) { MEvalContext::LogErrorStatic(text); }

bool ScriptLanguage::GetBool(const std::string& key) { return MEvalContext::GetBool(key); }

void ScriptLanguage::ReadScriptSection(ModelManager& store, const simdjson::dom::element& section) {
  // The parser calls this for a script it has read; nextKey is passed on to the store unchanged.
  ScriptParser::ParseScripts(section, [&store](std::shared_ptr<MScript> script, std::string_view nextKey) {
    const std::string& id = script->id;  // the record lives on in the store
    store.StoreScript(id, std::move(script), nextKey);
  });
}

std::shared_ptr<MEvalContext> ScriptLanguage::MakeEvalContext(MData& record) {
  return std::make_shared<MEvalContext>(&record);
}

void ScriptLanguage::PushEvalContext(const std::shared_ptr<MEvalContext>& ectx) {
  // A null context is skipped here and in PopEvalContextIfTop, so a caller may pair the two
  // without testing it.
  if (ectx) MEvalContext::Push(ectx);
}

void ScriptLanguage::PopEvalContextIfTop(const std::shared_ptr<MEvalContext>& ectx) {
  // The test against the top keeps a context pushed later by other code from being popped by
  // mistake.
  if (ectx && MEvalContext::instance() == ectx.get()) MEvalContext::Pop();
}

void ScriptLanguage::RunParagraph(const std::string& script, MData* dataContext,
                                  const std::optional<std::string>& extraName, MData* extraData) {
  ScriptContext ctx(script, dataContext, nullptr, nullptr, false);
  // The name and the record are both needed; if either is missing, the script runs without the
  // extra namespace.
  if (extraName && extraData && ctx.evalContext()) ctx.evalContext()->AddNamespace(*extraName, extraData);
  // Must come before Run(), because the constructor has already installed a handler that sends
  // commands to a window.
  ctx.handleCommand(&ScriptLanguage::HandleCommandPlayerStats);
  // Collecting text for a page is kept out of the global count of script runs.
  ctx.dontIncrementScriptsRunCount = true;
  ctx.Run();
}

void ScriptLanguage::RunAcquireScript(const std::string& scriptId, MItem& item) {
  ScriptModel& model = ScriptModel::Instance();
  ScriptContext ctx(scriptId, model.Player(), model.LoadedWaa(), nullptr, false);
  // The namespace holds a pointer to the caller's item, so the item must outlive the run.
  if (ctx.evalContext()) ctx.evalContext()->AddNamespace("item", &item);
  ctx.Run();
}

void ScriptLanguage::RunPlayerScript(const std::string& scriptId) {
  // No waa or object is passed, so those two namespaces are not added for the script.
  ScriptContext ctx(scriptId, ScriptModel::Instance().Player(), nullptr, nullptr, false);
  ctx.Run();
}

bool ScriptLanguage::HandleCommandPlayerStats(MEvalContext& ctx, MCommand& cmd) {
  if (cmd.op == MCommand::SAY)
    MPlayer::CollectParagraphLine(cmd.StrArgSay());
  else
    ctx.LogError("Unhandled script command [" + cmd.ToString() + "]!");
  return true;
}
