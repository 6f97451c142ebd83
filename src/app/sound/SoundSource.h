#pragma once
// Plays positional one-shots at its own object, borrowing sources from the sound player's pool and
// handing each back once it has finished.

#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SoundSource : public engine::Component {
 public:
  static constexpr float RANGE = 256;  // heard up to 5 x 256 units away

  void PlaySoundPositional(const std::string& name, float volume, float pitch, bool pauseWithWorld);
  // Volume 1 and pitch 1 plus a random value within [pitchRange.x, pitchRange.y], paused with the world.
  void PlaySoundPositional(const std::string& name, engine::Vec2 pitchRange);
  void StopSounds();

  void Update() override;

  size_t playingCount() const { return m_aryAsrc.size(); }

 private:
  std::vector<engine::Ref<engine::AudioSourceComponent>> m_aryAsrc;
  bool m_fPaused = false;
};
