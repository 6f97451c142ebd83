/*
 * Each play call parents a borrowed source under this object and lists it, and Update polls that
 * list for sources that have ended. StopSounds leaves the list alone, so stopped sources go back
 * to the pool in a later Update.
 */
#include "app/sound/SoundSource.h"

#include "app/sound/SoundPlayer.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void SoundSource::PlaySoundPositional(const std::string& name, float volume, float pitch, bool pauseWithWorld) {
  engine::AudioSourceComponent* positional = SoundPlayer::instance()->AsrcGetPositional(name, RANGE);
  if (!positional) return;
  m_aryAsrc.emplace_back(positional);
  positional->transform().SetParent(&transform(), false);
  positional->source.loop = false;
  positional->source.volume = volume;
  positional->source.pitch = pitch;
  positional->source.ignoreListenerPause = !pauseWithWorld;
  positional->Play();
}

void SoundSource::PlaySoundPositional(const std::string& name, engine::Vec2 pitchRange) {
  // A range of -0.1 to 0.1 gives pitches between 0.9 and 1.1.
  PlaySoundPositional(name, 1, 1 + engine::Random::Range(pitchRange.x, pitchRange.y), true);
}

void SoundSource::StopSounds() {
  for (auto& ref : m_aryAsrc)
    if (auto* positional = ref.get()) positional->source.Stop();
}

void SoundSource::Update() {
  const bool paused = SoundPlayer::FWorldPaused();
  // Runs backwards so that erasing entry k doesn't shift the entries still to be visited.
  for (size_t k = m_aryAsrc.size(); k-- > 0;) {
    engine::AudioSourceComponent* positional = m_aryAsrc[k].get();
    // An empty reference has no source to hand back, so only its entry goes.
    if (!positional) {
      m_aryAsrc.erase(m_aryAsrc.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    const bool pausesWithWorld = !positional->source.ignoreListenerPause;
    // Held by the world's pause: left alone, and not tested for its end in the frame it resumes.
    if (pausesWithWorld && (paused || m_fPaused)) continue;
    if (!positional->source.isPlaying()) {
      SoundPlayer::instance()->ReleasePositional(positional);
      m_aryAsrc.erase(m_aryAsrc.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  // Stored after the loop, which needs the previous frame's state.
  m_fPaused = paused;
}
