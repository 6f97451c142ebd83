/*
 * Awake subscribes Check to area loads if asked and also runs it at once when enabled; OnDestroy
 * ends the subscription.
 */
#include "world/scene/DarknessAnimatorChecker.h"

#include "data/ExtensionMethodsAnimator.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "world/areas/Waa.h"

void DarknessAnimatorChecker::Awake() {
  // The handler captures this, so it must be unsubscribed in OnDestroy or a later area load would
  // call into a destroyed component.
  if (updateInEachWaa) m_token = Waa::onWaaLoaded.Subscribe([this](Waa&) { Check(); });
  if (enabled()) Check();
}

void DarknessAnimatorChecker::OnDestroy() {
  if (m_token) Waa::onWaaLoaded.Unsubscribe(m_token);
  m_token = 0;
}

void DarknessAnimatorChecker::Check() {
  auto* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  Waa* waa = Waa::instance;
  bool dark = waa && waa->isDark() && !waa->noLantern();
  // Comparing with trueIfDark lets one test serve both senses: in a lit area, or with no area,
  // trueIfDark = false sets the flag to true.
  ExtensionMethods::SetBoolSafe(animator, flagName, dark == trueIfDark);
}

void DarknessAnimatorChecker::Reflect(engine::Reflector& r) {
  r.Field("flagName", flagName);
  r.Field("trueIfDark", trueIfDark);
  r.Field("updateInEachWaa", updateInEachWaa);
}
