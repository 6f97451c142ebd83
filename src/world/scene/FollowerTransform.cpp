/*
 * Start measures the offset from the leader once, and LateUpdate applies it again each frame,
 * after ordinary updates have had their chance to move the leader.
 */
#include "world/scene/FollowerTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void FollowerTransform::Start() {
  engine::GameObject* l = leader.get();
  if (l && maintainOffset) {
    m_dPosOffset = transform().position() - l->transform().position();
    // This offset is relative to the leader's rotation: with the leader at 30 degrees and the
    // follower at 50 about one axis it is 20, so a leader turned to 90 puts the follower at 110.
    m_quatOffset = l->transform().rotation().Inverse() * transform().rotation();
  } else {
    m_dPosOffset = {0, 0, 0};
    m_quatOffset = engine::Quat{};
  }
}

void FollowerTransform::LateUpdate() {
  engine::GameObject* l = leader.get();
  if (!l) return;
  // The position offset is added in world space, so a turning leader does not swing the follower
  // around itself.
  if (type == Type::PositionAndOrientation || type == Type::Position)
    transform().SetPosition(l->transform().position() + m_dPosOffset);
  if (type == Type::PositionAndOrientation || type == Type::Orientation)
    transform().SetRotation(l->transform().rotation() * m_quatOffset);
}

void FollowerTransform::Reflect(engine::Reflector& r) {
  r.Ref("leader", leader);
  // A template's "type" is the component's own kind, so the kind of following has a key of its own.
  r.Field("followType", type);
  r.Field("maintainOffset", maintainOffset);
}
