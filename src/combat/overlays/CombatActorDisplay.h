#pragma once
// The overlay on a combatant's body: a marker while it acts, a marker while it is targeted, its
// health bar and its status icons, all read from its actor record every frame. The markers stay
// upright whatever the body does.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}
class HPBar;
class MActor;
class StatusIndicators;

class CombatActorDisplay : public engine::Component {
 public:
  // Template fields.
  engine::Ref<engine::GameObject> currentIndicator, targetIndicator;
  engine::Ref<::HPBar> HPBar;
  engine::Ref<StatusIndicators> statusIndicators;

  MActor* actor() const { return m_actor; }
  // Stores the record, hands it to the bar and the icons, and shows the markers for it at once.
  void actor(MActor* actor);

  void Update() override;
  void LateUpdate() override;
  // Template fields: "currentIndicator", "targetIndicator", "HPBar", "statusIndicators".
  void Reflect(engine::Reflector& r) override;

 private:
  void UpdateIndicators();
  MActor* m_actor = nullptr;
};
