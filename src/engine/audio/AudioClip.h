#pragma once
// A sound decoded to interleaved float samples (mono or stereo), shared by the sources that play it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Decodes a WAV (RIFF) or Ogg Vorbis file held in memory. A file that cannot be decoded is
  // reported in the log once, here, and gives a clip without samples that plays as silence.
  static std::shared_ptr<AudioClip> Decode(const std::string& name, std::span<const uint8_t> bytes);
  // A clip from samples already in memory (interleaved when stereo).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                std::vector<float> samples);

  const std::string& name() const { return m_name; }
  int frequency() const { return m_frequency; }
  int channels() const { return m_channels; }
  // Frames (one sample per channel).
  int64_t samples() const { return m_frames; }
  // Seconds.
  float length() const { return m_frequency > 0 ? static_cast<float>(m_frames) / m_frequency : 0.0f; }
  bool decodeFailed() const { return m_fDecodeFailed; }
  const std::vector<float>& data() const { return m_data; }

 private:
  AudioClip() = default;

  std::string m_name;
  int m_frequency = 44100;
  int m_channels = 1;
  int64_t m_frames = 0;
  bool m_fDecodeFailed = false;
  std::vector<float> m_data;
};

}  // namespace engine
