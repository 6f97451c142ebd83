/*
 * Hands a sprite to the renderer with its object's transform, and measures the world box around
 * it. Submit sends nothing for a missing sprite or a colour without alpha, and lets the material
 * alter the matrix first. The two bounds methods each run Corners afresh, so they follow the
 * current transform and flips.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderReflect.h"

namespace engine {

void SpriteRenderer::Submit(Renderer& renderer) {
  if (!sprite || color.a <= 0.0f) return;
  Mat4 placement = transform().localToWorldMatrix();
  if (material) placement = material->Tremble(placement, Time::time(), GetInstanceID());
  renderer.SubmitSprite(*sprite, placement, color, sortingLayerID(), sortingOrder(), flipX,
                        flipY, blend);
}

void SpriteRenderer::Reflect(Reflector& r) {
  RenderComponent::Reflect(r);
  r.Asset("sprite", sprite);
  r.Field("color", color);
  r.Field("flipX", flipX);
  r.Field("flipY", flipY);
  r.Asset("material", material);
}

namespace {
void Corners(const SpriteRenderer& r, Vec3& lo, Vec3& hi) {
  Mat4 m = r.transform().localToWorldMatrix();
  if (!r.sprite) {
    lo = hi = render::Translation(m);
    return;
  }
  lo = {1e30f, 1e30f, 1e30f};
  hi = {-1e30f, -1e30f, -1e30f};
  // The sprite's whole rectangle, as its bounds are measured (not its trimmed mesh).
  Vec2 a = r.sprite->boundsMin(), b = r.sprite->boundsMax();
  // All four corners are needed, because after a rotation any of them may be the outermost.
  // Negating a coordinate mirrors about the pivot, which is the local origin.
  for (Vec2 c : {a, Vec2{b.x, a.y}, b, Vec2{a.x, b.y}}) {
    Vec3 w = m.MultiplyPoint({r.flipX ? -c.x : c.x, r.flipY ? -c.y : c.y, 0});
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
}
}  // namespace

Vec3 SpriteRenderer::boundsMin() const {
  Vec3 lo, hi;
  Corners(*this, lo, hi);
  return lo;
}

Vec3 SpriteRenderer::boundsMax() const {
  Vec3 lo, hi;
  Corners(*this, lo, hi);
  return hi;
}

}  // namespace engine
