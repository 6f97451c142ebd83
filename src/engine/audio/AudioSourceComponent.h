#pragma once
// An audio source placed in the world: a component that carries an AudioSource heard from its
// object's position (full 3D blend), kept up to date each frame.

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSourceComponent : public Component {
 public:
  AudioSourceComponent();

  AudioSource source;

  // Places the source at its object and starts it.
  void Play();
  void LateUpdate() override;
  void OnDisable() override;
  // Template fields: volume, pitch, loop, ignoreListenerPause, spatialBlend, minDistance, maxDistance.
  void Reflect(Reflector& r) override;
};

}  // namespace engine
