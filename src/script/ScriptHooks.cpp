#include "script/ScriptHooks.h"

#include <memory>

#include "data/DataHooks.h"
#include "data/MadlibHook.h"
#include "data/ModelManager.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptParser.h"

namespace {

int32_t EvaluateText(const std::string& text) { return MExpression::Evaluate(text); }

void ReadScriptSection(ModelManager& store, simdjson::dom::element section) {
  ScriptParser::ParseScripts(section, [&store](std::unique_ptr<MScript> script) {
    std::string id = script->id;
    store.StoreScript(id, std::shared_ptr<MScript>(std::move(script)));
  });
}

std::shared_ptr<void> MakeContext(MData& record) { return std::make_shared<MEvalContext>(&record); }

void PushContext(const std::shared_ptr<void>& context) {
  if (context) MEvalContext::Push(std::static_pointer_cast<MEvalContext>(context));
}

void PopContextIfTop(const std::shared_ptr<void>& context) {
  if (context && MEvalContext::instance() == context.get()) MEvalContext::Pop();
}

}  // namespace

void ScriptHooks::Install() {
  MadlibHook::s_fn = &MCommand::MadlibString;
  ExpressionHook::s_fn = &EvaluateText;
  ScriptSectionHook::s_fn = &ReadScriptSection;
  EvalContextHook::s_make = &MakeContext;
  EvalContextHook::s_push = &PushContext;
  EvalContextHook::s_popIfTop = &PopContextIfTop;
}
