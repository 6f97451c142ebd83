/*
 * Keeps elements on top of world objects by rewriting their local position. TrackWorldTransform
 * picks a point on the target's bounds, projects it through the world camera and converts it to
 * the parent's space before adding offsets and smoothing. TrackSpriteCenter skips the camera and
 * converts the world point directly. Both leave the element where it is while they have no target.
 */
#include "app/WorldTrackers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "combat/CombatServices.h"
#include "render/RenderServices.h"

void TrackWorldTransform::LateUpdate() {
  engine::GameObject* target = targetTransform.get();
  if (!target) return;
  engine::Transform& xfm = target->transform();
  // The target's bounds: its own sprite's, in the world; else its own hit-test shape's, in its
  // local plane (a swinging sign keeps its picture on a child and its shape on itself).
  bool fBounds = false, fLocal = false;
  engine::Vec3 mn{0, 0, 0}, mx{0, 0, 0};
  auto* sr = target->GetComponent<engine::SpriteRenderer>();
  if (sr && sr->sprite) {
    mn = sr->boundsMin();
    mx = sr->boundsMax();
    fBounds = true;
  } else if (engine::Vec2 a, b; CombatServices::Instance().FShootableLocalBounds(*target, a, b)) {
    mn = {a.x, a.y, 0};
    mx = {b.x, b.y, 0};
    fBounds = fLocal = true;
  }
  engine::Vec3 anchor = xfm.position();
  engine::Vec2 extra{0, 0};
  engine::Vec3 size = mx - mn;
  // Empty bounds or an alignment outside 0 to 8 fall back to the target's position, without the
  // offset away from it.
  if (fBounds && engine::Vec3::Dot(size, size) >= 1e-10f && alignment >= 0 && alignment <= 8) {
    // Alignment 5 gives column 2 and row 1: the right edge at middle height, pushed right by the
    // offset. Row 0 uses the maximum y because y grows upward.
    int col = alignment % 3, row = alignment / 3;
    float c = screenOffsetAwayFromTarget;
    float x = col == 0 ? mn.x : col == 1 ? (mn.x + mx.x) / 2 : mx.x;
    float y = row == 0 ? mx.y : row == 1 ? (mn.y + mx.y) / 2 : mn.y;
    extra.x = col == 0 ? -c : col == 2 ? c : 0;
    extra.y = row == 0 ? c : row == 2 ? -c : 0;
    // Shape bounds are local and need the target's transform; sprite bounds are already in the
    // world.
    anchor = fLocal ? xfm.TransformPoint({x, y, 0}) : engine::Vec3{x, y, xfm.position().z};
  }
  engine::Camera* cam = RenderServices::Instance().WorldCamera();
  if (!cam) return;
  engine::Vec3 screen = cam->WorldToScreenPoint(anchor);
  // The projected depth is dropped so that it cannot affect the conversion below.
  screen.z = 0;
  engine::Transform* parent = transform().parent();
  engine::Vec3 local = parent ? parent->InverseTransformPoint(screen) : screen;
  // Offsets are added after the conversion, so they count in the parent's units.
  engine::Vec3 goal{local.x + extra.x + screenOffset.x, local.y + extra.y + screenOffset.y, local.z};
  float k = std::clamp(smoothing, 0.0f, 1.0f);
  engine::Vec3 cur = transform().localPosition();
  // k is the share of the distance kept per call: 0 jumps to the goal, 0.9 leaves 90 of 100 units,
  // and 1 never moves.
  transform().SetLocalPosition(goal + (cur - goal) * k);
}

void TrackWorldTransform::Reflect(engine::Reflector& r) {
  r.Ref("targetTransform", targetTransform);
  r.Field("alignment", alignment);
  r.Field("screenOffset", screenOffset);
  r.Field("smoothing", smoothing);
  r.Field("screenOffsetAwayFromTarget", screenOffsetAwayFromTarget);
}

void TrackSpriteCenter::Awake() {
  // A renderer that is already set wins over one found through the parents.
  if (!spriteRenderer.get()) spriteRenderer = GetComponentInParent<engine::SpriteRenderer>(true);
}

void TrackSpriteCenter::Update() {
  engine::SpriteRenderer* sr = spriteRenderer.get();
  if (!sr) return;
  engine::Vec3 point = sr->sprite ? sr->boundsCenter() : sr->transform().position();
  if (engine::Transform* parent = transform().parent()) point = parent->InverseTransformPoint(point);
  // The element keeps its own z, so following a sprite does not change its depth.
  transform().SetLocalPosition({point.x, point.y, transform().localPosition().z});
}

void TrackSpriteCenter::Reflect(engine::Reflector& r) { r.Ref("spriteRenderer", spriteRenderer); }
