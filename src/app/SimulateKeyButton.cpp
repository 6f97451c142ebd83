/*
 * Lets a click stand in for a key press by handing hotkey to the main component's key handling, if
 * that component exists.
 */
#include "app/SimulateKeyButton.h"

#include "app/Gulchward.h"
#include "engine/core/Reflect.h"

void SimulateKeyButton::OnClick() {
  if (Gulchward::instance) Gulchward::instance->HandleKey(hotkey, false);
}

void SimulateKeyButton::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("hotkey", hotkey);
  r.Handler("OnClick", &SimulateKeyButton::OnClick);
}
