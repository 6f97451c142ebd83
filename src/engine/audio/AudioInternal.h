#pragma once
// State shared between the main thread (which steps playback) and the audio thread (which mixes).
// Everything here is guarded by Core::mutex. Engine audio code only.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;
class AudioMixer;

namespace internal {

// What the mixer needs to play one source.
struct Voice {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<struct AudioBus> bus;  // none: straight to the output
  double position = 0;  // frames into the clip
  double step = 1;      // clip frames per output frame
  float gainL = 0, gainR = 0;  // wanted gains
  float curL = 0, curR = 0;    // gains reached at the end of the last block (ramped to avoid clicks)
  bool active = false;
  bool loop = false;
  bool ended = false;  // a one-shot reached its end; the main thread stops its source
};

// One mixer group's output: its gain and pitch shift, and the state of its pitch shifter.
struct AudioBus {
  float gain = 1, curGain = 1;
  float pitch = 1;
  std::vector<float> buffer;  // interleaved stereo block
  // Pitch shifter: two read taps half a window apart sweep a delay line, cross-faded.
  std::vector<float> delay;  // interleaved stereo, DELAY_FRAMES long
  uint32_t write = 0;
  float phase = 0;
  bool used = false;  // in this block
};

constexpr int BLOCK_FRAMES = 512;
constexpr uint32_t DELAY_FRAMES = 4096;
constexpr float SHIFT_WINDOW = 2048.0f;

struct Core {
  std::mutex mutex;
  std::vector<AudioSource*> sources;  // main thread only
  std::vector<AudioMixer*> mixers;    // main thread only
  std::vector<Voice*> voices;         // guarded
  std::vector<std::shared_ptr<AudioBus>> buses;  // guarded: the buses of the voices
  std::vector<float> master;          // guarded: scratch block
  int frequency = 48000;
  uint32_t device = 0;
  bool audioStarted = false;
  double offlineCarry = 0;
  bool capturing = false;
  std::vector<float> captured;

  static Core& Get();
  // Mixes frames of interleaved stereo into out (caller holds the mutex).
  void Render(float* out, int frames);
};

}  // namespace internal
}  // namespace engine
