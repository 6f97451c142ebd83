#pragma once
// Shared set-up of the tests that play the demo headless through the game's own start-up and
// services in a real (dummy driver) window: frames, the state on top, the area, the picture as
// the player sees it, and pointer clicks pushed through the platform's mouse.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/PictureDump.h"
#include "engine/core/GameObject.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"
#include "render/signs/SignSwing.h"
#include "support/GameBoot.h"
#include "support/GameLookups.h"
#include "world/WaaServices.h"

namespace gametest {

// The game in a window of W x H pixels, started afresh on a data folder of its own for each test.
template <int W, int H>
class GameWindowOf : public ::testing::Test {
 protected:
  static constexpr int kWidth = W, kHeight = H;
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    // Tests may run at once, in this process and in other builds': each has a data folder of its own.
    home = MakeTempFolder("gulch_window_");
    Boot();
  }
  void TearDown() override {
    Halt();
    std::filesystem::remove_all(home);
  }
  // Starts the game on this test's data folder (again, after a Halt: a new process).
  void Boot() {
    const bool started = game.Start(home, kWidth, kHeight);
    if (game.running()) driver = &game.driver();
    ASSERT_TRUE(started) << game.error();
  }
  // The end of the process: what the game does on quit, then everything but the data folder goes.
  void Halt() {
    game.Stop();
    driver = nullptr;
  }

  engine::Engine& engine() { return game.engine(); }
  bool Logged(const std::string& text) const { return game.Logged(text); }
  std::string Top() const { return gametest::TopState(); }
  bool FAreaReady(const std::string& waaid) const { return gametest::FAreaReadyNow(waaid); }
  // Runs frames until the condition holds (at most limit frames); whether it held.
  bool RunUntil(const std::function<bool()>& condition, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      driver->Step(kFrame);
    }
    return condition();
  }
  void ReachTitle(int settleFrames = 30) {
    ASSERT_TRUE(RunUntil([&] { return Top() == "title_waa" && FAreaReady("title_screen"); }));
    driver->Run(settleFrames, kFrame);  // the signs settle
  }
  // From the title, continue a character saved in the town by a click on the "continue" sign.
  void ReachTownByContinue(int settleFrames) {
    ReachTitle();
    ASSERT_TRUE(SavedGame::NewGame("Amy", "Dunn", "Amy Dunn", true, 0, "").has_value());
    ASSERT_TRUE(SavedGame::SaveInternal("cinder_flats").has_value());
    MPlayer::instance().Clear();
    engine::GameObject* sign = engine::GameObject::Find("continue");
    ASSERT_NE(sign, nullptr);
    Shootable* shape = sign->GetComponentInChildren<Shootable>(true);
    ASSERT_NE(shape, nullptr);
    Click(WindowPointOf(*shape));
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && FAreaReady("cinder_flats"); }, 900)) << Top();
    driver->Run(settleFrames, kFrame);
  }

  engine::Camera* WorldCamera() { return RenderServices::Instance().WorldCamera(); }
  // Where a world point shows in the window (pixels from the top-left).
  engine::Vec2 WindowPointOfWorld(engine::Vec3 world) {
    engine::Vec3 screen = WorldCamera()->WorldToScreenPoint(world);
    const float sx = static_cast<float>(kWidth) / static_cast<float>(UpRender::renderWidth());
    const float sy = static_cast<float>(kHeight) / static_cast<float>(UpRender::renderHeight());
    return {screen.x * sx, (static_cast<float>(UpRender::renderHeight()) - screen.y) * sy};
  }
  // Where the centre of a shape shows in the window.
  engine::Vec2 WindowPointOf(const Shootable& shape) {
    const engine::Vec2 mid = (shape.posMin() + shape.posMax()) * 0.5f;
    return WindowPointOfWorld(shape.transform().TransformPoint({mid.x, mid.y, 0}));
  }
  engine::Pixel PixelAt(engine::Vec2 window) {
    return engine::RenderPipeline::renderer()->ReadPixel(static_cast<int>(window.x), static_cast<int>(window.y));
  }
  // Writes the window's picture as a binary PPM, for a person to look at.
  void DumpPicture(const std::string& path) {
    picturedump::DumpPicture(*engine::RenderPipeline::renderer(), kWidth, kHeight, path);
  }
  // A press and release of the left button at a window point, through the platform's mouse: held
  // for a few frames, or (quick) both in one frame, as a fast click reaches the game.
  void Click(engine::Vec2 pos, bool fQuick = false) {
    engine::SdlInputTesting::WarpMouse(engine(), static_cast<int>(pos.x), static_cast<int>(pos.y));
    driver->Step(kFrame);
    engine::SdlInputTesting::PushMouseButton(0, true);
    if (!fQuick) driver->Run(3, kFrame);
    engine::SdlInputTesting::PushMouseButton(0, false);
    driver->Step(kFrame);
  }

  // A title sign of the area by its name ("new_game", "continue", ...), or null.
  SignSwing* Sign(const std::string& name) { return gametest::FindSign(name); }
  // The shooting gallery while character creation shows it, or null.
  CharacterCreatorShootingGallery* ShootingGallery() { return gametest::FindShootingGallery(); }
  // A shown target of the gallery by its id ("female", "play", ...), or null.
  Shootable* GalleryTarget(const std::string& id) { return gametest::FindGalleryTarget(id); }

  GameBoot game;
  engine::FrameDriver* driver = nullptr;
  std::string home;
  const std::vector<std::string>& log = game.log();  // every log line of the test, over restarts
};

// The demo's test window: a quarter of the game's own.
using GameWindowScene = GameWindowOf<640, 360>;

}  // namespace gametest
