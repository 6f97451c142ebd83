/*
 * Defines the function pointers behind the data layer's hooks, all null until another layer
 * installs them. The player record and integer evaluation get their fallbacks here.
 */
#include "data/DataHooks.h"

#include "data/MPlayer.h"
#include "data/NumberText.h"

ExpressionHook::Fn ExpressionHook::s_fn = nullptr;
ScriptSectionHook::Fn ScriptSectionHook::s_fn = nullptr;
ParagraphHook::Fn ParagraphHook::s_fn = nullptr;
EvalContextHook::MakeFn EvalContextHook::s_make = nullptr;
EvalContextHook::PushFn EvalContextHook::s_push = nullptr;
EvalContextHook::PopIfTopFn EvalContextHook::s_popIfTop = nullptr;
PermaflagsSaveHook::Fn PermaflagsSaveHook::s_fn = nullptr;
PersistentDataHook::Fn PersistentDataHook::s_fn = nullptr;
PlayerRecordHook::Fn PlayerRecordHook::s_fn = nullptr;

MData* PlayerRecordHook::Get() { return s_fn ? s_fn() : &MPlayer::instance(); }

int32_t ExpressionHook::Evaluate(const std::string& text) {
  if (s_fn) return s_fn(text);
  // With no evaluator installed, "12" gives 12 and a text that does not parse gives 0.
  return NumberText::ParseInt(text).value_or(0);
}
