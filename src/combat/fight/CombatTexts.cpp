// What the fight shows over its actors: pop texts, speech and thought bubbles, and the props that
// scripts attach to actors' bodies.

#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/fight/CombatManager.h"
#include "combat/poptext/PopText.h"
#include "data/records/MActor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "world/WaaServices.h"

namespace {

void ScriptError(const std::string& text) { MEvalContext::LogErrorStatic(text); }
std::string Raw(const MCommand& cmd) { return cmd.argChunk().value_or(""); }
std::string Name(const MCommand& cmd) { return MCommand::OpName(cmd.op); }

}  // namespace

// The text goes to the actor's body when it has one, else to the stand position of the tile it
// occupies. An actor with neither, or with no grid position (the default 0), shows nothing and
// logs nothing.
void CombatManager::PopText(MActor* actor, const std::string& strText) {
  if (!actor) return;
  // The cell does double duty: it finds the tile and is handed on as the group of the pop text,
  // with a body or without.
  const int32_t cell = actor->GetInt(KEY_GRID_POSITION, 0);
  if (engine::GameObject* body = ActorBody(actor->GetStr(MActor::ACTORID_KEY))) {
    PopText(body->transform().position(), strText, cell);
    return;
  }
  if (cell <= 0) return;
  engine::GameObject* tile = GridTileObject(cell);
  if (!tile) return;
  if (std::optional<engine::Vec3> stand = WaaServices::Instance().GridTileStandPosition(*tile))
    PopText(*stand, strText, cell);
}

// Both ways of placing a text end here, so MadlibString is applied to it once, just before it is
// triggered.
void CombatManager::PopText(engine::Vec3 pos, const std::string& strText, int32_t nGroup) {
  if (!poptextPrefab) return;
  engine::GameObject* go = engine::Instantiate(*poptextPrefab);
  if (!go) return;
  ::PopText* poptext = go->GetComponentInChildren<::PopText>(true);
  if (!poptext) {
    // The clone already exists at this point, so a prefab without the component has to be
    // destroyed again or it would stay in the scene.
    engine::Destroy(go);
    return;
  }
  poptext->Trigger(pos, MCommand::MadlibString(strText), nGroup);
}

void CombatManager::Bubble(MActor* actor, const std::string& strText, float dT, engine::Vec3 dPos, bool fThought) {
  if (!actor) return;
  engine::GameObject* body = ActorBody(actor->GetStr(MActor::ACTORID_KEY));
  if (!body) return;
  CombatSpeechBubble::Spawn(fThought, body->transform(), strText, dPos, dT);
}

void CombatManager::PopTextCommand(MEvalContext& ectx, MCommand& cmd) {
  const int n = cmd.argCount();
  // Extra arguments are an error but not fatal: with three, the message is logged and the first
  // two are still used. Fewer than two stop the command.
  if (n != 2) cmd.LogError("expects an actor and a string, got [" + Raw(cmd) + "]");
  if (n < 2) return;
  const std::string name = cmd.StrArg(0).value_or("");
  auto* actor = dynamic_cast<MActor*>(ectx.GetNamespace(name));
  if (!actor) {
    cmd.LogError("couldn't find actor [" + name + "].");
    return;
  }
  PopText(actor, cmd.StrArg(1).value_or(""));
}

void CombatManager::BubbleCommand(MEvalContext& ectx, MCommand& cmd, bool fThought) {
  // The message is read apart from the counted arguments, which are all optional: speaker, x
  // offset, y offset and time.
  const std::string say = cmd.StrArgSay();
  if (say.empty()) {
    cmd.LogError("expects at least a message argument, got nothing");
    return;
  }
  const int n = cmd.argCount();
  // Without arguments the script's default namespace speaks. Once a first argument is given this
  // choice is replaced, so a failed lookup ends in the error below and does not fall back to it.
  MActor* speaker = dynamic_cast<MActor*>(ectx.defaultNamespace());
  if (n >= 1) {
    // The first argument is tried as a grid position before it is tried as a name, so a valid cell
    // number picks whoever stands there.
    const int32_t cell = cmd.NArg(0);
    if (FIsValidGridpos(cell))
      speaker = ActorAtGridPosition(cell);
    else
      speaker = dynamic_cast<MActor*>(ectx.GetNamespace(cmd.StrArg(0).value_or("")));
  }
  // Arguments fill from the left: with "3,1,2" the actor on cell 3 speaks, offset by x 1 and y 2,
  // for the default time of 2.
  const float dx = n >= 2 ? static_cast<float>(cmd.NArg(1)) : 0.0f;
  const float dy = n >= 3 ? static_cast<float>(cmd.NArg(2)) : 0.0f;
  const float time = n >= 4 ? cmd.DtArg(3) : 2.0f;
  if (!speaker) {
    cmd.LogError("needs a target combat actor, didn't find one.");
    return;
  }
  Bubble(speaker, say, time, {dx, dy, 0}, fThought);
}

void CombatManager::AddActorProp(MEvalContext& ectx, MCommand& cmd) {
  const int n = cmd.argCount();
  if (n < 2) {
    ScriptError("Command [" + Name(cmd) + "] expects at least an actor name and a prefab name, got [" + Raw(cmd) + "].");
    return;
  }
  const std::string name = cmd.StrArg(0).value_or("");
  MData* data = ectx.GetNamespace(name);
  if (!data) {
    ScriptError("Command [" + Name(cmd) + "]: object [" + name + "] doesn't exist!");
    return;
  }
  auto* actor = dynamic_cast<MActor*>(data);
  if (!actor) {
    ScriptError("Command [" + Name(cmd) + "]: object [" + name + "] is not an actor!");
    return;
  }
  const std::string key = cmd.StrArg(1).value_or("");
  // With two arguments the key is also the prop. Further ones are joined again with commas, so
  // "bob,hat,a,b" attaches prop "a,b" under key "hat", the key RemoveActorProp takes to remove it.
  std::string prop = key;
  if (n > 2) {
    prop.clear();
    for (int i = 2; i < n; ++i) {
      if (i > 2) prop += ",";
      prop += cmd.StrArg(i).value_or("");
    }
  }
  if (engine::GameObject* body = ActorBody(actor->GetStr(MActor::ACTORID_KEY)))
    WaaServices::Instance().CombatActorAddProp(*body, key, prop);
}

void CombatManager::RemoveActorProp(MEvalContext& ectx, MCommand& cmd) {
  const int n = cmd.argCount();
  if (n < 1) {
    ScriptError("Command [" + Name(cmd) + "] expects a prop name, got nothing");
    return;
  }
  const std::string key = cmd.StrArg(0).value_or("");
  // The actor whose turn it is serves as the default. A second argument overrides it and must then
  // name an existing actor, or the command stops with an error.
  MActor* actor = actorCur();
  if (n >= 2) {
    const std::string name = cmd.StrArg(1).value_or("");
    MData* data = ectx.GetNamespace(name);
    if (!data) {
      ScriptError("command [" + Name(cmd) + "]: object [" + name + "] doesn't exist!");
      return;
    }
    actor = dynamic_cast<MActor*>(data);
    if (!actor) {
      ScriptError("command [" + Name(cmd) + "]: object [" + name + "] is not an actor!");
      return;
    }
  }
  // Reached with null when no actor was named and none is current; the command then ends without a
  // message.
  if (!actor) return;
  if (engine::GameObject* body = ActorBody(actor->GetStr(MActor::ACTORID_KEY)))
    WaaServices::Instance().CombatActorRemoveProp(*body, key);
}
