// The gameplay tray as the player sees it, headless through the game's own start-up and
// templates: in the town the tray has slid into view with its Meat counter, and it slides out of
// view while a menu pauses the world.

#include <gtest/gtest.h>

#include <string>

#include "app/GameWindowScene.h"
#include "data/player/MPlayer.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/hud/OverlayButtonPanel.h"

namespace {

class HudTrayPicture : public gametest::GameWindowScene {
 protected:
  void ReachTown() { ReachTownByContinue(60); }
  engine::Pixel AtCanvas(engine::Vec2 canvas) {
    const engine::Vec2 size = engine::Canvas::renderSize();
    return PixelAt({canvas.x * kWidth / size.x, (size.y - canvas.y) * kHeight / size.y});
  }
  // The middle of a rectangle where its open, in-view place would be.
  static engine::Vec2 Centre(const engine::RectTransform& rect) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  static bool Paperish(engine::Pixel p) { return p.r > 200 && p.g > 180 && p.b > 130 && p.r >= p.g && p.g >= p.b; }
};

TEST_F(HudTrayPicture, TheTrayShowsInTownAndSlidesAwayUnderAMenu) {
  ASSERT_NO_FATAL_FAILURE(ReachTown());
  OverlayButtonPanel* tray = engine::SceneGraph::instance().FindObjectOfType<OverlayButtonPanel>();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->state(), OverlayButtonPanel::State::Open);
  EXPECT_FLOAT_EQ(tray->uVisible(), 1);
  auto* meat = tray->transform().Find("meat");
  ASSERT_NE(meat, nullptr);
  auto* amount = meat->Find("amount")->gameObject().GetComponent<engine::Text>();
  EXPECT_EQ(amount->text(), ":" + std::to_string(MPlayer::instance().meat()));
  auto* options = tray->transform().Find("options");
  ASSERT_NE(options, nullptr);
  // Probe the paper at the left of the Meat panel and of the options button, clear of icons.
  auto probe = [&](engine::Transform* t) {
    const engine::RectTransform* rect = t->gameObject().GetComponent<engine::RectTransform>();
    engine::Vec3 c[4];
    rect->GetWorldCorners(c);
    return AtCanvas({c[0].x + 3, c[0].y + 3});
  };
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../hud_tray_picture.ppm");
  const engine::Pixel meatPaper = probe(meat);
  const engine::Pixel optionsPaper = probe(options);
  EXPECT_TRUE(Paperish(meatPaper)) << int(meatPaper.r) << "," << int(meatPaper.g) << "," << int(meatPaper.b);
  EXPECT_TRUE(Paperish(optionsPaper)) << int(optionsPaper.r) << "," << int(optionsPaper.g) << "," << int(optionsPaper.b);
  const engine::Vec2 meatPlace = Centre(*meat->gameObject().GetComponent<engine::RectTransform>());

  Gulchward::instance->PushStateByName("inventory");
  ASSERT_TRUE(RunUntil([&] { return Top() == "inventory"; }, 30));
  driver->Run(60, kFrame);
  EXPECT_TRUE(tray->hidden());
  EXPECT_FLOAT_EQ(tray->uVisible(), 0);
  const engine::Vec2 meatHidden = Centre(*meat->gameObject().GetComponent<engine::RectTransform>());
  EXPECT_NEAR(meatHidden.y - meatPlace.y, tray->hideOffset, 1.0f) << "slid up out of view";
}

}  // namespace
