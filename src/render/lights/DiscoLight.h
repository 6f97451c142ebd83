#pragma once
// A light of `count` rotating beams that reach past the picture's farthest corner. Each beam
// fades in, stays on, fades out and stays off in a cycle timed on the World clock from the
// light's creation, beam i shifted by phaseMultiplier * i seconds.

#include <memory>

#include "render/lights/LightSource.h"

class DiscoLight : public LightSource {
 public:
  std::shared_ptr<engine::Texture> texture;
  engine::Vec2 pivot{0, 0};
  int count = 1;
  float beamWidth = 10;
  int rotateSpeed = 0;  // degrees per second
  float phaseMultiplier = 1;
  float fadeInTime = 0.5f;
  float onTime = 0;
  float fadeOutTime = 0.5f;
  float offTime = 0;

  DiscoLight();
  double tStart() const { return m_tStart; }
  // The beam's opacity at a time d (seconds since creation) for beam i: rising over fadeInTime,
  // falling over fadeOutTime, negative while off. A fade time of 0 switches at once, and a
  // cycle of no length keeps the beam fully on.
  float AlphaAt(float d, int index) const;

  int LightCount() override { return count; }
  LightInfo Light(int index) override;
  // Template fields: the light's own, "pivot", "count", "beamWidth", "rotateSpeed",
  // "phaseMultiplier", "fadeInTime", "onTime", "fadeOutTime", "offTime".
  void Reflect(engine::Reflector& r) override;

 private:
  double m_tStart = 0;
};
