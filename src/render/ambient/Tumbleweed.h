#pragma once
// A tumbleweed that rolls and bounces from the left end of its range to the right end, and its
// spawner. The bounces lose no height: each new one draws a height from bounceHeight scaled by
// the roll's own random speed fraction. A shot stops it, hides its removeOnShoot part, puffs
// its particles with its velocity and plays its hit sound; the spawner removes a tumbleweed
// once it is done and sends the next one frequency seconds later.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/CombatServices.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

class SpriteParticle;

namespace engine {
class GameObject;
}

class Tumbleweed : public engine::Component {
 public:
  static constexpr float DEG_PER_RAD = 57.29578f;

  float radius = 10;
  engine::Vec2 xSpeedRange{1, 1};
  engine::Vec2 bounceHeight{1, 1};
  engine::Vec2 xRange{0, 1024};
  float gravity = 98;
  float angularDrag = 0.001f;
  engine::Ref<engine::GameObject> removeOnShoot;
  float particleDuration = 0.2f;
  std::optional<std::string> hitSound;

  // Back to the start of the range with a new random speed and bounce.
  void Wrap();
  void OnShoot(const engine::Vec3& pos);
  // Stopped, and its particles (if any) have ended.
  bool isDone() const;

  bool isStopped() const { return m_fStop; }
  engine::Vec2 velocity() const { return m_v; }
  float spin() const { return m_av; }
  float groundY() const { return m_pos0.y; }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  // The launch speed of a new bounce.
  float BounceSpeed() const;

  engine::Vec3 m_pos0;
  engine::Vec2 m_v{0, 0};
  float m_av = 0;
  float m_uSpeed = 0;
  bool m_fStop = false;
  engine::Ref<SpriteParticle> m_psys;
  std::unique_ptr<CombatServices::ShotSubscription> m_shot;
};

class TumbleweedSpawner : public engine::Component {
 public:
  float frequency = 1;
  int maxAtOneTime = 1;
  bool useFixedXRange = false;
  engine::Vec2 fixedXRange{0, 1};
  engine::Vec2 zRange{0, 0};
  engine::TemplateHandle weedPrefab;

  // The next spawn frequency seconds from now.
  void PushNextSpawn();
  const std::vector<engine::Ref<Tumbleweed>>& weeds() const { return m_aryWeed; }
  engine::Vec2 spawnXRange() const { return m_xRange; }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::vector<engine::Ref<Tumbleweed>> m_aryWeed;
  double m_tNextSpawn = 0;
  engine::Vec2 m_xRange{0, 1024};
};
