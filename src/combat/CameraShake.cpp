/*
 * Holds one shake as a direction, a scale and an end time. Shake overwrites all three, so a new
 * shake replaces a running one, and a negative end time means none is running.
 */
#include "combat/CameraShake.h"

#include <cmath>

#include "app/ClockState.h"
#include "engine/Random.h"
#include "engine/core/Resets.h"

namespace {
constexpr float PI = 3.14159265f;
const bool s_registeredReset = engine::Resets::Register([] { CameraShake::instance = nullptr; });
double WorldNow() { return ClockState::T(ClockState::Clock::World); }
}  // namespace

CameraShake::CameraShake() { instance = this; }

CameraShake::~CameraShake() {
  // A later shake may have taken the slot, and its pointer must stay.
  if (instance == this) instance = nullptr;
}

void CameraShake::Shake(float scale, float duration, int direction) {
  if (duration < 0.03f) return;
  if (direction == 0) {
    m_dir = {1, 0, 0};
  } else if (direction == 1) {
    m_dir = {0, 1, 0};
  } else {
    float angle = engine::Random::Range(0.0f, 2 * PI);
    m_dir = {std::cos(angle), std::sin(angle), 0};
  }
  m_scale = scale;
  m_tEnd = WorldNow() + duration;
}

engine::Vec3 CameraShake::DposUpdateShake() {
  if (m_tEnd < 0) return {0, 0, 0};
  float remaining = static_cast<float>(m_tEnd - WorldNow());
  if (remaining <= 0) {
    m_tEnd = -1;
    return {0, 0, 0};
  }
  // The swing shrinks with the time left: at scale 2 with 1/32 s left the sine is 1 and the offset
  // 0.0625.
  return m_dir * (m_scale * remaining * std::sin(16 * PI * remaining));
}
