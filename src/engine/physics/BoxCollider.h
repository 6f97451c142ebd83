#pragma once
// A box collider: a box of the given size around a centre, both in the object's local space.
// Its world shape is the axis-aligned box around the transformed corners, so a rotated box
// becomes its bounding box.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec3 center;
  Vec3 size = Vec3::one();

  Bounds bounds() const override;
  // Template fields: "center", "size", "isTrigger".
  void Reflect(Reflector& r) override;
};

}  // namespace engine
