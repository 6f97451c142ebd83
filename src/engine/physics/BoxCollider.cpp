#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace engine {

Bounds BoxCollider::bounds() const {
  Mat4 m = transform().localToWorldMatrix();
  Vec3 c = m.MultiplyPoint(center);
  // Half sizes of the transformed box along each world axis: |M| times the local half sizes.
  Vec3 h = size * 0.5f;
  Vec3 e;
  e.x = std::abs(m.at(0, 0)) * std::abs(h.x) + std::abs(m.at(0, 1)) * std::abs(h.y) + std::abs(m.at(0, 2)) * std::abs(h.z);
  e.y = std::abs(m.at(1, 0)) * std::abs(h.x) + std::abs(m.at(1, 1)) * std::abs(h.y) + std::abs(m.at(1, 2)) * std::abs(h.z);
  e.z = std::abs(m.at(2, 0)) * std::abs(h.x) + std::abs(m.at(2, 1)) * std::abs(h.y) + std::abs(m.at(2, 2)) * std::abs(h.z);
  return Bounds(c, e * 2.0f);
}

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("size", size);
}

}  // namespace engine
