#pragma once
// Where the sound subsystem finds its clips and where a one-shot's rumble goes. Until another is
// installed the game's own answers: clips from the mounted packs and the built-in resources
// folder, decoded as found, and the rumble through Rumble. Tests swap the whole service.

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/ServiceSlot.h"

class SoundSources : public engine::ServiceSlot<SoundSources> {
 public:
  using Clip = std::shared_ptr<engine::AudioClip>;

  virtual ~SoundSources() = default;
  // The clip at a path in the asset packs, or none (also before the packs are being loaded).
  virtual Clip PackClip(const std::string& path) = 0;
  // The clip of a built-in resource name (".wav" or ".ogg"), or none.
  virtual Clip ResourceClip(const std::string& name) = 0;
  // The rumble that goes with a one-shot of this sound name.
  virtual void Rumble(const std::string& name) = 0;

  // The game's own sources, in force until another is installed.
  static SoundSources& Null();
};
