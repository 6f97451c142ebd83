/*
 * Adapts the script language to the function pointers through which the data layer and the command
 * queue call it. The local functions convert arguments, or build a ScriptContext on the stack and
 * run it before they return. Install assigns the full set, while the Ensure functions fill only
 * empty slots and so keep a handler that was put there on purpose.
 */
#include "script/ScriptHooks.h"

#include <memory>

#include "data/DataHooks.h"
#include "data/InventoryHooks.h"
#include "data/MItem.h"
#include "data/MPlayer.h"
#include "data/SavedGame.h"
#include "data/MadlibHook.h"
#include "data/ModelManager.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptContext.h"
#include "script/ScriptModel.h"
#include "script/ScriptParser.h"
#include "script/ScriptQueue.h"

namespace {

int32_t EvaluateText(const std::string& text) { return MExpression::Evaluate(text); }

void ReadScriptSection(ModelManager& store, simdjson::dom::element section) {
  ScriptParser::ParseScripts(section, [&store](std::unique_ptr<MScript> script) {
    // The id is copied because the record's pointer is moved away in the same call that takes the
    // id.
    std::string id = script->id;
    store.StoreScript(id, std::shared_ptr<MScript>(std::move(script)));
  });
}

// The hook's type is a void pointer, so its users needn't know MEvalContext. The shared_ptr still
// destroys the object as the type it was made with.
std::shared_ptr<void> MakeContext(MData& record) { return std::make_shared<MEvalContext>(&record); }

void PushContext(const std::shared_ptr<void>& context) {
  // The cast back is unchecked: only pointers that MakeContext returned may come in here.
  if (context) MEvalContext::Push(std::static_pointer_cast<MEvalContext>(context));
}

void PopContextIfTop(const std::shared_ptr<void>& context) {
  // Pops only if this context is on top, so an unbalanced call can't remove one that somebody else
  // pushed.
  if (context && MEvalContext::instance() == context.get()) MEvalContext::Pop();
}

void RunParagraph(const std::string& script, MData* dataContext, const std::optional<std::string>& extraName,
                  MData* extraData) {
  ScriptContext ctx(script, dataContext, nullptr, nullptr, false);
  // The extra record must be in place before Run(), since commands may look it up by its name.
  if (extraName && extraData && ctx.evalContext()) ctx.evalContext()->AddNamespace(*extraName, extraData);
  // Replaces the window handler chosen by the constructor, so SAY texts are collected instead of
  // shown.
  ctx.handleCommand(&ScriptHooks::HandleCommandPlayerStats);
  ctx.dontIncrementScriptsRunCount = true;
  ctx.Run();
}

void RunAcquireScript(const std::string& scriptId, MItem& item) {
  ScriptModel& model = ScriptModel::Instance();
  ScriptContext ctx(scriptId, model.Player(), model.LoadedWaa(), nullptr, false);
  // Makes the acquired item reachable for the script under the name "item".
  if (ctx.evalContext()) ctx.evalContext()->AddNamespace("item", &item);
  ctx.Run();
}

void RunPlayerScript(const std::string& scriptId) {
  ScriptContext ctx(scriptId, ScriptModel::Instance().Player(), nullptr, nullptr, false);
  ctx.Run();
}

void QueueExecute(MCommand& cmd, MEvalContext& ectx) {
  // The callback holds ectx by reference, which is enough because Execute gets it for this one
  // call.
  const MCommand::Callback callback = [&ectx](MCommand& c) { ectx.CommandCallback(c); };
  cmd.Execute(&callback);
}

void QueueRunScript(const std::string& script, const std::optional<std::string>& state,
                    std::shared_ptr<MEvalContext> ectx) {
  // The queue's context is handed on, so the script runs with the handler it already has.
  ScriptContext ctx(script, std::move(ectx));
  ctx.RunState(state);
}

std::vector<std::string> QueueArgs(MCommand& cmd) { return cmd.argsSplit().value_or(std::vector<std::string>{}); }

// A command without arguments gives 0.0 instead of asking for an argument that isn't there.
double QueueDtArg0(MCommand& cmd) { return cmd.argCount() > 0 ? cmd.DtArg(0) : 0.0; }

}  // namespace

bool ScriptHooks::HandleCommandPlayerStats(MEvalContext& ctx, MCommand& cmd) {
  if (cmd.op == MCommand::SAY)
    MPlayer::CollectParagraphLine(cmd.StrArgSay());
  else
    ctx.LogError("Unhandled script command [" + cmd.ToString() + "]!");
  // Returns true for unhandled commands as well, after reporting them.
  return true;
}

void ScriptHooks::Install() {
  // Shares the assignments with the start-up path, then adds the hooks that live in SavedGame and
  // ScriptQueue.
  InstallFunctionHooks();
  SavedGame::s_hooks.runPlayerScript = &RunPlayerScript;
  ScriptQueue::hooks.execute = &QueueExecute;
  ScriptQueue::hooks.runScript = &QueueRunScript;
  ScriptQueue::hooks.args = &QueueArgs;
  ScriptQueue::hooks.dtArg0 = &QueueDtArg0;
}

void ScriptHooks::InstallFunctionHooks() {
  MadlibHook::s_fn = &MCommand::MadlibString;
  ExpressionHook::s_fn = &EvaluateText;
  ScriptSectionHook::s_fn = &ReadScriptSection;
  EvalContextHook::s_make = &MakeContext;
  EvalContextHook::s_push = &PushContext;
  EvalContextHook::s_popIfTop = &PopContextIfTop;
  ParagraphHook::s_fn = &RunParagraph;
  AcquireScriptHook::s_fn = &RunAcquireScript;
}

void ScriptHooks::EnsureSaveHooks() {
  if (!SavedGame::s_hooks.runPlayerScript) SavedGame::s_hooks.runPlayerScript = &RunPlayerScript;
}

void ScriptHooks::EnsureQueueHooks() {
  // Each slot is tested on its own, so a test may replace one hook and still get the standard ones
  // for the rest.
  ScriptQueue::Hooks& queue = ScriptQueue::hooks;
  if (!queue.execute) queue.execute = &QueueExecute;
  if (!queue.runScript) queue.runScript = &QueueRunScript;
  if (!queue.args) queue.args = &QueueArgs;
  if (!queue.dtArg0) queue.dtArg0 = &QueueDtArg0;
}
