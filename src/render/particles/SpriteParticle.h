#pragma once
// The world's main particle emitter. A fixed table of particle slots; each live particle has a
// scene object of its own with a sprite renderer, reused by later particles of its slot. The
// particles are simulated on the World clock late in each frame (so they freeze while the world
// is paused): spawn box or ring, start velocity, quadratic drag, constant acceleration, a ground
// line that starts their fade-out, orientation, spin, fades and sprite-frame animation.
// Configured by an emitter record (Init) or by the fields of a template.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "render/particles/ParticleEmitter.h"

class MData;
class MParticleSystem;

namespace engine {
class GameObject;
class RenderComponent;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class SpriteParticle : public engine::Component, public ParticleEmitter {
 public:
  static constexpr int MAX_MAX_PARTICLES = 200;  // the most slots Init derives
  static constexpr float DRAG_RHO = 27.0f;

  // One particle slot. Live while t1 is not earlier than now.
  struct Part {
    engine::Vec3 pos;  // world position, or local with simulateLocal
    engine::Vec2 v;    // units per second
    float rad = 0;     // orientation
    float w = 0;       // spin, radians per second
    double t0 = -std::numeric_limits<double>::infinity();
    double t1 = -std::numeric_limits<double>::infinity();
    int iSpr0 = 0;
    engine::Ref<engine::GameObject> gobj;
    engine::Ref<engine::SpriteRenderer> sprend;

    static Part None() { return {}; }
  };

  int maxParticles = 25;
  engine::Vec2 spawnRateRange{5, 5};
  engine::Vec2 lifetimeRange{1, 1};
  float fadeInTime = 0.25f;
  float fadeOutTime = 0.25f;
  engine::Vec3 spawnBoxMin{-0.5f, -0.5f, 0};
  engine::Vec3 spawnBoxMax{0.5f, 0.5f, 0};
  engine::Vec2 spawnRadius{-1, -1};  // both negative: the box
  engine::Vec2 startAngleRange{0, 360};
  bool angleFromLocalPosition = false;
  engine::Vec2 startSpeedRange{0, 0};
  bool orientationFromStartAngle = false;
  bool orientationFromVelocity = false;
  engine::Vec2 orientationRange{0, 0};
  engine::Vec2 startSpinRange{0, 0};
  engine::Vec2 acceleration{0, 0};
  float drag = 0;
  bool simulateLocal = false;
  engine::Color color{1, 1, 1, 1};
  bool triggerOnSpawn = true;
  float triggerOnSpawnTimeout = -1;
  bool unspawnOnUntrigger = false;
  bool preloadOnTrigger = false;
  int preloadOnTriggerCount = 0;
  float groundY = -1000;
  engine::Ref<engine::RenderComponent> depthReference;
  float spriteAnimationFrameRate = -1;
  int firstFrameStride = 1;
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  std::vector<std::string> spriteNames;
  bool isBurst = false;
  int burstCount = 0;
  float burstTime = 0;

  // Configures the emitter from an emitter record; the element record is not used.
  void Init(MParticleSystem& mpsys, MData* element);

  void Trigger() override;
  void Burst();
  using ParticleEmitter::TriggerTimed;
  void TriggerTimed(float dT, engine::Vec2 vInherit) override;
  void Untrigger() override;
  bool isRunning() const override { return m_fTriggered || m_cPart > 0; }
  bool isLooping() const override { return m_fTriggered && m_tUntrigger < 0; }

  void Start() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

  // Run-time state, for the effects that read it and for tests.
  bool isTriggered() const { return m_fTriggered; }
  int liveCount() const { return m_cPart; }
  float spawnBudget() const { return m_gSpawnAccum; }
  double untriggerTime() const { return m_tUntrigger; }
  const std::vector<Part>& slots() const { return m_aPart; }

 private:
  void PreloadAndDrawRate();
  void Spawn(int i, double now);
  void Move(Part& part, float dt, double now, engine::Vec3 u);
  void ShowFrame(Part& part, int frame);

  std::vector<Part> m_aPart;
  int m_cPart = 0;
  float m_dGSpawn = 0;
  float m_gSpawnAccum = 0;
  bool m_fTriggered = false;
  double m_tUntrigger = -1;
  bool m_fWasTriggered = false;
  engine::Vec2 m_vInherit{0, 0};
  // Depth sorting of this step's new particles against depthReference.
  engine::Ref<engine::RenderComponent> m_rendDepthParent;
  int m_dOrderDepth = 1;
};
