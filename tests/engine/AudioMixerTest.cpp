// The mixer, read back without a device: what a frame of playback mixes for sources with volume,
// pitch, loop, pause, groups, snapshots, distance, and the listener's pause.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/Log.h"

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioListener;
using engine::AudioMixer;
using engine::AudioSource;
using engine::Log;
using engine::LogLevel;

// The rate the captured output is expected to have. Frame counts in these tests follow from it:
// 0.1 s is 4800 frames.
constexpr int RATE = 48000;

// A clip holding one constant level, so that the mixed level reads the gain directly.
std::shared_ptr<AudioClip> Level(float level, int frames, int frequency = RATE) {
  return AudioClip::FromSamples("level", frequency, 1, std::vector<float>(static_cast<size_t>(frames), level));
}

// A mono tone peaking at 0.5. It serves the pitch tests, which count how often the output changes
// sign.
std::shared_ptr<AudioClip> Sine(double hz, double seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * RATE));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / RATE));
  return AudioClip::FromSamples("sine", RATE, 1, std::move(s));
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::StartCapture();
  }

  // Steps playback by seconds and gives what was mixed (interleaved stereo).
  static std::vector<float> Run(double seconds) {
    // The block is taken right after each step, so tests can index it from frame 0 as the newest
    // sound.
    AudioDevice::Step(seconds);
    return AudioDevice::TakeCaptured();
  }
  // Left level at a frame of a stereo block.
  static float L(const std::vector<float>& out, size_t frame) { return out.at(2 * frame); }
  // at() throws on a frame past the end of the block, so a short block fails the test instead of
  // reading stray memory.
  static float R(const std::vector<float>& out, size_t frame) { return out.at(2 * frame + 1); }
  // Frames until the left channel falls silent.
  static size_t SoundingFrames(const std::vector<float>& out) {
    // Counts from the start and stops at the first quiet frame, so sound after a gap is not
    // counted. A block that never falls silent gives its full frame count. It suits constant-level
    // clips; a sine passes through zero and would end the count early.
    size_t n = 0;
    while (n < out.size() / 2 && std::fabs(L(out, n)) > 1e-6f) ++n;
    return n;
  }
};

// A source setting and its expected result. level is a factor on the clip's own 0.8, so a level of
// 0.5 means 0.4 in the output.
struct OneShotCase {
  float volume;
  float pitch;
  int clipRate;
  float level;         // mixed level
  size_t soundFrames;  // output frames until the clip ends
};

class AudioOneShot : public AudioMixerTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(AudioOneShot, PlaysAtItsVolumeAndPitch) {
  const OneShotCase& c = GetParam();
  AudioSource source;
  source.setClip(Level(0.8f, 4800, c.clipRate));
  source.volume = c.volume;
  source.pitch = c.pitch;
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  // 12000 frames, longer than the longest case of 9600, so every clip reaches its end inside the
  // block.
  auto out = Run(0.25);
  ASSERT_EQ(out.size(), 0.25 * RATE * 2);
  EXPECT_NEAR(L(out, 10), 0.8f * c.level, 1e-5);
  EXPECT_NEAR(R(out, 10), 0.8f * c.level, 1e-5);
  // One frame of slack allows for rounding at the end of a resampled clip.
  EXPECT_NEAR(static_cast<double>(SoundingFrames(out)), static_cast<double>(c.soundFrames), 1.0);
  EXPECT_FALSE(source.isPlaying());  // a one-shot stops at its end
}

// Each clip has 4800 frames, and its sounding time is 4800 / pitch, scaled by the output rate over
// the clip rate. Pitch 1.5 gives 3200, and a clip at half the output rate gives 9600. In the last
// case volume 2 must act as 1.
INSTANTIATE_TEST_SUITE_P(VolumeAndPitch, AudioOneShot,
                         ::testing::Values(OneShotCase{1.0f, 1.0f, RATE, 1.0f, 4800},
                                           OneShotCase{0.5f, 1.0f, RATE, 0.5f, 4800},
                                           OneShotCase{0.25f, 2.0f, RATE, 0.25f, 2400},
                                           OneShotCase{1.0f, 0.5f, RATE, 1.0f, 9600},
                                           OneShotCase{1.0f, 1.0f, RATE / 2, 1.0f, 9600},  // resampled
                                           OneShotCase{2.0f, 1.5f, RATE, 1.0f, 3200}));    // volume clamped

TEST_F(AudioMixerTest, PitchRaisesTheToneByResampling) {
  AudioSource source;
  source.setClip(Sine(1000, 1.0));
  source.pitch = 1.5f;
  source.Play();
  auto out = Run(0.1);
  int crossings = 0;
  for (size_t i = 1; i < out.size() / 2; ++i)
    if ((L(out, i - 1) < 0) != (L(out, i) < 0)) ++crossings;
  // A tone crosses zero twice a cycle, so 1500 Hz over 0.1 s gives about 300 crossings. One
  // crossing more or less shifts the result by 5 Hz, and the tolerance allows four.
  EXPECT_NEAR(crossings / 2.0 / 0.1, 1500.0, 20.0);
}

TEST_F(AudioMixerTest, LoopingSourceWrapsAndStoppedSourceIsSilent) {
  AudioSource source;
  source.setClip(Level(0.5f, 1000));
  source.loop = true;
  source.Play();
  auto out = Run(0.1);
  // The block spans 4.8 rounds of the 1000-frame clip. A gap at any wrap would end the count
  // early.
  EXPECT_EQ(SoundingFrames(out), 4800u);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  out = Run(0.05);
  EXPECT_EQ(SoundingFrames(out), 0u);
}

TEST_F(AudioMixerTest, PauseHoldsThePlaceAndUnpauseGoesOn) {
  AudioSource source;
  source.setClip(Level(0.5f, 4800));
  source.Play();
  Run(0.05);
  EXPECT_NEAR(source.time(), 0.05f, 1e-4);
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  auto out = Run(0.05);
  // The block is silent, and the place in the clip must not move while it is mixed.
  EXPECT_EQ(SoundingFrames(out), 0u);
  source.UnPause();
  out = Run(0.1);
  // 2400 of the 4800 frames were played before the pause. Starting again from the beginning would
  // give 4800 here, and running on during the pause would give 0.
  EXPECT_EQ(SoundingFrames(out), 2400u);  // the second half of the clip
}

TEST_F(AudioMixerTest, ListenerPauseHoldsAllButSourcesThatIgnoreIt) {
  AudioSource world, ui;
  world.setClip(Level(0.25f, 48000));
  ui.setClip(Level(0.5f, 48000));
  ui.ignoreListenerPause = true;
  world.Play();
  ui.Play();
  // This flag is static and acts on all sources at once, so the test has to clear it again below.
  AudioListener::pause = true;
  // Play was called, yet a source held by the listener's pause reports that it is not playing.
  EXPECT_FALSE(world.isPlaying());
  EXPECT_TRUE(ui.isPlaying());
  auto out = Run(0.1);
  EXPECT_NEAR(L(out, 100), 0.5f, 1e-5);
  AudioListener::pause = false;
  out = Run(0.1);
  // Both sources are heard now, and their levels add: 0.25 + 0.5.
  EXPECT_NEAR(L(out, 100), 0.75f, 1e-5);
  // Two runs of 0.1 s have passed, but only the second moved this source.
  EXPECT_NEAR(world.time(), 0.1f, 1e-3);  // held while paused
}

TEST_F(AudioMixerTest, GroupLevelsScaleTheirOwnGroupOnly) {
  auto mixer = AudioMixer::CreateDefault();
  auto sfx = mixer->FindMatchingGroups("SFX").at(0);
  auto music = mixer->FindMatchingGroups("Music").at(0);
  AudioSource a, b;
  a.setClip(Level(0.4f, 48000));
  b.setClip(Level(0.4f, 48000));
  a.outputAudioMixerGroup = sfx;
  b.outputAudioMixerGroup = music;
  a.Play();
  Run(0.02);
  // Levels are in decibels: 10^(-6.0206 / 20) is 0.5, which turns the source's 0.4 into 0.2.
  ASSERT_TRUE(mixer->SetFloat("SFX_level", -6.0206f));
  ASSERT_TRUE(mixer->SetFloat("music_level", -85));
  b.Play();
  auto out = Run(0.1);
  // Frame 2000 is about 42 ms into the block, which leaves time for a short gain ramp after the
  // change. At -85 dB the music would add only about 0.00002, well below the tolerance.
  EXPECT_NEAR(L(out, 2000), 0.2f, 1e-4);  // half of the SFX source, nothing of the music
  float value = 0;
  EXPECT_TRUE(mixer->GetFloat("music_level", value));
  EXPECT_EQ(value, -85);
  // The default mixer has no parameter of this name, so both setting and getting it report
  // failure.
  EXPECT_FALSE(mixer->SetFloat("master_level", 0));
  EXPECT_FALSE(mixer->GetFloat("master_level", value));
}

TEST_F(AudioMixerTest, SnapshotTransitionMovesGroupVolumesOverItsTime) {
  // The quiet snapshot names only SFX, and SFX_level is a parameter tied to that group.
  auto mixer = AudioMixer::FromJson("test", R"({
    "groups": {"SFX": {}, "Music": {}},
    "parameters": {"SFX_level": {"group": "SFX"}},
    "snapshots": {"default": {"SFX": 0, "Music": 0}, "quiet": {"SFX": -20}}})");
  ASSERT_TRUE(mixer);
  auto sfx = mixer->FindMatchingGroups("SFX").at(0);
  AudioSource a;
  a.setClip(Level(1.0f, 480000));
  a.loop = true;
  a.outputAudioMixerGroup = sfx;
  a.Play();
  Run(0.01);
  mixer->FindSnapshot("quiet")->TransitionTo(1.0f);
  EXPECT_TRUE(mixer->isTransitioning());
  Run(0.5);
  // The volume moves evenly in decibels: halfway from 0 to -20 it is -10.
  EXPECT_NEAR(sfx->volume(), -10.0f, 1e-3);
  auto out = Run(0.01);
  // Frame 470 lies near the end of this 480-frame block, about 0.51 s into the transition, where
  // the volume is -10.2 dB.
  EXPECT_NEAR(L(out, 470), std::pow(10.0f, -10.2f / 20), 0.01);
  // Asking again for the snapshot being reached does not restart the transition.
  mixer->FindSnapshot("quiet")->TransitionTo(1.0f);
  // 0.5 + 0.01 + 0.49 completes the original second. Had the second request restarted the
  // transition, it would still be running here.
  Run(0.49);
  EXPECT_FALSE(mixer->isTransitioning());
  EXPECT_NEAR(sfx->volume(), -20.0f, 1e-3);
  // The level parameter adds to the snapshot's volume.
  mixer->SetFloat("SFX_level", -6);
  EXPECT_NEAR(sfx->volume(), -26.0f, 1e-3);
  out = Run(0.05);
  EXPECT_NEAR(L(out, 2000), std::pow(10.0f, -26.0f / 20), 1e-3);
  // Back to default at once.
  mixer->FindSnapshot("default")->TransitionTo(0);
  // A time of 0 takes effect without stepping playback. The snapshot gives 0 dB, and the
  // parameter's -6 is still added, so it outlives the change of snapshot.
  EXPECT_NEAR(sfx->volume(), -6.0f, 1e-3);
}

TEST_F(AudioMixerTest, MixerDescriptionsThatAreNotValidAreRefused) {
  // In turn: empty text, a top level that is not an object, no groups at all, a parameter for an
  // unknown group, an unknown kind, three kinds that are not strings, and a snapshot volume that
  // is not a number.
  for (const char* text : {"", "[]", R"({"groups": {}})",
                           R"({"groups": {"SFX": {}}, "parameters": {"x": {"group": "Music"}}})",
                           R"({"groups": {"SFX": {}}, "parameters": {"x": {"group": "SFX", "kind": "echo"}}})",
                           R"({"groups": {"SFX": {}}, "parameters": {"x": {"group": "SFX", "kind": 5}}})",
                           R"({"groups": {"SFX": {}}, "parameters": {"x": {"group": "SFX", "kind": null}}})",
                           R"({"groups": {"SFX": {}}, "parameters": {"x": {"group": "SFX", "kind": ["pitch"]}}})",
                           R"({"groups": {"SFX": {}}, "snapshots": {"a": {"SFX": "loud"}}})"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> lines;
    // Takes lines of every level, so an extra warning would also break the count of one.
    Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(AudioMixer::FromJson("bad", text));
    Log::SetSink(previous);
    ASSERT_EQ(lines.size(), 1u) << "one line says why";
    // Where the kind is at fault, the line must also name the parameter, so that it can be found
    // in a long description.
    if (std::string_view(text).find("\"kind\"") != std::string_view::npos) {
      EXPECT_NE(lines[0].find("parameter [x]"), std::string::npos) << lines[0];
    }
  }
}

TEST_F(AudioMixerTest, PitchShiftLowersTheGroupsToneWithoutSlowingIt) {
  auto mixer = AudioMixer::CreateDefault();
  AudioSource a;
  a.setClip(Sine(1000, 1.0));
  a.outputAudioMixerGroup = mixer->FindMatchingGroups("SFX").at(0);
  // A factor on the group's pitch: 0.5 should turn the 1000 Hz tone into 500 Hz.
  ASSERT_TRUE(mixer->SetFloat("pitch_shift", 0.5f));
  a.Play();
  auto out = Run(0.5);
  // Count crossings after the delay line has filled.
  int crossings = 0;
  // Skips the first 0.1 s and counts over the remaining 0.4 s, where 500 Hz gives about 400
  // crossings.
  for (size_t i = 4801; i < 24000; ++i)
    if ((L(out, i - 1) < 0) != (L(out, i) < 0)) ++crossings;
  double hz = crossings / 2.0 / ((24000 - 4800) / double(RATE));
  EXPECT_NEAR(hz, 500.0, 40.0);
  // Setting the source's own pitch to 0.5 would have advanced the clip by only 0.25 s.
  EXPECT_NEAR(a.time(), 0.5f, 1e-3);  // the clip still plays at its own speed
}

TEST_F(AudioMixerTest, DistanceFadesAndPansPositionalSources) {
  AudioSource s;
  s.setClip(Level(1.0f, 48000));
  s.loop = true;
  s.spatialBlend = 1;
  s.minDistance = 100;
  s.maxDistance = 300;
  s.Play();
  struct Case {
    float x;
    float left, right;
  };
  // At 200, halfway between the two distances, the fade is (300 - 200) / (300 - 100) = 0.5. The
  // ear on the source's side gets all of that and the other 0.4 of it, which is 0.2. Within
  // minDistance the level is full, and from maxDistance on it is silent.
  for (Case c : {Case{0, 1, 1}, Case{-200, 0.5f, 0.2f}, Case{200, 0.2f, 0.5f}, Case{300, 0, 0}, Case{1000, 0, 0}}) {
    SCOPED_TRACE(c.x);
    s.position = {c.x, 0, 0};
    // This block is thrown away, so that a gain still moving from the previous position does not
    // reach the measured one.
    Run(0.02);
    auto out = Run(0.02);
    EXPECT_NEAR(L(out, 500), c.left, 1e-4);
    EXPECT_NEAR(R(out, 500), c.right, 1e-4);
  }
  // The listener moves with the player.
  AudioListener::position = {1000, 0, 0};
  s.position = {1000, 0, 0};
  Run(0.02);
  auto out = Run(0.02);
  // Source and listener share a place, so the sound is full and centred although both are far from
  // the origin.
  EXPECT_NEAR(L(out, 500), 1.0f, 1e-4);

  // A hearing distance of 0 caps the full-volume distance: silent a step away, no division by zero.
  s.maxDistance = 0;
  // The source is 50 away, which is inside the minDistance of 100 set earlier. It is silent only
  // because that distance is capped by the new maximum of 0.
  s.position = {1050, 0, 0};
  Run(0.02);
  out = Run(0.02);
  EXPECT_EQ(L(out, 500), 0.0f);
  EXPECT_EQ(R(out, 500), 0.0f);
}

TEST_F(AudioMixerTest, SilentClipOfAFailedDecodeEndsAtOnce) {
  AudioSource s;
  // Three bytes are no sound file, so this is the clip without frames that a failed decode
  // returns.
  s.setClip(AudioClip::Decode("bad", std::vector<uint8_t>{1, 2, 3}));
  s.Play();
  auto out = Run(0.05);
  EXPECT_EQ(SoundingFrames(out), 0u);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioMixerTest, OpensTheDummyDeviceAndMixesThere) {
  // Has to come before Open, because SDL reads this variable when its audio starts up.
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
  ASSERT_TRUE(AudioDevice::Open());
  EXPECT_TRUE(AudioDevice::isOpen());
  EXPECT_GT(AudioDevice::frequency(), 0);
  AudioSource s;
  s.setClip(Level(0.5f, 480));
  s.Play();
  AudioDevice::Step(0.1);
  // With a device open, Step leaves nothing to take, unlike in the capture mode the other tests
  // use.
  EXPECT_TRUE(AudioDevice::TakeCaptured().empty());  // the device mixes, not the step
  // Room for 256 stereo frames; Render is given the frame count, not the number of floats.
  std::vector<float> block(256 * 2);
  AudioDevice::Render(block.data(), 256);  // pulling by hand still works while it is open
  AudioDevice::Close();
  EXPECT_FALSE(AudioDevice::isOpen());
}

}  // namespace
