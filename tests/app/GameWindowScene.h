#pragma once
// Shared set-up of the tests that play the demo headless through the game's own start-up and
// services in a real (dummy driver) window: frames, the state on top, the area, the picture as
// the player sees it, and pointer clicks pushed through the platform's mouse.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameServices.h"
#include "app/Bootstraps.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/states/GameStateMachine.h"
#include "combat/CombatComponents.h"
#include "data/MPlayer.h"
#include "data/ModelManager.h"
#include "data/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/physics/Physics.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render/RenderComponents.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"
#include "ui/InterfaceComponents.h"
#include "world/DepthSortingComponents.h"
#include "world/WaaServices.h"
#include "world/areas/WaaAreaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"

namespace gametest {

class GameWindowScene : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640, kHeight = 360;

  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::RenderPipeline::Reset();
    engine::Time::Reset();
    AssetBundleManager::Reset();
    Gulchward::ResetStatics();
    SavedGame::Reset();
    MPlayer::ResetInstance();
    ModelManager::ResetInstance();
    // Tests may run at once: each has a data folder of its own.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home = ::testing::TempDir() + "gulch_window_" + info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    engine::UserDataFolder::SetOverride(home);
    engine::Log::SetSink([this](engine::LogLevel, std::string_view t) { log.emplace_back(t); });

    engine::EngineConfig config;
    config.width = kWidth;
    config.height = kHeight;
    ASSERT_TRUE(engine.Init(config));
    ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
    AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimationComponents();
    RegisterDepthSortingComponents();
    RegisterAreaComponents();
    RegisterBodyComponents();
    RegisterPathComponents();
    RegisterInterfaceComponents();
    RegisterRenderComponents();
    RegisterCombatComponents();
    GameServices::Install();
    GameServices::CreateRenderScene();
    ASSERT_TRUE(Bootstraps::LoadFirstScene());
    driver = std::make_unique<engine::FrameDriver>(engine);
  }
  void TearDown() override {
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    driver.reset();
    engine.Shutdown();
    GameServices::Uninstall();
    engine::Assets::Shutdown();
    AssetBundleManager::SetPackFolder(std::nullopt);
    AssetBundleManager::Reset();
    Gulchward::ResetStatics();
    engine::RenderPipeline::Reset();
    engine::Log::SetSink(nullptr);
    engine::UserDataFolder::Reset();
    std::filesystem::remove_all(home);
  }

  bool Logged(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Top() {
    if (!Gulchward::instance) return {};
    GameState* top = Gulchward::instance->state_machine().state();
    return top ? top->name : std::string();
  }
  bool FAreaReady(const std::string& waaid) {
    WaaServices& waa = WaaServices::Instance();
    return waa.FExists() && !waa.FIsLoadingOrGoingToLoad() && waa.Waaid() == waaid &&
           !RenderServices::Instance().FIsFading();
  }
  // Runs frames until the condition holds (at most limit frames); whether it held.
  bool RunUntil(const std::function<bool()>& condition, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      driver->Step(1.0 / 60);
    }
    return condition();
  }
  void ReachTitle() {
    ASSERT_TRUE(RunUntil([&] { return Top() == "title_waa" && FAreaReady("title_screen"); }));
    driver->Run(30, 1.0 / 60);  // the signs settle
  }

  engine::Camera* WorldCamera() { return RenderServices::Instance().WorldCamera(); }
  // Where a world point shows in the window (pixels from the top-left).
  engine::Vec2 WindowPointOfWorld(engine::Vec3 world) {
    engine::Vec3 screen = WorldCamera()->WorldToScreenPoint(world);
    const float sx = static_cast<float>(kWidth) / static_cast<float>(UpRender::renderWidth());
    const float sy = static_cast<float>(kHeight) / static_cast<float>(UpRender::renderHeight());
    return {screen.x * sx, (static_cast<float>(UpRender::renderHeight()) - screen.y) * sy};
  }
  engine::Pixel PixelAt(engine::Vec2 window) {
    return engine::RenderPipeline::renderer()->ReadPixel(static_cast<int>(window.x), static_cast<int>(window.y));
  }
  // Writes the window's picture as a binary PPM, for a person to look at.
  void DumpPicture(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        engine::Pixel p = PixelAt({static_cast<float>(x), static_cast<float>(y)});
        const unsigned char rgb[3] = {p.r, p.g, p.b};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }
  // A press and release of the left button at a window point, through the platform's mouse.
  void Click(engine::Vec2 pos) {
    engine::SdlInputTesting::WarpMouse(engine, static_cast<int>(pos.x), static_cast<int>(pos.y));
    driver->Step(1.0 / 60);
    engine::SdlInputTesting::PushMouseButton(0, true);
    driver->Run(3, 1.0 / 60);
    engine::SdlInputTesting::PushMouseButton(0, false);
    driver->Step(1.0 / 60);
  }

  engine::Engine engine;
  std::unique_ptr<engine::FrameDriver> driver;
  std::string home;
  std::vector<std::string> log;
};

}  // namespace gametest
