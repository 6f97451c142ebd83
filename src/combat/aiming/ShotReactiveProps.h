#pragma once
// Props that react to being shot, each through the first shape among its own children:
// Breakable steps through damage pictures until broken, Shatterable shatters into particles,
// AnimateWhenShot fires an animator trigger.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class GameObject;
class Sprite;
class Transform;
}  // namespace engine

class Breakable : public engine::Component {
 public:
  std::vector<std::string> stateSpriteNames;  // intact first, broken last; empty shows none
  engine::Ref<engine::Transform> spritePositionTransform;
  engine::Ref<engine::GameObject> removeAfterLastState;
  engine::Ref<engine::GameObject> destroyedParticles;  // an object with a particle emitter
  std::string hitSound;
  std::string destroyedSound;

  void Start() override;
  void Reflect(engine::Reflector& r) override;

  int stateIndex() const { return m_iSpriteState; }
  void OnShot();

 private:
  void Advance();

  std::vector<std::shared_ptr<engine::Sprite>> m_aSpriteState;
  int m_iSpriteState = -1;
  engine::Ref<engine::Animator> m_ator;
  int m_hvStateRest = 0;
};

class Shatterable : public engine::Component {
 public:
  engine::Ref<engine::GameObject> removeOnHit;
  float particleDuration = 0.2f;
  std::string hitSound;

  void Start() override;
  void Reflect(engine::Reflector& r) override;
  void OnShot();
};

class AnimateWhenShot : public engine::Component {
 public:
  std::string triggerName = "shot";

  void Start() override;
  void Reflect(engine::Reflector& r) override;
  void OnShot();
};
