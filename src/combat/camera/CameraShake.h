#pragma once
// A decaying sine offset that a camera adds to its position, so that scripts can shake the
// screen. Each camera that can shake owns one; the one made last is CameraShake::instance, which
// the screen-shake command shakes. Time is the World clock's: a paused world freezes the offset.

#include <cstdint>

#include "engine/core/Math.h"

class CameraShake {
 public:
  enum class ShakeStyle : int32_t { Horizontal = 0, Vertical = 1, Anywhere = 2 };

  static constexpr float defaultShakeScale = 20;      // amplitude when the command gives none
  static constexpr float defaultShakeDuration = 0.5f;  // seconds when the command gives none
  static constexpr float defaultShakeFrequency = 8;   // oscillations per second

  // A shake at rest; it becomes the instance.
  CameraShake();
  ~CameraShake();
  CameraShake(const CameraShake&) = delete;
  CameraShake& operator=(const CameraShake&) = delete;

  // Starts a shake of that amplitude (units) for that many seconds, replacing a running one. A
  // duration below 0.03 s is ignored; an unknown style keeps the previous direction.
  void Shake(float amplitude, float duration, ShakeStyle style);
  // The offset to add to the camera this frame; zero when no shake runs.
  engine::Vec3 DposUpdateShake() const;

  bool isShaking() const;

  static CameraShake* instance;

 private:
  engine::Vec2 m_vecShake{1, 0};
  double m_tEndShake = 0;
  float m_gScaleShakePerS = 0;
};
