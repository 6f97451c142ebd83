#pragma once
// Shock-wave rings over the world picture. Rings start from ripple definitions (each ring with a
// delay, speed, width and lifetime); 8 fixed records hold the strongest rings, a new ring
// overwriting the weakest, and the 4 strongest bend the picture each frame: a grid mesh whose
// texture coordinates are pushed outward around each ring.

#include <array>
#include <string>

#include "engine/core/Math.h"
#include "render/PostProcessEffect.h"

class Ripple : public PostProcessEffect {
 public:
  static constexpr int MAX_RIPPLES = 8;
  struct Record {
    double t0 = 0;
    engine::Vec3 pos;
    float width = 0;
    float speed = 0;
    float lifetime = 1;
    double Strength(double t) const { return (1.0 - (t - t0) / lifetime) * width; }
  };
  // One ring as drawn: centre in window pixels, radius and strength.
  struct RingParam {
    float x = 0, y = 0, radius = 0, strength = 0;
  };

  // The ring's radius and strength at World time t, centred at a window point, for a window of
  // that height (sizes scale with height / 768).
  static RingParam RingAt(const Record& record, double t, engine::Vec2 windowPos, float windowHeight);

  static Ripple* instance();

  // Every ring of the named ripple definition, in order; none without a definition.
  void Trigger(const engine::Vec3& position, const std::string& name);
  void Trigger(const engine::Vec3& position, float width, float speed, float lifetime);
  void TriggerInternal(const engine::Vec3& position, float width, float speed, float lifetime, float delay,
                       double now);
  // Orders the records by descending strength at time t (ties keep their order).
  void Order(double t);
  const std::array<Record, MAX_RIPPLES>& records() const { return m_aRipple; }
  const std::array<RingParam, 4>& params() const { return m_aParam; }
  // The late step at World time t: orders, decides whether the effect runs and sets the rings.
  void StepRings(double t, float windowWidth, float windowHeight);

  void OnEnable() override {}
  void OnDestroy() override;
  ~Ripple() override;
  void LateUpdate() override;
  void Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
           const TexturePtr& destination) override;

 private:
  static inline Ripple* s_ripple = nullptr;
  std::array<Record, MAX_RIPPLES> m_aRipple{};
  std::array<RingParam, 4> m_aParam{};
  float m_windowWidth = 1, m_windowHeight = 1;
};
