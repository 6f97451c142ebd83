#include "render/particles/DestroyParticleSystemWhenEnded.h"

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "render/particles/ParticleEmitter.h"

void DestroyParticleSystemWhenEnded::Start() {
  m_tRemove = ClockState::T(ClockState::Clock::World) + MAX_LINGER_TIME;
}

void DestroyParticleSystemWhenEnded::Update() {
  const auto* emitter = dynamic_cast<const ParticleEmitter*>(particleSystemToDestroy.get());
  if (!emitter || !emitter->isRunning() || ClockState::T(ClockState::Clock::World) >= m_tRemove)
    engine::Destroy(gameObject());
}
