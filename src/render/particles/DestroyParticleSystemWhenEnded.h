#pragma once
// Removes its scene object once the particle system it watches has stopped (or is gone), and
// at the latest MAX_LINGER_TIME seconds of World-clock time after it started.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class DestroyParticleSystemWhenEnded : public engine::Component {
 public:
  static constexpr double MAX_LINGER_TIME = 30.0;

  // The emitter watched (a component that is a ParticleEmitter), set by whoever adds this.
  engine::Ref<engine::Component> particleSystemToDestroy;

  void Start() override;
  void Update() override;
  // Template field: "particleSystemToDestroy", the path of the object whose particle system is
  // watched (its first one); the field is then filled when the component starts.
  void Reflect(engine::Reflector& r) override;

 private:
  double m_tRemove = 0;
  engine::Ref<engine::GameObject> m_gobjSystem;
};
