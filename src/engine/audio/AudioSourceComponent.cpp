#include "engine/audio/AudioSourceComponent.h"

#include "engine/core/Reflect.h"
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

void AudioSourceComponent::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("volume", source.volume);
  r.Field("pitch", source.pitch);
  r.Field("loop", source.loop);
  r.Field("ignoreListenerPause", source.ignoreListenerPause);
  r.Field("spatialBlend", source.spatialBlend);
  r.Field("minDistance", source.minDistance);
  r.Field("maxDistance", source.maxDistance);
}

}  // namespace engine
