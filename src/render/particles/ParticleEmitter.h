#pragma once
// What the owners of a particle emitter use: trigger it (untimed or for a while, with a
// velocity its new particles inherit), stop it, and ask whether it still shows anything.

#include "engine/core/Math.h"

class ParticleEmitter {
 public:
  virtual ~ParticleEmitter() = default;
  virtual void Trigger() = 0;
  virtual void TriggerTimed(float dT, engine::Vec2 vInherit) = 0;
  void TriggerTimed(float dT) { TriggerTimed(dT, {0, 0}); }
  virtual void Untrigger() = 0;
  // Triggered, or at least one particle alive in the last frame step.
  virtual bool isRunning() const = 0;
  // Triggered without an end: it emits until it is untriggered.
  virtual bool isLooping() const = 0;
};
