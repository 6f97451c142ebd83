/*
 * Polls two flags on the actor record each frame and switches the markers to match, so whoever
 * sets a flag need not know about this overlay.
 */
#include "combat/overlays/CombatActorDisplay.h"

#include "combat/overlays/HPBar.h"
#include "combat/overlays/StatusIndicators.h"
#include "data/records/MActor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

// Null is accepted and hides both markers. The pointer is borrowed, so it has to be replaced
// before the record goes away.
void CombatActorDisplay::actor(MActor* actor) {
  m_actor = actor;
  if (::HPBar* bar = HPBar.get()) bar->actor(actor);
  if (StatusIndicators* icons = statusIndicators.get()) icons->actor = actor;
  UpdateIndicators();
}

void CombatActorDisplay::UpdateIndicators() {
  const bool fCurrent = m_actor && m_actor->GetBool("__is_current_actor", false);
  const bool fTarget = m_actor && m_actor->GetBool("__is_target_actor", false);
  if (engine::GameObject* marker = currentIndicator.get()) marker->SetActive(fCurrent);
  if (engine::GameObject* marker = targetIndicator.get()) marker->SetActive(fTarget);
}

void CombatActorDisplay::Update() { UpdateIndicators(); }

// Done in LateUpdate, after the frame's Update calls, so a turn the body made there is already in
// place when the markers are set upright.
void CombatActorDisplay::LateUpdate() {
  // Upright whatever the body does: turning, mirroring, tumbling.
  for (const engine::Ref<engine::GameObject>* marker : {&currentIndicator, &targetIndicator})
    if (engine::GameObject* go = marker->get()) go->transform().SetRotation(engine::Quat::identity());
}

void CombatActorDisplay::Reflect(engine::Reflector& r) {
  r.Ref("currentIndicator", currentIndicator);
  r.Ref("targetIndicator", targetIndicator);
  r.Ref("HPBar", HPBar);
  r.Ref("statusIndicators", statusIndicators);
}
