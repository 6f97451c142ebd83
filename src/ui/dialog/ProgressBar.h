#pragma once
// The fill of a skill line: its width follows cur, which moves toward target at one whole bar
// per fillTime seconds of the Dialog clock.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> bar;
  int inset = 0;          // interface units on each side of the fill
  float fillTime = 1;     // seconds for the whole bar
  float cur = 0.5f;       // shown fraction
  float target = 0.5f;    // fraction the fill moves to

  float currentValue() const { return cur; }
  void SetCurrentValue(float u);
  // Sizes the fill to clamp(u, 0, 1) of the parent's width less the insets.
  void SetValue(float u);

  void Update() override;
  void Reflect(engine::Reflector& r) override;
};
