#pragma once
// A simpler emitter that draws all its particles as textured squares of one mesh (the mesh of
// the mesh renderer on its object), simulated on the engine's game time. Configured only by the
// fields of a template or scene; no bursts.

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "render/particles/ParticleEmitter.h"

class Particle2D : public engine::Component, public ParticleEmitter {
 public:
  // One slot; live while t0 is not earlier than now - lifetime.
  struct Part {
    engine::Vec3 pos;
    engine::Vec2 v;
    float rad = 0;
    float t0 = -std::numeric_limits<float>::infinity();
  };

  int maxParticles = 25;
  float spawnRate = 5;
  float lifetime = 1;
  float fadeInTime = 0.25f;
  float fadeOutTime = 0.25f;
  engine::Vec2 spawnBoxMin{-0.5f, -0.5f};
  engine::Vec2 spawnBoxMax{0.5f, 0.5f};
  engine::Vec2 startAngleRange{0, 1};
  engine::Vec2 startSpeedRange{1, 1};
  bool orientationFromStartAngle = false;
  engine::Vec2 orientationRange{0, 0};
  engine::Vec2 acceleration{0, 0};
  float drag = 0;
  float size = 0.1f;
  engine::Color color{1, 1, 1, 1};
  bool triggerOnSpawn = false;
  float triggerOnSpawnTimeout = -1;
  bool unspawnOnUntrigger = false;
  bool preloadOnTrigger = false;
  float groundY = 0;

  void Trigger() override;
  using ParticleEmitter::TriggerTimed;
  void TriggerTimed(float dT, engine::Vec2 vInherit) override;
  void Untrigger() override;
  bool isRunning() const override { return m_fTriggered || m_cPart > 0; }
  bool isLooping() const override { return m_fTriggered && m_tUntrigger < 0; }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  int liveCount() const { return m_cPart; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }

 private:
  void Preload();

  std::shared_ptr<engine::Mesh> m_mesh;
  std::vector<Part> m_aPart;
  int m_cPart = 0;
  float m_gSpawnAccum = 0;
  bool m_fTriggered = false;
  float m_tUntrigger = -1;
  bool m_fWasTriggered = false;
  engine::Vec2 m_vInherit{0, 0};
  std::vector<engine::Vec3> m_aPos;
  std::vector<engine::Color> m_aCol;
  std::vector<engine::Vec2> m_aUv;
  std::vector<int> m_aiPos;
};
