#pragma once
// A playing voice: a clip with volume, pitch (by resampling), loop, pause, a mixer group and, for
// positional sources, a place in the world heard with distance falloff and pan. Sources are used on
// the main thread only; the audio step hands their state to the mixer once a frame.

#include <memory>

#include "engine/core/Math.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

namespace internal {
struct Voice;
}

class AudioSource {
 public:
  AudioSource();
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  float volume = 1;  // linear, clamped to 0..1
  float pitch = 1;   // playback speed factor, clamped to 0..8
  bool loop = false;
  bool ignoreListenerPause = false;  // keeps playing while the listener is paused
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

  // 0: heard the same everywhere; 1: placed at position, fading out with distance to the listener.
  float spatialBlend = 0;
  Vec3 position;
  float minDistance = 1;    // full volume up to here
  float maxDistance = 500;  // silent from here on (linear falloff between)

  const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
  // Changing the clip stops the source.
  void setClip(std::shared_ptr<AudioClip> clip);

  // Starts the clip from its beginning.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Playing, not paused, and not held by the listener's pause.
  bool isPlaying() const;
  bool isPaused() const { return m_fPaused; }
  // Started and not yet stopped or ended, even while paused or held by the listener's pause.
  bool isStarted() const { return m_fPlaying; }
  // Seconds into the clip, as of the last audio step.
  float time() const;

 private:
  friend class AudioDevice;
  std::shared_ptr<AudioClip> m_clip;
  bool m_fPlaying = false;
  bool m_fPaused = false;
  bool m_fRestart = false;
  double m_position = 0;  // clip frames, as of the last step
  std::unique_ptr<internal::Voice> m_voice;
};

// The single listener: where the sources are heard from, the output volume, and a pause that holds
// every source not marked to ignore it.
class AudioListener {
 public:
  static bool pause;
  static float volume;
  static Vec3 position;
  static void Reset();
};

}  // namespace engine
