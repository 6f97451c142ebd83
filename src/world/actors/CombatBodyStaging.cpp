// The area services' half of the fight's staging commands: a combat body's home and distances,
// its move, teleport, animation and sprite requests, where projectiles leave and strike it, and
// particle bursts on bodies and grid tiles.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "world/actors/Actor.h"
#include "world/actors/GridTile.h"
#include "world/areas/GameWaaServices.h"
#include "world/bodies/BodyBuilder.h"

// The values are copied at the time of the call, so later changes to the tile or record need a new
// call. An object without an Actor gives no info rather than the struct's defaults.
std::optional<WaaServices::CombatBodyInfo> GameWaaServices::CombatBody(engine::GameObject& body) {
  const Actor* actor = body.GetComponent<Actor>();
  if (!actor) return std::nullopt;
  CombatBodyInfo info;
  info.posHome = actor->posHome;
  info.frontOffset = actor->frontEdgeOffset();
  info.meleeDistance = actor->meleeDistance();
  // False before Setup has found or added the body; until then the move, teleport, animation and
  // sprite requests end in a logged script error.
  info.fHasBodyBuilder = actor->bodybuilder() != nullptr;
  return info;
}

void GameWaaServices::CombatBodyMoveTo(engine::GameObject& body, const engine::Vec3& goal, float speed,
                                       const std::optional<std::string>& animation, bool fQueued) {
  // fQueued becomes MoveTo's waited argument, which hands the body an event name for this object.
  // Without an Actor the request is dropped silently.
  if (Actor* actor = body.GetComponent<Actor>()) actor->MoveTo(goal, speed, animation, fQueued);
}

void GameWaaServices::CombatBodyTeleportTo(engine::GameObject& body, const engine::Vec3& goal, bool fQueued) {
  if (Actor* actor = body.GetComponent<Actor>()) actor->TeleportTo(goal, fQueued);
}

void GameWaaServices::CombatBodyAnimate(engine::GameObject& body, const std::string& animation, bool fQueued, bool fSnap) {
  if (Actor* actor = body.GetComponent<Actor>()) actor->Animate(animation, fQueued, fSnap);
}

void GameWaaServices::CombatBodySwapSprite(engine::GameObject& body, const std::string& part, const std::string& sprite) {
  if (Actor* actor = body.GetComponent<Actor>()) actor->SwapSprite(part, sprite);
}

std::optional<engine::Vec3> GameWaaServices::CombatBodyProjectileSource(engine::GameObject& body,
                                                                        const std::optional<std::string>& part,
                                                                        const engine::Vec3& offset) {
  const Actor* actor = body.GetComponent<Actor>();
  if (!actor) return std::nullopt;
  // Part and offset count only on this path; the transform fallback below ignores them.
  if (BodyBuilder* bb = actor->bodybuilder()) return bb->PosProjectileSource(part, offset);
  const engine::Transform* source = actor->projectileSource.get();
  return source ? source->position() : body.transform().position();
}

std::optional<engine::Vec3> GameWaaServices::CombatBodyProjectileTarget(engine::GameObject& body) {
  const Actor* actor = body.GetComponent<Actor>();
  if (!actor) return std::nullopt;
  // As with the source, the body builder's answer wins over the head transform that Setup chose,
  // and the object's own position is the last resort.
  if (const BodyBuilder* bb = actor->bodybuilder()) return bb->PosProjectileTarget();
  const engine::Transform* head = actor->headTransform.get();
  return head ? head->position() : body.transform().position();
}

engine::Transform* GameWaaServices::CombatBodyFrame(engine::GameObject& body) {
  const Actor* actor = body.GetComponent<Actor>();
  if (!actor) return nullptr;
  // The builder may sit on a child whose x scale ApplyFacing mirrors when there is no sprite rig,
  // so offsets turned through this frame follow that flip.
  if (BodyBuilder* bb = actor->bodybuilder()) return &bb->transform();
  return &body.transform();
}

void GameWaaServices::AddBodyParticleEmitter(engine::GameObject& object, const std::string& key, const std::string& emitter,
                                             bool fUnspawnOnUntrigger) {
  // No Actor is needed here: an object without a body builder, such as a grid tile, gets one
  // added, and a later call finds and reuses it.
  BodyBuilder* bb = object.GetComponentInChildren<BodyBuilder>(true);
  if (!bb) bb = object.AddComponent<BodyBuilder>();
  bb->AddParticleEmitter(key, emitter, fUnspawnOnUntrigger);
}
