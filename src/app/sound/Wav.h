#pragma once
// Reads and writes WAV files as interleaved float samples: PCM of whole-byte sample sizes in,
// 16-bit PCM out. A developer utility; the game plays sounds through the sound loader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

class Wav {
 public:
  static constexpr int32_t HEADER_SIZE = 44;

  int32_t sampleCount = 0;  // frames
  int32_t channels = 0;
  int32_t frequency = 0;
  std::vector<float> data;  // interleaved

  // None for a missing or malformed file, or one that is not plain PCM.
  static std::optional<Wav> Load(const std::string& path);
  // Writes the clip as 16-bit PCM; ".wav" is added when the path lacks it. False when it fails.
  static bool Save(const std::string& path, const engine::AudioClip& clip);
};
