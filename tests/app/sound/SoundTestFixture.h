#pragma once
// A headless frame with the sound player's surroundings under test control: the clocks, the world
// pause, the volume options, the main component's state stack and the clips (constant levels, so
// the mixed level reads the gains).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/sound/FakeSoundSources.h"
#include "app/sound/SoundLoader.h"
#include "app/states/GameState.h"
#include "app/states/GameStateMachine.h"
#include "app/sound/SoundPlayer.h"
#include "data/records/MBucket.h"
#include "data/store/ModelManager.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/ServiceSlot.h"
#include "support/FakeServices.h"

class SoundTest : public ::testing::Test {
 protected:
  static constexpr int RATE = 48000;

  void SetUp() override {
    engine::AudioDevice::StartCapture();
    engine::Random::InitState(7);
    sources.packClip = [this](const std::string& path) -> SoundLoader::Clip {
      packLookups.push_back(path);
      auto it = packClips.find(path);
      return it == packClips.end() ? nullptr : it->second;
    };
    driver = std::make_unique<engine::FrameDriver>();
    ClockState::instance();  // made first, so that it steps before the sound player each frame
    engine::AudioDevice::Attach(driver->engine());
  }

  void TearDown() override {
    engine::AudioDevice::Detach(driver->engine());
    driver.reset();
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
  }

  // A clip of one constant level in the packs under "sounds/<name>.wav".
  void AddClip(const std::string& name, float level, double seconds, const std::string& folder = "sounds",
               const std::string& ext = ".wav") {
    packClips[folder + "/" + name + ext] = engine::AudioClip::FromSamples(
        name, RATE, 1, std::vector<float>(static_cast<size_t>(seconds * RATE), level));
  }

  // Game-data buckets, as a data load leaves them.
  void SetBucket(const std::string& id, std::vector<std::string> lines) {
    auto& store = ModelManager::Instance();
    store.buckets.Set(id, std::make_unique<MBucket>(id, std::move(lines)));
    store.IncrementLoadCount();
  }

  // One frame of dt seconds: the clocks advance (the world's only while it runs), then the engine
  // frame mixes it. The clocks take a longer frame as a nominal one, so a longer step is cut into
  // equal frames of at most 0.05 s.
  void Frame(double dt = 0.02) {
    int n = static_cast<int>(std::ceil(dt / 0.05 - 1e-9));
    for (int i = 0; i < n; ++i) driver->Step(dt / n);
  }
  // Pauses or resumes the World clock.
  void PauseWorld(bool paused) {
    if (paused == worldPaused) return;
    worldPaused = paused;
    if (paused)
      ClockState::PushPause(ClockState::Clock::World);
    else
      ClockState::PopPause(ClockState::Clock::World);
  }
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  // What was mixed since the last call (interleaved stereo); the left level of one frame of it.
  static std::vector<float> Mixed() { return engine::AudioDevice::TakeCaptured(); }
  static float LevelAt(const std::vector<float>& out, size_t frame) { return out.at(2 * frame); }
  static float LastLevel(const std::vector<float>& out) { return out.at(out.size() - 2); }
  static size_t SoundingFrames(const std::vector<float>& out) {
    size_t n = 0;
    for (size_t i = 0; i < out.size() / 2; ++i)
      if (std::fabs(out[2 * i]) > 1e-6f) ++n;
    return n;
  }

  SoundPlayer* player() { return SoundPlayer::instance(); }
  // The mixer the player's sources were made for.
  engine::AudioMixer* Mixer() { return player()->mixer().get(); }

  // A main component whose state stack holds plain states of these names, bottom first; its
  // snapshot fade time is the one used while there is none.
  void PushStates(const std::vector<std::string>& names) {
    if (!Gulchward::instance)
      engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>()->defaultAudioSnapshotFadeTime = 0;
    for (const std::string& name : names)
      Gulchward::instance->state_machine().Push(std::make_shared<GameState>(name, GameStateFlags::None));
  }

  std::unique_ptr<engine::FrameDriver> driver;
  std::map<std::string, SoundLoader::Clip> packClips;
  std::vector<std::string> packLookups;
  std::vector<std::string> rumbles;
  FakeSoundSources sources{&rumbles};
  engine::ServiceScope<SoundSources> sourcesScope{&sources};
  FakeWaaServices waa;  // the area's mixer snapshot: waa.mixerSnapshot
  bool worldPaused = false;
};
