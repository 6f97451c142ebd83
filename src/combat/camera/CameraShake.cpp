/*
 * Derives a shake's offset purely from the time left on the World clock. Shake stores a direction,
 * a slope and an end time; DposUpdateShake changes nothing, so it can be asked repeatedly within a
 * frame.
 */
#include "combat/camera/CameraShake.h"

#include <cmath>

#include "app/ClockState.h"
#include "engine/Random.h"
#include "engine/core/Resets.h"

CameraShake* CameraShake::instance = nullptr;

namespace {

constexpr double PI = 3.14159265358979323846;
const bool s_reset = engine::Resets::Register([] { CameraShake::instance = nullptr; });

double Now() { return ClockState::T(ClockState::Clock::World); }

}  // namespace

CameraShake::CameraShake() {
  (void)s_reset;
  instance = this;
}

CameraShake::~CameraShake() {
  // An older shake destroyed after a newer one was made must leave the newer one in place.
  if (instance == this) instance = nullptr;
}

void CameraShake::Shake(float amplitude, float duration, ShakeStyle style) {
  // Written as a negation so that a NaN duration is refused too.
  if (!(duration >= 0.03f)) return;
  switch (style) {
    case ShakeStyle::Horizontal: m_vecShake = {1, 0}; break;
    case ShakeStyle::Vertical: m_vecShake = {0, 1}; break;
    case ShakeStyle::Anywhere: {
      const float a = engine::Random::Range(static_cast<float>(-PI), static_cast<float>(PI));
      m_vecShake = {std::cos(a), std::sin(a)};
      break;
    }
  }
  m_gScaleShakePerS = amplitude / duration;
  m_tEndShake = Now() + duration;
}

bool CameraShake::isShaking() const { return Now() < m_tEndShake; }

engine::Vec3 CameraShake::DposUpdateShake() const {
  const double t = Now();
  if (t >= m_tEndShake) return {0, 0, 0};
  const double r = m_tEndShake - t;
  // The envelope falls in a straight line: amplitude 20 over 0.5 s gives a slope of 40, so 0.25 s
  // before the end it is 10.
  const double k = m_gScaleShakePerS * r * std::sin(2 * PI * defaultShakeFrequency * r);
  return {static_cast<float>(m_vecShake.x * k), static_cast<float>(m_vecShake.y * k), 0};
}
