/*
 * Turns the commands of one script run into rows on a page: Start hands the context a handler and
 * runs it, and HandleCommand makes a copy of the row template for a SAY.
 */
#include "menus/journal/Journal.h"

#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

void Journal::Start() {
  // The context is released when it leaves scope, also after a failed run.
  ScriptContext ctx(std::string(SCRIPT), &MPlayer::instance(), WaaServices::Instance().LoadedWaa(), nullptr, false);
  // The handler has to be in place before Run, because the run passes its commands to it.
  ctx.handleCommand([this](MEvalContext& ectx, MCommand& cmd) { return HandleCommand(ectx, cmd); });
  ctx.Run();
}

bool Journal::HandleCommand(MEvalContext&, MCommand& cmd) {
  if (cmd.op != MCommand::SAY) {
    engine::Log::Warning("Unhandled script command [" + cmd.ToString() + "] in journal");
    return true;
  }
  if (!sayPrefab) return true;
  engine::GameObject* line = engine::Instantiate(*sayPrefab, contentParent.get());
  if (!line) return true;
  // A row counts once it exists, even if it holds no Text to fill; without a template the count
  // stays 0.
  ++m_cLines;
  if (auto* text = line->GetComponentInChildren<engine::Text>(true)) text->SetText(cmd.StrArgSay(" "));
  return true;
}

void Journal::Reflect(engine::Reflector& r) {
  r.Ref("contentParent", contentParent);
  r.Asset("sayPrefab", sayPrefab);
  r.Handler("CloseButton", &Journal::CloseButton);
}
