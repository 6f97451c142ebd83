// The title on the demo content, headless, through the game's own services and a real (dummy
// driver) window: the five signs hang in the title area and show in the picture, and a pointer
// press on a sign, pushed through the platform's mouse, does what the sign says.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameWindowScene.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/RenderMath.h"
#include "render/signs/SignSwing.h"
#include "ui/loadmenu/LoadMenu.h"

namespace {

class TitleScreenFlow : public gametest::GameWindowScene {
 protected:
  // The centre of a sign's board in window pixels (from the top-left).
  engine::Vec2 WindowPointOf(SignSwing& sign) {
    return gametest::GameWindowScene::WindowPointOf(*sign.GetComponent<Shootable>());
  }
  void Shoot(const std::string& sign, bool fQuick = false) {
    SignSwing* s = Sign(sign);
    ASSERT_NE(s, nullptr) << sign;
    Click(WindowPointOf(*s), fQuick);
  }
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
