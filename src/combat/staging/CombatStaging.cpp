/*
 * Carries out one staging command of a combat script. FHandleCommand wraps the fight, the script
 * context and the command in a short-lived Stage and picks a method by op. The methods resolve
 * names such as "me" and "target" through the context to actors, get the actors' bodies from the
 * fight, work out world positions and pass the request on, mostly to the area services. Whatever
 * can't be resolved ends the command early, sometimes with a script error and sometimes silently.
 */
#include "combat/staging/CombatStaging.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/assets/PrefabLoader.h"
#include "combat/fight/CombatManager.h"
#include "combat/fight/PackName.h"
#include "combat/projectiles/Projectile.h"
#include "data/records/MActor.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "render/RenderServices.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "world/WaaServices.h"

namespace {

using engine::Vec3;

void ScriptError(const std::string& text) { MEvalContext::LogErrorStatic(text); }
std::string Raw(const MCommand& cmd) { return cmd.argChunk().value_or(""); }
std::string Name(const MCommand& cmd) { return MCommand::OpName(cmd.op); }

// One staging command in its fight and context.
struct Stage {
  // References only, so a Stage must not outlive the call that built it.
  CombatManager& cm;
  MEvalContext& ectx;
  MCommand& cmd;
  WaaServices& waa = WaaServices::Instance();

  int Count() { return cmd.argCount(); }
  std::string Str(int i) { return cmd.StrArg(i).value_or(""); }
  // Null both for an unknown name and for a namespace that isn't an actor. SwapSprite, which
  // reports the two apart, fetches the namespace itself.
  MActor* ActorNamed(const std::string& ns) { return dynamic_cast<MActor*>(ectx.GetNamespace(ns)); }
  // Accepts null, so lookups can be chained and checked once at the end.
  engine::GameObject* BodyOf(MActor* actor) { return actor ? cm.ActorBody(actor->GetStr(MActor::ACTORID_KEY)) : nullptr; }
  engine::GameObject* Body(const std::string& ns) { return BodyOf(ActorNamed(ns)); }
  bool fQueued() const { return cmd.isQueuified; }

  void Animate();
  void MoveTo();
  void MoveToTarget();
  void MoveToSpace();
  void MoveHome();
  void FireProjectile();
  Projectile* MakeProjectile();
  void ParticleBurst();
  void Ripple();
  void SwapSprite();
  // Walks (speed -1: the body's own) or jumps the body to the goal.
  void Go(engine::GameObject& body, Vec3 goal, bool fWalk) {
    if (fWalk)
      waa.CombatBodyMoveTo(body, goal, -1, std::nullopt, fQueued());
    else
      waa.CombatBodyTeleportTo(body, goal, fQueued());
  }
};

void Stage::Animate() {
  const int n = Count();
  // Extra arguments are reported, but the first one is still played; only a missing name stops the
  // command.
  if (n != 1) ScriptError("Command [" + Name(cmd) + "] expects an animation name, got [" + Raw(cmd) + "]");
  if (n < 1) return;
  if (engine::GameObject* body = Body("me")) waa.CombatBodyAnimate(*body, Str(0), fQueued(), cmd.op == MCommand::ANIMATESNAP);
}

void Stage::MoveTo() {
  const int n = Count();
  // As in Animate, too many arguments only log an error, while too few also end the command.
  if (n < 2 || n > 4)
    cmd.LogError("expects two arguments, X and Z, plus optional speed and animation arguments, got [" + Raw(cmd) + "]");
  if (n < 2) return;
  engine::GameObject* body = Body("me");
  if (!body) {
    cmd.LogError("not sure who is moving...");
    return;
  }
  // The goal is on the ground, y = 0, and only the depth is scaled: script arguments 3 and 2 give
  // the world point (3, 0, 3).
  const Vec3 goal{static_cast<float>(cmd.NArg(0)), 0, static_cast<float>(cmd.NArg(1)) * CombatStaging::SCRIPT_Z_SCALE};
  if (cmd.op == MCommand::MOVETO) {
    // Without a third argument the speed is -1, the body's own. The teleport branch uses neither
    // speed nor animation.
    const float speed = n > 2 ? static_cast<float>(cmd.NArg(2)) : -1.0f;
    std::optional<std::string> anim = n > 3 ? cmd.StrArg(3) : std::nullopt;
    waa.CombatBodyMoveTo(*body, goal, speed, anim, fQueued());
  } else {
    waa.CombatBodyTeleportTo(*body, goal, fQueued());
  }
}

void Stage::MoveToTarget() {
  // Actors missing from the context are reported, mover first; an actor without a body ends the
  // command silently.
  MActor* me = ActorNamed("me");
  if (!me) {
    cmd.LogError("not sure who is moving...");
    return;
  }
  MActor* target = ActorNamed("target");
  if (!target) {
    cmd.LogError("no target to move to...");
    return;
  }
  engine::GameObject* body = BodyOf(me);
  engine::GameObject* targetBody = BodyOf(target);
  if (!body || !targetBody) return;
  std::optional<WaaServices::CombatBodyInfo> mover = waa.CombatBody(*body);
  std::optional<WaaServices::CombatBodyInfo> aim = waa.CombatBody(*targetBody);
  if (!mover || !aim) return;
  // An explicit distance replaces the mover's own melee distance, even when it is 0.
  const float distance = Count() >= 1 ? static_cast<float>(cmd.NArg(0)) : mover->meleeDistance;
  // Measured from the target's front, not from its centre.
  const float gap = aim->frontOffset + distance;
  const Vec3 p = targetBody->transform().position();
  // The mover stops on the side it comes from. With the target at x = 10 and a gap of 3, a mover
  // at 4 goes to 7 and one at 15 goes to 13; at equal x it ends up on the left.
  const bool fTargetOnRight = p.x - body->transform().position().x >= 0;
  const Vec3 goal{fTargetOnRight ? p.x - gap : p.x + gap, p.y, p.z + CombatManager::DEFAULT_MOVETOTARGET_Z_OFFSET};
  Go(*body, goal, cmd.op == MCommand::MOVETOTARGET);
}

void Stage::MoveToSpace() {
  const int n = Count();
  if (n < 1 || n > 2) cmd.LogError("expects a grid position and maybe an offset, got [" + Raw(cmd) + "]");
  if (n < 1) return;
  const int32_t cell = cmd.NArg(0);
  // A cell without a tile object and a tile without a stand position end in the same error.
  engine::GameObject* tile = cm.GridTileObject(cell);
  std::optional<Vec3> stand = tile ? waa.GridTileStandPosition(*tile) : std::nullopt;
  if (!stand) {
    cmd.LogError("can't find tile " + NumberText::FormatInt(cell));
    return;
  }
  const float offset = n >= 2 ? static_cast<float>(cmd.NArg(1)) : 0.0f;
  if (!ActorNamed("me")) {
    cmd.LogError("not sure who is moving...");
    return;
  }
  engine::GameObject* body = Body("me");
  if (!body) return;
  const Vec3 s = *stand;
  // The offset shifts the goal toward the mover's side. For a stand position at x = 5 and offset
  // 2, a mover at 9 goes to 7 and one at 1 goes to 3; at equal x the mover counts as on the right,
  // unlike in MoveToTarget.
  const bool fMoverOnRight = body->transform().position().x - s.x >= 0;
  const Vec3 goal{fMoverOnRight ? s.x + offset : s.x - offset, s.y, s.z + CombatManager::DEFAULT_MOVETOTARGET_Z_OFFSET};
  Go(*body, goal, cmd.op == MCommand::MOVETOSPACE);
}

void Stage::MoveHome() {
  if (!ActorNamed("me")) {
    cmd.LogError("not sure who is moving...");
    return;
  }
  engine::GameObject* body = Body("me");
  if (!body) return;
  // Home is the position recorded in the body's info; a body without info stays where it is.
  if (std::optional<WaaServices::CombatBodyInfo> info = waa.CombatBody(*body)) Go(*body, info->posHome, cmd.op == MCommand::MOVEHOME);
}

// Tries a projectile record of the given name, then a prefab of that name, then the fight's
// default prefab. Null means that none of them gave a projectile.
Projectile* Stage::MakeProjectile() {
  const std::string name = Count() > 0 ? Str(0) : std::string();
  if (!name.empty()) {
    if (MProjectile* record = ModelManager::GetProjectile(name)) return Projectile::Create(record, "");
    // The name becomes part of a path, so it has to pass the check before it is loaded; a name
    // that fails falls back to the default.
    if (PackName::FCheck(name, "FIREPROJECTILE projectile"))
      if (engine::TemplateHandle tmpl = PrefabLoader::Load("prefabs/" + name))
        if (engine::GameObject* go = engine::Instantiate(*tmpl)) {
          if (auto* proj = go->GetComponentInChildren<Projectile>(true)) return proj;
          engine::Destroy(go);  // not a projectile: the default one flies instead
        }
  }
  if (cm.defaultProjectilePrefab.empty()) return nullptr;
  engine::TemplateHandle tmpl = PrefabLoader::Load(cm.defaultProjectilePrefab);
  engine::GameObject* go = tmpl ? engine::Instantiate(*tmpl) : nullptr;
  if (!go) return nullptr;
  if (auto* proj = go->GetComponentInChildren<Projectile>(true)) return proj;
  // No caller learns of this instance when null is returned, so it has to be destroyed here.
  engine::Destroy(go);
  return nullptr;
}

void Stage::FireProjectile() {
  MActor* me = ActorNamed("me");
  engine::GameObject* body = BodyOf(me);
  // A null actor has no body, so past this check me is valid for the isPlayerControlled call
  // below.
  if (!body) return;
  std::optional<WaaServices::CombatBodyInfo> info = waa.CombatBody(*body);
  if (!info) return;

  std::optional<std::string> part;
  Vec3 offset{0, 0, 0};
  // A failed parse may have filled in only one of the two, so both go back to their defaults. A
  // body without a builder skips the parse and keeps those defaults.
  if (info->fHasBodyBuilder && !cmd.FTryParsePartAndOffset(1, part, offset)) {
    part.reset();
    offset = {0, 0, 0};
  }
  std::optional<Vec3> source = waa.CombatBodyProjectileSource(*body, part, offset);
  if (!source) return;

  std::optional<Vec3> destination;
  if (MData* target = ectx.GetNamespace("target")) {
    engine::GameObject* targetBody = BodyOf(dynamic_cast<MActor*>(target));
    // A target that exists but has no body cancels the shot; it doesn't fall back to the aimed
    // cell.
    if (!targetBody) return;
    destination = waa.CombatBodyProjectileTarget(*targetBody);
  } else if (CombatManager::FIsValidGridpos(cm.gridposPlayerTarget()) && me->isPlayerControlled()) {
    // The player aims at a cell, which may be empty.
    if (engine::GameObject* tile = cm.GridTileObject(cm.gridposPlayerTarget())) destination = waa.GridTileStandPosition(*tile);
  }
  if (!destination) return;

  // Made only when both end points are known, since a return after this point would leave an
  // unfired projectile behind.
  Projectile* proj = MakeProjectile();
  if (!proj) return;
  if (engine::Camera* cam = RenderServices::Instance().WorldCamera()) {
    // Tilted like the view.
    const engine::Transform& view = cam->transform();
    // The view's pitch is applied about its right axis: a pitch of 30 degrees with right = (1, 0,
    // 0) gives the angles (30, 0, 0).
    proj->transform().SetRotation(engine::Quat::Euler(view.right() * view.eulerAngles().x));
  }
  engine::GameObject& go = proj->gameObject();
  // The instance id keeps projectiles made from the same prefab apart, as they may share a name.
  proj->Watch(go.name() + NumberText::FormatInt(go.GetInstanceID()));
  proj->Fire(*source, *destination);
}

void Stage::ParticleBurst() {
  if (Count() < 2) {
    cmd.LogError("expects at least a grid position and a particle emitter name, got [" + Raw(cmd) + "]");
    return;
  }
  const std::string where = Str(0);
  engine::GameObject* object = nullptr;
  // Only a number within the grid is taken as a cell. Other text, a number out of range included,
  // is looked up as an actor's namespace.
  if (std::optional<int32_t> cell = NumberText::ParseInt(where); cell && CombatManager::FIsValidGridpos(*cell)) {
    object = cm.GridTileObject(*cell);
    if (!object) {
      cmd.LogError("got invalid grid position " + NumberText::FormatInt(*cell) + ", it should be in the range 1-" +
                   NumberText::FormatInt(CombatManager::LAST_GRIDPOS));
      return;
    }
  } else {
    object = Body(where);
  }
  if (!object) {
    cmd.LogError("couldn't find target [" + where + "]");
    return;
  }
  // One key per command: the same command run again (a loop) replaces its own burst.
  const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(&cmd));
  waa.AddBodyParticleEmitter(*object, key, cmd.StrArgRest(1), true);
}

void Stage::Ripple() {
  if (Count() < 2) {
    ScriptError("command [" + Name(cmd) + "]: needs at least two arguments (actor, ripplename), but got " + Raw(cmd));
    return;
  }
  const std::string where = Str(0);
  MActor* actor = ActorNamed(where);
  engine::GameObject* tile = nullptr;
  // An actor's name takes precedence over a cell number. For a cell, whoever stands there is used
  // first, and the tile only when the cell is empty.
  if (!actor) {
    std::optional<int32_t> cell = NumberText::ParseInt(where);
    if (!cell || !CombatManager::FIsValidGridpos(*cell)) {
      ScriptError("command [" + Name(cmd) + "]: actor or gridpos [" + where + "] wan't found");
      return;
    }
    actor = cm.ActorAtGridPosition(*cell);
    if (!actor) tile = cm.GridTileObject(*cell);
    if (!actor && !tile) {
      ScriptError("command [" + Name(cmd) + "]: can't resolve ripple position from [" + where + "]");
      return;
    }
  }
  engine::Transform* frame = nullptr;
  std::optional<Vec3> point;
  if (actor) {
    engine::GameObject* body = BodyOf(actor);
    if (body) {
      frame = waa.CombatBodyFrame(*body);
      point = waa.CombatBodyProjectileTarget(*body);
    }
    // Both are needed: the point is the ripple's base and the frame turns the script's offset into
    // a world direction.
    if (!frame || !point) {
      ScriptError("command [" + Name(cmd) + "]: found actor [" + where + "], but not where they are on the combat grid");
      return;
    }
  } else {
    frame = &tile->transform();
    point = waa.GridTileStandPosition(*tile);
    // A tile without a stand position still serves here, by its own origin, whereas MoveToSpace
    // reports an error.
    if (!point) point = tile->transform().position();
  }
  const int n = Count();
  // Missing offset components count as 0, so the ripple then starts at the point itself.
  const Vec3 local{n > 2 ? static_cast<float>(cmd.NArg(2)) : 0.0f, n > 3 ? static_cast<float>(cmd.NArg(3)) : 0.0f,
                   n > 4 ? static_cast<float>(cmd.NArg(4)) : 0.0f};
  // A direction in the frame's axes, scale included.
  const Vec3 d = frame->localToWorldMatrix().MultiplyVector(local);
  // In an unrotated frame scaled by 2, an offset of (1, 0, 0) moves the ripple 2 units along x.
  RenderServices::Instance().TriggerRipple(*point + d, Str(1));
}

void Stage::SwapSprite() {
  const int n = Count();
  if (n != 3)
    ScriptError("Command [" + Name(cmd) + "] expects 3 (target actor, body part name, image name), got [" + Raw(cmd) + "]");
  // Surplus arguments are only reported; the swap goes on with everything from the third argument
  // as the image name.
  if (n < 3) return;
  const std::string who = Str(0);
  MData* data = ectx.GetNamespace(who);
  if (!data) {
    ScriptError("command [" + Name(cmd) + "]: object [" + who + "] doesn't exist!");
    return;
  }
  auto* actor = dynamic_cast<MActor*>(data);
  if (!actor) {
    ScriptError("command [" + Name(cmd) + "]: object [" + who + "] isn't an actor!");
    return;
  }
  if (engine::GameObject* body = BodyOf(actor)) waa.CombatBodySwapSprite(*body, Str(1), cmd.StrArgRest(2));
}

}  // namespace

// True means that the op belongs here, not that the command succeeded: a method that gave up early
// still returns true.
bool CombatStaging::FHandleCommand(CombatManager& cm, MEvalContext& ectx, MCommand& cmd) {
  Stage stage{cm, ectx, cmd};
  // Paired ops share a method, which reads cmd.op again to choose between them, for instance
  // between walking and jumping.
  switch (cmd.op) {
    case MCommand::ANIMATE:
    case MCommand::ANIMATESNAP: stage.Animate(); return true;
    case MCommand::MOVETO:
    case MCommand::TELEPORTTO: stage.MoveTo(); return true;
    case MCommand::MOVETOTARGET:
    case MCommand::TELEPORTTOTARGET: stage.MoveToTarget(); return true;
    case MCommand::MOVETOSPACE:
    case MCommand::TELEPORTTOSPACE: stage.MoveToSpace(); return true;
    case MCommand::MOVEHOME:
    case MCommand::TELEPORTHOME: stage.MoveHome(); return true;
    case MCommand::FIREPROJECTILE: stage.FireProjectile(); return true;
    case MCommand::PARTICLEBURST: stage.ParticleBurst(); return true;
    case MCommand::RIPPLE: stage.Ripple(); return true;
    case MCommand::SWAPSPRITE:
    case MCommand::SWAMPSPRITE: stage.SwapSprite(); return true;
    default: return false;
  }
}
