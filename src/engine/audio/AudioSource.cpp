/*
 * Keeps the playback state of sources and ties each source's voice to the shared Core. Play, Stop
 * and Pause only set flags and the position on the main thread, without touching the voice or
 * taking the lock; the audio step later reads them.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioInternal.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::AudioListener::Reset);
}  // namespace

namespace engine {

bool AudioListener::pause = false;
float AudioListener::volume = 1;
Vec3 AudioListener::position;

void AudioListener::Reset() {
  pause = false;
  volume = 1;
  position = {};
}

AudioSource::AudioSource() : m_voice(std::make_unique<internal::Voice>()) {
  auto& core = internal::Core::Get();
  core.sources.push_back(this);
  std::lock_guard lock(core.mutex);
  core.voices.push_back(m_voice.get());
}

AudioSource::~AudioSource() {
  auto& core = internal::Core::Get();
  std::erase(core.sources, this);
  // The audio thread reaches voices through bare pointers, so this one has to leave the list under
  // the lock before m_voice frees it.
  std::lock_guard lock(core.mutex);
  std::erase(core.voices, m_voice.get());
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again is no change, so a playing source carries on undisturbed.
  if (clip == m_clip) return;
  Stop();
  m_clip = std::move(clip);
  m_position = 0;
}

void AudioSource::Play() {
  m_fPlaying = true;
  m_fPaused = false;
  m_fRestart = true;
  m_position = 0;
}

void AudioSource::Stop() {
  m_fPlaying = false;
  m_fPaused = false;
  m_fRestart = false;
  m_position = 0;
}

void AudioSource::Pause() {
  if (m_fPlaying) m_fPaused = true;
}

void AudioSource::UnPause() { m_fPaused = false; }

bool AudioSource::isPlaying() const {
  return m_fPlaying && !m_fPaused && !(AudioListener::pause && !ignoreListenerPause);
}

float AudioSource::time() const {
  // Guards the division for a missing clip or one without a rate. Otherwise 24000 frames at 48000
  // per second give 0.5 seconds.
  if (!m_clip || m_clip->frequency() <= 0) return 0;
  return static_cast<float>(m_position / m_clip->frequency());
}

}  // namespace engine
