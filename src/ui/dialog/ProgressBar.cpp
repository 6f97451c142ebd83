/*
 * Animates a bar by stepping cur toward target on each update and sizing the fill to match.
 */
#include "ui/dialog/ProgressBar.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

// The target is untouched, so the next Update moves on from this value unless both are equal.
void ProgressBar::SetCurrentValue(float u) {
  cur = u;
  SetValue(u);
}

void ProgressBar::SetValue(float u) {
  if (!bar) return;
  engine::RectTransform* parent = bar->parentRect();
  if (!parent) return;
  float width = parent->rect().width;
  // With a parent 200 wide and an inset of 5, a value of 0.5 gives 0.5 * 190 = 95.
  if (inset > 0) width -= 2.0f * static_cast<float>(inset);
  bar->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, std::clamp(u, 0.0f, 1.0f) * width);
}

void ProgressBar::Update() {
  if (cur == target) return;
  // A fillTime of 2 and a frame of 0.1 seconds give a step of 0.05. Zero or less gives a step of
  // one whole bar.
  float step = fillTime > 0 ? ClockState::Dt(ClockState::Clock::Dialog) / fillTime : 1.0f;
  // Stopping at the target prevents overshoot and lets the equality test above end the movement.
  cur = cur < target ? std::min(cur + step, target) : std::max(cur - step, target);
  SetValue(cur);
}

void ProgressBar::Reflect(engine::Reflector& r) {
  r.Ref("bar", bar);
  r.Field("inset", inset);
  r.Field("fillTime", fillTime);
  r.Field("cur", cur);
  r.Field("target", target);
}
