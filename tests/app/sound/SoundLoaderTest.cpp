// Sound clips by name: where they are looked for, in which order, and how the cache keeps them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/assets/AssetBundleManager.h"
#include "app/sound/FakeSoundSources.h"
#include "app/sound/SoundLoader.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/ServiceSlot.h"
#include "app/FixturePacks.h"

namespace {

// Checks how a sound name becomes a clip, using small fixture packs and resources whose files
// differ in rate and channels, so a clip's format tells which file was found. Lookups pass through
// a fake source object that forwards to the real ones until a test installs its own function to
// count or record them. Other tests watch the loader's cache across repeated requests, checkpoints
// and a flush. Log output is captured so that reports can be counted.
const std::string kFixtures = GULCH_FIXTURES_DIR "/sounds";

class SoundLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FixturePacks::Open(kFixtures + "/resources", kFixtures + "/packs"));
    ASSERT_NE(AssetBundleManager::AssbunFind("core"), nullptr);
    // The old sink is kept and put back in TearDown, because the new one writes into this
    // fixture's log.
    previous = engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  void TearDown() override {
    engine::Log::SetSink(previous);
    FixturePacks::Close();
  }
  engine::Log::Sink previous;
  std::vector<std::string> log;
  FakeSoundSources sources;
  // Declared after sources, so it is destroyed first and the fake is no longer installed when it
  // goes away.
  engine::ServiceScope<SoundSources> sourcesScope{&sources};
};

// The expected format stands in for the file's identity: "stereo" must be 11025 Hz with 2
// channels, or the wrong file was chosen.
struct FindCase {
  const char* name;
  int frequency;  // tells the files apart: 22050 the mono WAV and the Ogg tone, 11025 the stereo WAV
  int channels;
};

class SoundLoaderFind : public SoundLoaderTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(SoundLoaderFind, LooksInThePacksThenTheResources) {
  auto clip = SoundLoader::SndForName(GetParam().name);
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->decodeFailed());
  EXPECT_EQ(clip->frequency(), GetParam().frequency);
  EXPECT_EQ(clip->channels(), GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SoundLoaderFind,
    ::testing::Values(FindCase{"beep", 22050, 1},      // sounds/beep.wav before sounds/beep.ogg
                      FindCase{"stereo", 11025, 2},    // the pack before the resources' stereo.ogg
                      FindCase{"theme", 22050, 2},     // music/theme.ogg
                      FindCase{"fanfare", 22050, 1},   // music/fanfare.wav
                      FindCase{"chime", 22050, 2},     // resources sounds/chime
                      FindCase{"waltz", 11025, 2},     // resources music/waltz
                      FindCase{"BEEP", 22050, 1}));    // the lower-case retry of the packs

TEST_F(SoundLoaderTest, TrimmedNameWithoutWavIsCachedAndFoundAgain) {
  auto clip = SoundLoader::SndForName("  beep.wav ");
  ASSERT_TRUE(clip);
  SoundLoader::Clip cached;
  // The key is the trimmed name without ".wav", so "  beep.wav " and "beep" share one entry.
  EXPECT_TRUE(SoundLoader::instance().m_cacheAc.FTryGetFromCache("beep", cached));
  EXPECT_EQ(cached, clip);
  int lookups = 0;
  // The counting function is installed after the first load, so it would see a search made by the
  // second request, and its null result would replace the clip.
  sources.packClip = [&](const std::string&) -> SoundLoader::Clip {
    ++lookups;
    return nullptr;
  };
  EXPECT_EQ(SoundLoader::SndForName("beep"), clip);
  EXPECT_EQ(lookups, 0);
}

TEST_F(SoundLoaderTest, MissingSoundIsNotCachedAndIsSearchedAgain) {
  std::vector<std::string> paths;
  sources.packClip = [&](const std::string& path) -> SoundLoader::Clip {
    paths.push_back(path);
    return nullptr;
  };
  std::vector<std::string> resources;
  sources.resourceClip = [&](const std::string& name) -> SoundLoader::Clip {
    resources.push_back(name);
    return nullptr;
  };
  EXPECT_FALSE(SoundLoader::SndForName("nope"));
  // The name is already in lower case, so the packs are searched in one pass of five paths.
  EXPECT_EQ(paths, (std::vector<std::string>{"sounds/nope.wav", "sounds/nope.ogg", "music/nope.wav", "music/nope.mp3",
                                             "music/nope.ogg"}));
  EXPECT_EQ(resources, (std::vector<std::string>{"sounds/nope", "music/nope"}));
  EXPECT_FALSE(SoundLoader::SndForName("nope"));
  // Two requests of five paths each: a miss leaves nothing in the cache, so a sound that turns up
  // later can still be found.
  EXPECT_EQ(paths.size(), 10u);
}

TEST_F(SoundLoaderTest, FileThatDoesNotDecodeIsReportedOnceAndStaysSilent) {
  auto clip = SoundLoader::SndForName("cracked");
  // A broken file yields a clip object with no samples, not null. That object is cached, which is
  // why the second request gives the same one and the log keeps a single line.
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->decodeFailed());
  EXPECT_EQ(clip->samples(), 0);
  EXPECT_EQ(SoundLoader::SndForName("cracked"), clip);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("cracked"), std::string::npos);
}

TEST_F(SoundLoaderTest, CheckpointsAgeOutClipsNotUsedSinceTheTwelfth) {
  auto clip = SoundLoader::SndForName("beep");
  auto& cache = SoundLoader::instance().m_cacheAc;
  // Eleven checkpoints leave the unused clip in place and the twelfth drops it.
  for (int i = 0; i < 11; ++i) SoundLoader::Checkpoint();
  EXPECT_EQ(cache.size(), 1u);
  SoundLoader::Checkpoint();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.checkpoint(), 12);
  SoundLoader::SndForName("beep");
  // Flush empties the cache at once but leaves the checkpoint count at 12.
  SoundLoader::Flush();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.checkpoint(), 12);
}

}  // namespace
