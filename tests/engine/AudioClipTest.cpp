// Decoding sound files to float samples, and what a file that cannot be decoded gives.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

namespace {

// A file that cannot be opened gives an empty vector instead of an error. The failure test below
// relies on this for its missing file.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(GULCH_FIXTURES_DIR) + "/sounds/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One sound file and what decoding it must give. A frame holds one sample for each channel, so
// frames does not grow with the channel count.
struct DecodeCase {
  const char* file;
  int channels;
  int frequency;
  int64_t frames;
  float left;   // level of the first frame's left (or only) channel
  float right;  // right channel, stereo only
};

class AudioClipDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AudioClipDecode, GivesFloatSamplesAtTheFileRate) {
  const DecodeCase& c = GetParam();
  auto bytes = ReadFixture(c.file);
  // Catches a missing fixture here, before it could look like a decoding fault.
  ASSERT_FALSE(bytes.empty());
  auto clip = engine::AudioClip::Decode(c.file, bytes);
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->decodeFailed());
  EXPECT_EQ(clip->channels(), c.channels);
  EXPECT_EQ(clip->frequency(), c.frequency);
  EXPECT_EQ(clip->samples(), c.frames);
  // Length is in seconds: 2205 frames at 22050 Hz give 0.1.
  EXPECT_NEAR(clip->length(), static_cast<float>(c.frames) / c.frequency, 1e-6);
  // Samples are interleaved, so 1000 stereo frames make 2000 floats. The assertion also guards the
  // indexing below.
  ASSERT_EQ(clip->data().size(), static_cast<size_t>(c.frames * c.channels));
  EXPECT_NEAR(clip->data()[0], c.left, 1e-3);
  if (c.channels == 2) {
    EXPECT_NEAR(clip->data()[1], c.right, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AudioClipDecode,
                         ::testing::Values(DecodeCase{"half_mono16.wav", 1, 22050, 2205, 0.5f, 0},
                                           DecodeCase{"lr_stereo8.wav", 2, 11025, 1000, 0.5f, -0.5f}));

TEST(AudioClipDecodeVorbis, KeepsBothChannelsAndTheTone) {
  auto clip = engine::AudioClip::Decode("tone", ReadFixture("tone.ogg"));
  ASSERT_FALSE(clip->decodeFailed());
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  // Half a second at 22050 Hz.
  EXPECT_EQ(clip->samples(), 11025);
  // A 440 Hz tone, left at half scale and right at a quarter: compare peak levels in the middle.
  float peakL = 0, peakR = 0;
  // Stays clear of both ends of the clip. The 7000 frames cover about 0.32 s, some 140 cycles of
  // the tone, so the largest sample comes close to the true peak.
  for (int64_t i = 2000; i < 9000; ++i) {
    peakL = std::max(peakL, std::fabs(clip->data()[2 * i]));
    peakR = std::max(peakR, std::fabs(clip->data()[2 * i + 1]));
  }
  // The tolerance is wide because Vorbis is lossy and does not give back exact sample values.
  EXPECT_NEAR(peakL, 0.5f, 0.05f);
  EXPECT_NEAR(peakR, 0.25f, 0.05f);
}

TEST(AudioClipDecodeFailure, IsReportedOnceAndGivesASilentClip) {
  // Two files with broken content and one that does not exist, which reaches the decoder as zero
  // bytes.
  for (const char* file : {"broken.wav", "broken.ogg", "half_mono16.wav.missing"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> errors;
    auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    // The file name doubles as the clip name, which is how the error line can be matched to it
    // below.
    auto clip = engine::AudioClip::Decode(file, ReadFixture(file));
    // Restored before any assertion can leave the function, since the sink refers to the local
    // errors vector.
    engine::Log::SetSink(previous);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->decodeFailed());
    // A failed decode still returns a clip object, with no frames and zero length, so callers can
    // use it without a null check.
    EXPECT_EQ(clip->samples(), 0);
    EXPECT_EQ(clip->length(), 0.0f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file), std::string::npos);
  }
}

TEST(AudioClipFromSamples, KeepsTheFirstTwoOfManyChannels) {
  // Nine values in four channels make two whole frames, and the ninth value is dropped. From {1,
  // 2, 3, 4} and {5, 6, 7, 8} the first two channels are kept, giving 1, 2, 5, 6.
  auto clip = engine::AudioClip::FromSamples("quad", 8000, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->samples(), 2);
  EXPECT_EQ(clip->data(), (std::vector<float>{1, 2, 5, 6}));
}

}  // namespace
