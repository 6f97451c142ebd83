/*
 * Polls a watched emitter each Update and destroys its own object when that emitter stops or a
 * deadline set in Start passes.
 */
#include "render/particles/DestroyParticleSystemWhenEnded.h"

#include <memory>

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "render/particles/ParticleEmitter.h"

void DestroyParticleSystemWhenEnded::Start() {
  m_tRemove = ClockState::T(ClockState::Clock::World) + MAX_LINGER_TIME;
  // An emitter assigned directly takes precedence over the reflected object.
  if (particleSystemToDestroy || !m_gobjSystem) return;
  for (const std::unique_ptr<engine::Component>& c : m_gobjSystem->components())
    if (dynamic_cast<const ParticleEmitter*>(c.get())) {
      particleSystemToDestroy = c.get();
      break;
    }
}

void DestroyParticleSystemWhenEnded::Update() {
  const auto* emitter = dynamic_cast<const ParticleEmitter*>(particleSystemToDestroy.get());
  // A vanished emitter, or a component of another type, casts to null and so also ends the wait.
  if (!emitter || !emitter->isRunning() || ClockState::T(ClockState::Clock::World) >= m_tRemove)
    engine::Destroy(gameObject());
}

void DestroyParticleSystemWhenEnded::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("particleSystemToDestroy", m_gobjSystem);
}
