// The title on the demo content, headless, through the game's own services and a real (dummy
// driver) window: the five signs hang in the title area and show in the picture, and a pointer
// press on a sign, pushed through the platform's mouse, does what the sign says.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "GameServices.h"
#include "app/Bootstraps.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/states/GameStateMachine.h"
#include "combat/CombatComponents.h"
#include "combat/shooting/Shootable.h"
#include "data/MPlayer.h"
#include "data/ModelManager.h"
#include "data/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/physics/Physics.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render/RenderComponents.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"
#include "render/signs/SignSwing.h"
#include "ui/InterfaceComponents.h"
#include "ui/loadmenu/LoadMenu.h"
#include "world/DepthSortingComponents.h"
#include "world/WaaServices.h"
#include "world/areas/WaaAreaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;

class TitleScreenFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::RenderPipeline::Reset();
    engine::Time::Reset();
    AssetBundleManager::Reset();
    Gulchward::ResetStatics();
    SavedGame::Reset();
    MPlayer::ResetInstance();
    ModelManager::ResetInstance();
    // Tests of this suite, and other builds' runs of it, may run at once: each has a data folder of its own.
    home = MakeTempFolder("gulch_title_flow_");
    engine::UserDataFolder::SetOverride(home);
    engine::Log::SetSink([this](engine::LogLevel, std::string_view t) { log.emplace_back(t); });

    engine::EngineConfig config;
    config.width = kWidth;
    config.height = kHeight;
    ASSERT_TRUE(engine.Init(config));
    ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
    AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
    GameServices::RegisterComponents();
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

  SignSwing* Sign(const std::string& name) {
    engine::GameObject* area = WaaServices::Instance().AreaObject();
    if (!area) return nullptr;
    for (SignSwing* sign : area->GetComponentsInChildren<SignSwing>(false))
      if (sign->uiName == name) return sign;
    return nullptr;
  }
  // The centre of a sign's board in window pixels (from the top-left).
  engine::Vec2 WindowPointOf(SignSwing& sign) {
    auto* shape = sign.GetComponent<Shootable>();
    engine::Vec2 c = (shape->posMin() + shape->posMax()) * 0.5f;
    engine::Vec3 world = sign.transform().TransformPoint({c.x, c.y, 0});
    engine::Vec3 screen = RenderServices::Instance().WorldCamera()->WorldToScreenPoint(world);
    const float sx = static_cast<float>(kWidth) / static_cast<float>(UpRender::renderWidth());
    const float sy = static_cast<float>(kHeight) / static_cast<float>(UpRender::renderHeight());
    return {screen.x * sx, (static_cast<float>(UpRender::renderHeight()) - screen.y) * sy};
  }
  // A press and release of the left button at a window point, through the platform's mouse: held
  // for a few frames, or (quick) both in one frame, as a fast click reaches the game.
  void Click(engine::Vec2 pos, bool fQuick = false) {
    engine::SdlInputTesting::WarpMouse(engine, static_cast<int>(pos.x), static_cast<int>(pos.y));
    driver->Step(1.0 / 60);
    engine::SdlInputTesting::PushMouseButton(0, true);
    if (!fQuick) driver->Run(3, 1.0 / 60);
    engine::SdlInputTesting::PushMouseButton(0, false);
    driver->Step(1.0 / 60);
  }
  void Shoot(const std::string& sign, bool fQuick = false) {
    SignSwing* s = Sign(sign);
    ASSERT_NE(s, nullptr) << sign;
    Click(WindowPointOf(*s), fQuick);
  }

  engine::Engine engine;
  std::unique_ptr<engine::FrameDriver> driver;
  std::string home;
  std::vector<std::string> log;
};

TEST_F(TitleScreenFlow, TheTitleAreaHangsItsFiveSignsInThePicture) {
  ReachTitle();
  const std::vector<std::string> names{"new_game", "continue", "load", "options", "quit"};
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  ASSERT_NE(renderer, nullptr);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SignSwing* sign = Sign(name);
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->verlet(), nullptr) << "the sign hangs from its own solver";
    engine::Vec2 p = WindowPointOf(*sign);
    ASSERT_GT(p.x, 0);
    ASSERT_LT(p.x, kWidth);
    ASSERT_GT(p.y, 0);
    ASSERT_LT(p.y, kHeight);
    // The board's wood colour (#d9a066) a little in from its left edge, above the lettering.
    engine::Vec3 world = sign->transform().TransformPoint({-30, -12, 0});
    engine::Vec3 screen = RenderServices::Instance().WorldCamera()->WorldToScreenPoint(world);
    int x = static_cast<int>(screen.x * kWidth / UpRender::renderWidth());
    int y = static_cast<int>((UpRender::renderHeight() - screen.y) * kHeight / UpRender::renderHeight());
    engine::Pixel px = renderer->ReadPixel(x, y);
    EXPECT_NEAR(px.r, 0xd9, 16) << x << "," << y;
    EXPECT_NEAR(px.g, 0xa0, 16);
    EXPECT_NEAR(px.b, 0x66, 16);
  }
  // Between two signs, at board height, the sky shows (not the wood).
  engine::Vec2 a = WindowPointOf(*Sign("new_game")), b = WindowPointOf(*Sign("continue"));
  engine::Pixel between = renderer->ReadPixel(static_cast<int>((a.x + b.x) / 2), static_cast<int>(a.y));
  EXPECT_GT(std::abs(between.b - 0x66), 40);
}

TEST_F(TitleScreenFlow, ShootingOptionsOpensTheOptions) {
  ReachTitle();
  Shoot("options", true);
  EXPECT_TRUE(RunUntil([&] { return Top() == "options"; }, 120)) << "a quick click shoots too";
}

TEST_F(TitleScreenFlow, ShootingNewGameGoesOnToCharacterCreation) {
  ReachTitle();
  Shoot("new_game");
  EXPECT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Top();
  EXPECT_FALSE(Logged("CreateCharacterStateWaa: no character creator")) << "the title area holds the gallery";
}

TEST_F(TitleScreenFlow, WithASaveContinueLoadsItIntoTheTown) {
  ReachTitle();
  // A character who was last in the town.
  ASSERT_TRUE(SavedGame::NewGame("Amy", "Dunn", "Amy Dunn", true, 0, "").has_value());
  ASSERT_TRUE(SavedGame::SaveInternal("cinder_flats").has_value());
  MPlayer::instance().Clear();
  Shoot("continue");
  EXPECT_TRUE(RunUntil([&] { return Top() == "gameplay" && FAreaReady("cinder_flats"); }, 900)) << Top();

}

}  // namespace

namespace {

TEST_F(TitleScreenFlow, ShootingLoadOpensTheSavedGameMenuWithItsSlots) {
  ReachTitle();
  ASSERT_TRUE(SavedGame::NewGame("Amy", "Dunn", "Amy Dunn", true, 0, "").has_value());
  ASSERT_TRUE(SavedGame::NewGame("Bo", "Dunn", "Bo Dunn", false, 0, "").has_value());
  Shoot("load");
  ASSERT_TRUE(RunUntil([&] { return Top() == "load"; }, 120));
  driver->Run(2, 1.0 / 60);
  LoadMenu* menu = nullptr;
  for (engine::GameObject* go : engine::SceneGraph::instance().roots())
    if (auto* m = go->GetComponentInChildren<LoadMenu>()) menu = m;
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items().size(), 2u);
  EXPECT_EQ(menu->items()[0]->gameObject().name(), "Amy Dunn");
  EXPECT_EQ(menu->items()[0]->text(), "<b>Amy Dunn</b>") << "the demo's slot script";
  EXPECT_EQ(menu->itemSelected(), menu->items()[1].get()) << "the last saved game is chosen";
  menu->Close();
  EXPECT_TRUE(RunUntil([&] { return Top() == "title_waa"; }, 10));
}

}  // namespace
