#pragma once
// Raises onPointerUp when a pointer pressed on its object is released (the options screen plays
// its test sound when the sound-effect slider is let go).

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/EventSystem.h"

class PointerUpEvent : public engine::Component, public engine::IPointerUpHandler {
 public:
  engine::Event<> onPointerUp;

  void OnPointerUp(engine::PointerEventData&) override { onPointerUp.Invoke(); }
  void Reflect(engine::Reflector& r) override {
    Component::Reflect(r);
    r.Event("onPointerUp", onPointerUp);
  }
};
