/*
 * Connects a combat actor's record, its grid tile and its BodyBuilder. Setup finds or adds the
 * body once, registers this actor as its controller and resolves the transforms for aiming; the
 * body commands then pass through to that body. The active and inactive updates turn the figure
 * and write its position into the record. The record must be assigned before Setup first runs,
 * since later calls only write the position.
 */
#include "world/actors/Actor.h"

#include <cmath>

#include "app/ClockState.h"
#include "world/actors/GridTile.h"
#include "data/records/MActor.h"
#include "engine/anim/SpriteRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "render/RenderServices.h"
#include "script/MEvalContext.h"
#include "world/ExtensionMethodsHierarchy.h"
#include "world/bodies/BodyBuilder.h"

Actor::Actor() = default;
Actor::~Actor() = default;

BodyBuilder* Actor::bodybuilder() const { return m_bodybuilder.get(); }
GridTile* Actor::gridtile() const { return m_gridtile.get(); }

// Clearing the tile with null keeps the last posHome and posAttack. Both are copies, so a tile
// that moves later does not change them.
void Actor::gridtile(GridTile* tile) {
  m_gridtile.reset(tile);
  if (!tile) return;
  posHome = tile->standPosition();
  posAttack = tile->attackPosition();
}

float Actor::frontEdgeOffset() const {
  return actor ? actor->GetFloat(KEY_FRONT_EDGE_OFFSET, DEFAULT_FRONT_EDGE_OFFSET) : DEFAULT_FRONT_EDGE_OFFSET;
}

float Actor::meleeDistance() const {
  return actor ? actor->GetFloat(KEY_MELEE_ATTACK_OFFSET, DEFAULT_MELEE_ATTACK_OFFSET) : DEFAULT_MELEE_ATTACK_OFFSET;
}

void Actor::Reflect(engine::Reflector& r) { r.Ref("projectileSource", projectileSource); }

void Actor::Start() { Setup(); }

void Actor::Setup() {
  UpdatePosition();
  // Start also calls Setup, so the flag keeps an earlier explicit call from being repeated. A
  // second pass would read the rig position that ApplyFacing has already shifted and add xoffset
  // to it again.
  if (m_fSetupDone) return;
  m_fSetupDone = true;

  if (engine::Camera* cam = RenderServices::Instance().WorldCamera()) transform().SetRotation(cam->transform().rotation());
  if (actor) m_fFaceLeftByDefault = actor->GetBool(KEY_FACING_LEFT, false);

  if (engine::SpriteRig* rig = GetComponentInChildren<engine::SpriteRig>(true)) {
    m_rig.reset(rig);
    m_posLocalRigOffset = rig->transform().localPosition();
    // The rest offset is only stored here; ApplyFacing puts it on the rig.
    if (actor) m_posLocalRigOffset.x += actor->GetFloat(KEY_X_OFFSET, 0);
  }

  BodyBuilder* body = GetComponentInChildren<BodyBuilder>(true);
  if (!body) body = gameObject().AddComponent<BodyBuilder>();
  m_bodybuilder.reset(body);
  body->SetRootTransform(&transform());
  body->SetBodyctrlScript(this);
  body->SetAnimatorBool("combat", true);
  body->ConfigureFromData(actor);

  if (actor) {
    std::string target = actor->GetStr("shoottarget");
    if (!target.empty()) projectileTarget.reset(ExtensionMethods::FindDescendant(&transform(), target));
  }
  // The body's own head comes first, then a descendant named bone_head, then the actor itself, so
  // setup always leaves headTransform set.
  engine::Transform* head = body->headTransform();
  if (!head) head = ExtensionMethods::FindDescendant(&transform(), DEFAULT_HEAD_TRANSFORM);
  headTransform.reset(head ? head : &transform());
  if (!projectileSource) projectileSource.reset(&transform());

  m_uAlpha = actor ? actor->GetFloat("alpha", 1) : 1;
  body->SetAlpha(m_uAlpha);
  if (GridTile* tile = gridtile()) m_fWantsToFaceLeft = tile->rightSide;
}

void Actor::UpdatePosition() {
  if (!actor) return;
  engine::Vec3 pos = transform().position();
  // The record holds whole numbers cut toward zero, with z divided by 1.5: a body at x 120.7, z
  // 100 is stored as x 120, z 66.
  actor->SetInt("x", static_cast<int32_t>(std::trunc(pos.x)));
  actor->SetInt("z", static_cast<int32_t>(std::trunc(pos.z / 1.5f)));
}

void Actor::ApplyFacing() {
  // A flip is needed only when the wanted side differs from the default one: a figure that faces
  // left by default and wants left stays as it is.
  const bool flipped = m_fWantsToFaceLeft != m_fFaceLeftByDefault;
  if (engine::SpriteRig* rig = m_rig.get()) {
    rig->flip = flipped;
    // Starting from the stored offset each time keeps repeated calls from toggling the sign.
    rig->transform().SetLocalPosition(flipped ? -m_posLocalRigOffset : m_posLocalRigOffset);
    return;
  }
  BodyBuilder* body = m_bodybuilder.get();
  engine::Transform& xfm = body ? body->transform() : transform();
  engine::Vec3 scale = xfm.localScale();
  // fabs removes an earlier flip first, so a scale of -2 stays -2 while flipped and returns to 2
  // afterwards.
  scale.x = flipped ? -std::fabs(scale.x) : std::fabs(scale.x);
  xfm.SetLocalScale(scale);
}

bool Actor::FWantsActive(BodyBuilder&) { return true; }

void Actor::UpdateActive(BodyBuilder&) {
  if (ClockState::Dt(ClockState::Clock::World) <= 0) return;
  // While active, the tile's side overrides a direction set by FaceLeft or SetFlipped;
  // UpdateInactive keeps that direction.
  if (GridTile* tile = gridtile()) m_fWantsToFaceLeft = tile->rightSide;
  ApplyFacing();
  UpdatePosition();
}

void Actor::UpdateInactive(BodyBuilder&) {
  if (ClockState::Dt(ClockState::Clock::World) <= 0) return;
  ApplyFacing();
  UpdatePosition();
}

std::string Actor::EventName(const char* kind) const {
  // The instance id keeps two objects of the same name apart: kind "move" on object Bandit with id
  // 42 gives "actor_move_ Bandit_42".
  return std::string("actor_") + kind + "_ " + gameObject().name() + "_" + std::to_string(gameObject().GetInstanceID());
}

std::string Actor::ActorId() const {
  return actor ? actor->actorid().value_or("") : std::string();
}

void Actor::MoveTo(engine::Vec3 goal, float speed, const std::optional<std::string>& animation, bool waited) {
  BodyBuilder* body = m_bodybuilder.get();
  if (!body) {
    MEvalContext::LogErrorStatic("Actor [" + gameObject().name() +
                                 "] was asked to move, but has no BodyBuilder to handle that request!");
    return;
  }
  body->MoveTo(goal, speed, animation, waited ? std::optional<std::string>(EventName("move")) : std::nullopt);
}

void Actor::TeleportTo(engine::Vec3 goal, bool waited) {
  BodyBuilder* body = m_bodybuilder.get();
  if (!body) {
    MEvalContext::LogErrorStatic("Actor [" + gameObject().name() +
                                 "] was asked to teleport, but has no BodyBuilder to handle that request!");
    return;
  }
  body->TeleportTo(goal, waited);
}

void Actor::Animate(const std::string& animation, bool waited, bool snap) {
  BodyBuilder* body = m_bodybuilder.get();
  if (!body) {
    MEvalContext::LogErrorStatic("Actor [" + gameObject().name() +
                                 "] was asked to animate, but has no BodyBuilder to handle that request!");
    return;
  }
  (void)body->FTryTriggerAnimation(animation, waited ? std::optional<std::string>(EventName("animate")) : std::nullopt,
                                   snap);
}

void Actor::AddProp(const std::string& key, const std::string& text) {
  BodyBuilder* body = m_bodybuilder.get();
  if (!body) {
    MEvalContext::LogErrorStatic("Someone tried to give actor [" + ActorId() + "] prop [" + key +
                                 "], but this actor doesn't have a BodyBuilder to add props to!");
    return;
  }
  body->AddProp(key, text);
}

void Actor::RemoveProp(const std::string& key) {
  // Unlike in AddProp, a missing body is no error here, as there is no prop to remove.
  if (BodyBuilder* body = m_bodybuilder.get()) body->RemoveProp(key);
}

void Actor::AddEmitter(const std::string& key, const std::string& text, bool oneShot) {
  BodyBuilder* body = m_bodybuilder.get();
  if (!body) {
    MEvalContext::LogErrorStatic("Someone tried to give actor [" + ActorId() + "] prop [" + key +
                                 "], but this actor doesn't have a BodyBuilder to add emitters to!");
    return;
  }
  body->AddParticleEmitter(key, text, oneShot);
}

void Actor::SwapSprite(const std::string& part, const std::string& sprite) {
  BodyBuilder* body = m_bodybuilder.get();
  if (!body) {
    MEvalContext::LogErrorStatic("Someone tried to set actor [" + ActorId() + "] part [" + part +
                                 "], but this actor doesn't have a BodyBuilder to set parts on!");
    return;
  }
  (void)body->FTryReplaceBodyPartInternal(part, std::nullopt, sprite, -1, false);
}
