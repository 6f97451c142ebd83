// Reading and writing WAV files as float samples.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/sound/Wav.h"

namespace {

namespace fs = std::filesystem;
const std::string kFixtures = GULCH_FIXTURES_DIR "/sounds";

class WavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart. The folder is only cleared
    // here, not created: Write makes it when needed.
    dir = fs::temp_directory_path() / ("wav_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A file made of a header for the given format and some sample bytes.
  std::string Write(const std::string& name, uint16_t format, uint16_t channels, uint16_t bits, const std::string& samples,
                    uint32_t fmtSize = 16) {
    fs::create_directories(dir);
    std::string b = "RIFF";
    auto put32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    // 36 is what follows this field ahead of the samples with a 16-byte format chunk: 4 for
    // "WAVE", 24 for the chunk with its header, 8 for the data header.
    put32(36 + static_cast<uint32_t>(samples.size()));
    b += "WAVEfmt ";
    put32(fmtSize);
    put16(format);
    put16(channels);
    put32(8000);
    put32(8000u * channels * bits / 8);
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(bits);
    // Sizes above 16 are padded with zeros. A smaller one changes only the declared size, as all
    // 16 bytes are already written: at 14 the chunk ends before its bits field.
    if (fmtSize > 16) b.append(fmtSize - 16, '\0');
    b += "data";
    put32(static_cast<uint32_t>(samples.size()));
    b += samples;
    std::string path = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << b;
    return path;
  }
  fs::path dir;
};

TEST_F(WavTest, ReadsPcmOfWholeByteSizes) {
  auto mono = Wav::Load(kFixtures + "/half_mono16.wav");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->frequency, 22050);
  EXPECT_EQ(mono->sampleCount, 2205);
  EXPECT_FLOAT_EQ(mono->data[0], 16384.0f / 32767.0f);
  auto stereo = Wav::Load(kFixtures + "/lr_stereo8.wav");
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_FLOAT_EQ(stereo->data[0], 64.0f / 127.0f);
  EXPECT_FLOAT_EQ(stereo->data[1], -64.0f / 127.0f);
  // 24-bit, with a longer format chunk: -1 and the largest value.
  auto deep = Wav::Load(Write("deep.wav", 1, 1, 24, std::string("\xff\xff\xff\xff\xff\x7f", 6), 18));
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->sampleCount, 2);
  // Samples are little-endian and divided by 2^23 - 1, so ff ff 7f gives exactly 1.
  EXPECT_FLOAT_EQ(deep->data[0], -1.0f / 8388607.0f);
  EXPECT_FLOAT_EQ(deep->data[1], 1.0f);
}

TEST_F(WavTest, RefusesWhatIsNotPlainPcm) {
  // The written files hold only zero samples, so it is the header that must get them refused:
  // format 3 is floating point, 12 bits is no whole number of bytes, and a 14-byte format chunk is
  // too short.
  for (const std::string& path :
       {kFixtures + "/broken.wav", kFixtures + "/missing.wav", kFixtures + "/tone.ogg",
        Write("float.wav", 3, 1, 32, std::string(8, '\0')), Write("twelve.wav", 1, 1, 12, std::string(4, '\0')),
        Write("short_fmt.wav", 1, 1, 16, std::string(4, '\0'), 14)}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Wav::Load(path));
  }
}

TEST_F(WavTest, SavesSixteenBitPcmThatReadsBack) {
  auto clip = engine::AudioClip::FromSamples("clip", 11025, 2, {0.5f, -0.5f, 1.5f, -1.0f});
  // Neither "out" nor its parent exists yet, so Save has to create the folders as well as add the
  // missing extension.
  ASSERT_TRUE(Wav::Save((dir / "out" / "clip").string(), *clip));
  EXPECT_TRUE(fs::exists(dir / "out" / "clip.wav"));
  // Four samples of two bytes each make the 8.
  EXPECT_EQ(fs::file_size(dir / "out" / "clip.wav"), static_cast<uintmax_t>(Wav::HEADER_SIZE + 8));
  // An extension in capitals counts as one, so the name stays as given.
  ASSERT_TRUE(Wav::Save((dir / "LOUD.WAV").string(), *clip));
  EXPECT_TRUE(fs::exists(dir / "LOUD.WAV"));
  auto back = Wav::Load((dir / "out" / "clip.wav").string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->frequency, 11025);
  // The size counts both channels: two frames of two samples.
  ASSERT_EQ(back->data.size(), 4u);
  EXPECT_FLOAT_EQ(back->data[0], 16383.0f / 32767.0f);  // 0.5 x 32767, truncated
  EXPECT_FLOAT_EQ(back->data[2], 1.0f);                 // clipped at full scale
  // Full scale is 32767 on both sides, so -1 is stored as -32767 and reads back exactly.
  EXPECT_FLOAT_EQ(back->data[3], -1.0f);
}

}  // namespace
