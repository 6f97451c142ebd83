/*
 * Awake settles which object turns and whether it starts turning; Update then adds a small
 * rotation per frame while rotating is set.
 */
#include "world/scene/Rotator.h"

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void Rotator::Awake() {
  if (!root.get()) root = &gameObject();
  rotating = initiallyRotating;
}

void Rotator::Update() {
  engine::GameObject* go = root.get();
  if (!rotating || !go) return;
  float step = speed * ClockState::Dt(ClockState::Clock::Dialog);
  // At speed 90 a frame of 1/60 second adds 1.5 degrees; multiplying on the right turns the object
  // about its own z axis, even when tilted.
  go->transform().SetLocalRotation(go->transform().localRotation() * engine::Quat::Euler({0, 0, step}));
}

void Rotator::Reflect(engine::Reflector& r) {
  r.Field("speed", speed);
  r.Ref("root", root);
  r.Field("initiallyRotating", initiallyRotating);
}
