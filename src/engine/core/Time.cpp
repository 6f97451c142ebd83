/*
 * Advances the frame clock by clamping a negative step to zero and adding both a scaled and an
 * unscaled step to running totals.
 */
#include "engine/core/Time.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::Time::Reset);
}  // namespace

namespace engine {

void Time::BeginFrame(double unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  s_unscaledDeltaTime = unscaledDt;
  // At scale 0.5 a step of 0.02 adds 0.01 here.
  s_deltaTime = unscaledDt * static_cast<double>(s_timeScale);
  s_unscaledTime += unscaledDt;
  s_time += s_deltaTime;
  ++s_frameCount;
}

void Time::Reset() {
  s_unscaledDeltaTime = s_deltaTime = s_time = s_unscaledTime = 0;
  s_frameCount = 0;
  s_timeScale = 1;
}

}  // namespace engine
