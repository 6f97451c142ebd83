/*
 * Computes the beams afresh from the time since creation whenever Light is asked for one, so no
 * per-beam state is kept. All beams share one rotation and one cycle, and the index adds an even
 * angle and a time shift.
 */
#include "render/lights/DiscoLight.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "engine/core/Reflect.h"

DiscoLight::DiscoLight() { m_tStart = ClockState::T(ClockState::Clock::World); }

void DiscoLight::Reflect(engine::Reflector& r) {
  LightSource::Reflect(r);
  r.Field("pivot", pivot);
  r.Field("count", count);
  r.Field("beamWidth", beamWidth);
  r.Field("rotateSpeed", rotateSpeed);
  r.Field("phaseMultiplier", phaseMultiplier);
  r.Field("fadeInTime", fadeInTime);
  r.Field("onTime", onTime);
  r.Field("fadeOutTime", fadeOutTime);
  r.Field("offTime", offTime);
}

float DiscoLight::AlphaAt(float d, int index) const {
  const float period = fadeInTime + onTime + fadeOutTime + offTime;
  if (!(period > 0)) return 1;  // no cycle: always on
  const float x = (phaseMultiplier * static_cast<float>(index) + d) / period;
  // Subtracting the floor keeps the phase within the cycle even when a negative phaseMultiplier
  // makes x negative.
  const float phase = period * (x - std::floor(x));
  // A fade of no length is a switch: on from the start of the cycle, off once the on time ends.
  const float rise = fadeInTime > 0 ? phase / fadeInTime : 1.0f;
  const float rest = period - offTime - phase;
  const float fall = fadeOutTime > 0 ? rest / fadeOutTime : (rest > 0 ? 1.0f : -1.0f);
  // The lower of the two ramps wins, capped at 1. With fades of 0.5 and no on or off time, phase
  // 0.25 gives rise 0.5 and fall 1.5, so 0.5.
  return std::min({rise, fall, 1.0f});
}

LightSource::LightInfo DiscoLight::Light(int index) {
  if (index < 0 || index >= count) return LightInfo::None();
  const float d = static_cast<float>(ClockState::T(ClockState::Clock::World) - m_tStart);
  LightInfo info;
  // The range check above ensures count is positive here; four beams stand 90 degrees apart.
  info.direction = d * static_cast<float>(rotateSpeed) + static_cast<float>(index) * 360.0f / static_cast<float>(count);
  info.alpha = AlphaAt(d, index);
  info.texture = texture;
  info.textureRect = {0, 0, 1, 1};
  info.kind = LightKind::Disco;
  info.pivot = pivot;
  info.width = beamWidth;
  info.length = 0;
  return info;
}
