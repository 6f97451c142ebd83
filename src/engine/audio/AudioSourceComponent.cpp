#include "engine/audio/AudioSourceComponent.h"

#include "engine/core/Transform.h"

namespace engine {

AudioSourceComponent::AudioSourceComponent() { source.spatialBlend = 1; }

void AudioSourceComponent::Play() {
  source.position = transform().position();
  source.Play();
}

void AudioSourceComponent::LateUpdate() { source.position = transform().position(); }

// A source whose object is switched off falls silent, as its object leaves the world.
void AudioSourceComponent::OnDisable() { source.Stop(); }

}  // namespace engine
