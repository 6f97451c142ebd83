// The first scene on a real (dummy-driver) window: the splash picture is drawn while start-up
// shows it, the steps between its fades keep its picture without drawing it again, and start-up
// still reaches the title with the window open.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "TempFolder.h"
#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "app/states/StartupState.h"
#include "engine/Engine.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "support/GameBoot.h"

TEST(StartupSplash, TheSplashPictureIsDrawnWhileStartupShowsIt) {
  const std::string home = MakeTempFolder("gulch_splash_");
  gametest::GameBoot game;
  ASSERT_TRUE(game.Start(home, 320, 180)) << game.error();
  engine::Engine& engine = game.engine();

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
  for (int i = 0; i < 200 && !(Gulchward::instance && Gulchward::instance->state_machine().state()); ++i)
    game.driver().Step(1.0 / 60);

  EXPECT_TRUE(sawFullShow);
  // The picture's sand-coloured ground (#a8693a) low in the middle, its sky (#f3d9a4) in a corner.
  EXPECT_NEAR(centre.r, 0xa8, 12);
  EXPECT_NEAR(centre.g, 0x69, 12);
  EXPECT_NEAR(cornerAtFullShow.r, 0xf3, 12);
  EXPECT_NEAR(cornerAtFullShow.b, 0xa4, 12);
  ASSERT_NE(Gulchward::instance, nullptr);
  EXPECT_EQ(Gulchward::instance->state_machine().state()->name, "title_waa");

  StartupState::s_onStep = nullptr;
  game.Stop();
  std::filesystem::remove_all(home);
}

// Between the splash's fades the screen shows the splash alone, fully shown: the frames that
// enter the steps after the first leave the window's picture as it is instead of drawing it again
// (a step that waits draws its further frames); the fades' frames all draw, and the title comes up.
TEST(StartupSplash, TheStepsBetweenTheFadesKeepTheSplashPictureWithoutDrawingItAgain) {
  using S = StartupState::State;
  const std::string home = MakeTempFolder("gulch_splash_");
  gametest::GameBoot game;
  ASSERT_TRUE(game.Start(home, 320, 180)) << game.error();
  engine::Engine& engine = game.engine();

  S step = S::Nil;
  StartupState::s_onStep = [&](S s) { step = s; };
  std::map<S, int> frames, drawn;
  engine.AddStageHandler(engine::FrameStage::Render, [&] { ++drawn[step]; }, 100);
  engine::Pixel afterSteps{};
  for (int i = 0; i < 200 && !(Gulchward::instance && Gulchward::instance->state_machine().state()); ++i) {
    game.driver().Step(1.0 / 60);
    ++frames[step];
    if (step == S::CreateWaa) afterSteps = engine::RenderPipeline::renderer()->ReadPixel(160, 170);
  }
  ASSERT_NE(Gulchward::instance, nullptr);
  EXPECT_EQ(Gulchward::instance->state_machine().state()->name, "title_waa");

  for (S s : {S::ShowSplash, S::LoadPermaFlags, S::HideSplash}) {
    SCOPED_TRACE(StartupState::StrState(s));
    EXPECT_GT(frames[s], 0);
    EXPECT_EQ(drawn[s], frames[s]) << "drawn in every frame";
  }
  EXPECT_GT(frames[S::ShowSplash], 1) << "the fade in takes frames";
  for (S s : {S::ProcessArguments, S::StartPlatformStuff, S::Beat, S::LoadAssetBundles, S::LoadMainScene, S::LoadData,
              S::ChooseKeymapping, S::AcquireFocus, S::WaitForPlatformStuff, S::CreateWaa}) {
    SCOPED_TRACE(StartupState::StrState(s));
    EXPECT_GT(frames[s], 0);
    EXPECT_EQ(drawn[s], frames[s] - 1) << "only the frames a step waits in draw";
  }
  // The splash's ground (#a8693a) is still what the window shows.
  EXPECT_NEAR(afterSteps.r, 0xa8, 12);
  EXPECT_NEAR(afterSteps.g, 0x69, 12);

  StartupState::s_onStep = nullptr;
  game.Stop();
  std::filesystem::remove_all(home);
}
