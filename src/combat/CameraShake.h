#pragma once
// The shake of the world camera: a decaying sideways, upward or slanted wobble on the World
// clock. The latest constructed shake is the current one; the follow camera owns it and adds its
// offset each frame.

#include "engine/core/Math.h"

class CameraShake {
 public:
  CameraShake();
  ~CameraShake();
  CameraShake(const CameraShake&) = delete;
  CameraShake& operator=(const CameraShake&) = delete;

  static inline CameraShake* instance = nullptr;

  // Starts a shake of the given amplitude for duration seconds; direction 0 horizontal,
  // 1 vertical, 2 a random angle. Durations under 0.03 s are ignored.
  void Shake(float scale, float duration, int direction);
  // This frame's offset (x and y; z 0), zero once the shake has ended.
  engine::Vec3 DposUpdateShake();

 private:
  engine::Vec3 m_dir;
  float m_scale = 0;
  double m_tEnd = -1;
};
