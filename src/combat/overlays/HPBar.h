#pragma once
// A combatant's health bar: the fill is scaled along x to hp / maxhp of the record (not limited
// above, nothing below 0). The bar shows only for a living record ("animate") with a maxhp above
// 0, decided when the record is set.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
class MActor;

class HPBar : public engine::Component {
 public:
  engine::Ref<engine::Transform> fillTransform;  // template field

  MActor* actor() const { return m_actor; }
  void actor(MActor* actor);
  engine::Vec3 scaleFull() const { return m_vecScaleFull; }

  void Awake() override;
  void Update() override;
  // Template field: "fillTransform".
  void Reflect(engine::Reflector& r) override;

 private:
  MActor* m_actor = nullptr;
  engine::Vec3 m_vecScaleFull{1, 1, 1};
};
