// The first scene on a real (dummy-driver) window: the splash picture is drawn while start-up
// shows it, and start-up still reaches the title with the window open.

#include <gtest/gtest.h>

#include "app/assets/AssetBundleManager.h"
#include "app/Bootstraps.h"
#include "app/Gulchward.h"
#include "app/states/StartupState.h"
#include "data/MPlayer.h"
#include "data/ModelManager.h"
#include "data/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"

TEST(StartupSplash, TheSplashPictureIsDrawnWhileStartupShowsIt) {
  engine::SceneGraph::Reset();
  engine::RenderPipeline::Reset();
  engine::Time::Reset();
  AssetBundleManager::Reset();
  Gulchward::ResetStatics();
  SavedGame::Reset();
  MPlayer::ResetInstance();
  ModelManager::ResetInstance();
  std::string home = ::testing::TempDir() + "gulch_splash";
  engine::UserDataFolder::SetOverride(home);
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});

  engine::Engine engine;
  engine::EngineConfig config;
  config.width = 320;
  config.height = 180;
  ASSERT_TRUE(engine.Init(config));
  ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
  AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
  ASSERT_TRUE(Bootstraps::LoadFirstScene());

  StartupState::State step = StartupState::State::Nil;
  StartupState::s_onStep = [&](StartupState::State s) { step = s; };
  engine::Pixel centre{}, cornerAtFullShow{};
  bool sawFullShow = false;
  engine.AddStageHandler(
      engine::FrameStage::Render,
      [&] {
        if (step != StartupState::State::LoadPermaFlags || sawFullShow) return;
        sawFullShow = true;  // the first frame after the splash is fully shown
        centre = engine::RenderPipeline::renderer()->ReadPixel(160, 170);
        cornerAtFullShow = engine::RenderPipeline::renderer()->ReadPixel(2, 2);
      },
      100);
  engine::FrameDriver driver(engine);
  for (int i = 0; i < 200 && !(Gulchward::instance && Gulchward::instance->state_machine().state()); ++i)
    driver.Step(1.0 / 60);

  EXPECT_TRUE(sawFullShow);
  // The picture's sand-coloured ground (#a8693a) low in the middle, its sky (#f3d9a4) in a corner.
  EXPECT_NEAR(centre.r, 0xa8, 12);
  EXPECT_NEAR(centre.g, 0x69, 12);
  EXPECT_NEAR(cornerAtFullShow.r, 0xf3, 12);
  EXPECT_NEAR(cornerAtFullShow.b, 0xa4, 12);
  ASSERT_NE(Gulchward::instance, nullptr);
  EXPECT_EQ(Gulchward::instance->state_machine().state()->name, "title_waa");

  StartupState::s_onStep = nullptr;
  engine.Shutdown();
  engine::Assets::Shutdown();
  AssetBundleManager::SetPackFolder(std::nullopt);
  AssetBundleManager::Reset();
  Gulchward::ResetStatics();
  engine::RenderPipeline::Reset();
  engine::Log::SetSink(nullptr);
  engine::UserDataFolder::Reset();
}
