#pragma once
// The base of the physics shapes: a collider on a game object takes part in trigger pairs, ray
// casts and overlap tests while it is enabled on an active object. Its object's layer is its
// collision layer; a trigger reports entries and exits instead of blocking.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;

  // The shape's axis-aligned box in world space, as the object stands now.
  virtual Bounds bounds() const = 0;
  // The object's layer.
  int layer() const;

  // Template field: "isTrigger".
  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

  // Every enabled collider on an active object, in the order they were enabled.
  static const std::vector<Collider*>& liveColliders();
  // Grows by one whenever a collider joins or leaves that list, so that whoever keeps something
  // made from the list can tell it is out of date.
  static uint64_t liveChanges();

 private:
  void Unlist();
  int m_liveIndex = -1;
};

}  // namespace engine
