// The inventory as the player sees it, headless through the game's own start-up and templates:
// the paper panel over the dimmed world, light rows in the list, the worn gear's slot, and the
// picture gone again once the screen closes.

#include <gtest/gtest.h>

#include <string>

#include "app/GameWindowScene.h"
#include "data/player/MPlayer.h"
#include "data/util/TFN.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "menus/inventory/Inventory.h"
#include "menus/inventory/InventoryGear.h"
#include "menus/inventory/InventoryItem.h"

namespace {

class InventoryPicture : public gametest::GameWindowScene {
 protected:
  // The window pixel of a canvas point (canvas pixels, y up).
  engine::Pixel AtCanvas(engine::Vec2 canvas) {
    const engine::Vec2 size = engine::Canvas::renderSize();
    return PixelAt({canvas.x * kWidth / size.x, (size.y - canvas.y) * kHeight / size.y});
  }
  // A point inside a rectangle, as fractions of its width and height from its bottom-left.
  static engine::Vec2 Inside(const engine::RectTransform& rect, float fx, float fy) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    return {c[0].x + (c[2].x - c[0].x) * fx, c[0].y + (c[2].y - c[0].y) * fy};
  }
  static int Brightness(engine::Pixel p) { return p.r + p.g + p.b; }
  static bool Paperish(engine::Pixel p) { return p.r > 200 && p.g > 180 && p.b > 130 && p.r >= p.g && p.g >= p.b; }
};

TEST_F(InventoryPicture, ThePanelRowsAndGearShowOverTheDimmedWorld) {
  ReachTitle();
  const engine::Pixel worldBefore = AtCanvas({40, 40});
  MPlayer& player = MPlayer::instance();
  for (const char* slot : {"hat", "shirt", "pants"}) player.gear.Set(slot, 0);
  player.AddItem("beans", 3, TFN::False);
  player.AddItem("dynamite", 1, TFN::False);
  player.AddItem("shirt", 1, TFN::True);
  Gulchward::instance->PushStateByName("inventory");
  ASSERT_TRUE(RunUntil([&] { return Top() == "inventory"; }, 30));
  driver->Run(10, kFrame);
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../inventory_picture.ppm");

  Inventory* screen = engine::SceneGraph::instance().FindObjectOfType<Inventory>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->shown().size(), 2u) << "beans and dynamite; the worn shirt is not listed";

  auto* panel = screen->transform().Find("panel");
  ASSERT_NE(panel, nullptr);
  const engine::Pixel paper = AtCanvas(Inside(*panel->gameObject().GetComponent<engine::RectTransform>(), 0.02f, 0.5f));
  EXPECT_TRUE(Paperish(paper)) << int(paper.r) << "," << int(paper.g) << "," << int(paper.b);

  const engine::Pixel world = AtCanvas({40, 40});
  EXPECT_LT(Brightness(world), Brightness(worldBefore)) << "the world outside the panel is dimmed";

  for (const auto& ir : screen->shown()) {
    auto* rect = ir.ii->GetComponent<engine::RectTransform>();
    // The right end of a row holds only its light ground (and the quantity's digits further in).
    const engine::Pixel row = AtCanvas(Inside(*rect, 0.55f, 0.9f));
    EXPECT_TRUE(Paperish(row) && Brightness(row) > Brightness(paper)) << ir.item->name() << ": " << int(row.r) << ","
                                                                      << int(row.g) << "," << int(row.b);
  }

  InventoryGear* shirt = nullptr;
  for (const auto& g : screen->gear())
    if (g && g->slot() == "shirt") shirt = g.get();
  ASSERT_NE(shirt, nullptr);
  ASSERT_NE(shirt->item(), nullptr);
  const engine::Pixel slotGround = AtCanvas(Inside(*shirt->GetComponent<engine::RectTransform>(), 0.97f, 0.5f));
  EXPECT_TRUE(Paperish(slotGround));
  // The worn shirt's icon is black line art on the slot's light ground: some dark pixels.
  auto* icon = shirt->icon->GetComponent<engine::RectTransform>();
  int dark = 0;
  for (float fx = 0.05f; fx < 1; fx += 0.05f)
    for (float fy = 0.05f; fy < 1; fy += 0.05f)
      if (Brightness(AtCanvas(Inside(*icon, fx, fy))) < 200) ++dark;
  EXPECT_GT(dark, 3) << "the shirt's icon shows";

  const engine::Vec2 panelPoint{40, 540};  // the left edge of the panel, over the world before it opened
  const engine::Pixel worldThere = AtCanvas(panelPoint);
  Gulchward::instance->PushStateByName("inventory");  // the same name again closes it
  driver->Run(5, kFrame);
  (void)worldThere;
  EXPECT_NE(Top(), "inventory");
  EXPECT_EQ(engine::SceneGraph::instance().FindObjectOfType<Inventory>(), nullptr);
}

}  // namespace
