// The controller inventory as the player sees it, headless through the game's own start-up,
// templates and data: the paper panel over the dimmed world, the chosen tab and the focused row
// in the highlight colour, other rows and tabs on light paper, an empty tab greyed, the chosen
// sort toggle lit, the player's portrait, and the focus panel's button in ink.

#include <gtest/gtest.h>

#include <string>

#include "app/Gulchward.h"
#include "data/player/MPlayer.h"
#include "data/util/TFN.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "menus/MenuPicture.h"
#include "menus/inventory/InventoryButtons.h"
#include "menus/inventory/InventoryItem.h"
#include "menus/inventory/InventorySwitch.h"

namespace {

class InventorySwitchPicture : public menutest::MenuPicture {};

TEST_F(InventorySwitchPicture, TheChosenTabAndFocusedRowAreLitOverTheDimmedWorld) {
  ReachTitle();
  const engine::Pixel worldBefore = AtCanvas({20, 20});
  MPlayer& player = MPlayer::instance();
  for (const char* slot : {"hat", "shirt", "pants"}) player.gear.Set(slot, 0);
  player.SetInt("gender", 2);  // a cowgirl, for the portrait
  player.AddItem("beans", 3, TFN::False);
  player.AddItem("hat", 1, TFN::False);
  player.AddItem("dynamite", 1, TFN::False);
  Gulchward::lastMenuKeyWasFromGamepad = true;
  Gulchward::instance->PushStateByName("inventory");
  ASSERT_TRUE(RunUntil([&] { return Top() == "inventory"; }, 30));
  driver->Run(10, kFrame);
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../inventory_switch_picture.ppm");

  auto* screen = engine::SceneGraph::instance().FindObjectOfType<InventorySwitch>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->fullyLoaded());
  ASSERT_EQ(screen->shown().size(), 3u);

  auto* panel = screen->transform().Find("panel");
  ASSERT_NE(panel, nullptr);
  const engine::Pixel paper = AtCanvas(Inside(*panel->gameObject().GetComponent<engine::RectTransform>(), 0.5f, 0.99f));
  EXPECT_TRUE(Paperish(paper)) << Rgb(paper);
  EXPECT_LT(Brightness(AtCanvas({20, 20})), Brightness(worldBefore)) << "the world outside the panel is dimmed";

  // Tabs: Newest Stuff is chosen; Hats has a row; the demo has no shirt, so Shirts is greyed.
  InventoryFilterButtonSwitch* chosen = screen->Tab("any,any");
  InventoryFilterButtonSwitch* hats = screen->Tab("gear,hat");
  InventoryFilterButtonSwitch* shirts = screen->Tab("gear,shirt");
  ASSERT_TRUE(chosen && hats && shirts);
  EXPECT_TRUE(Amber(AtCanvas(Inside(*chosen, 0.97f, 0.5f)))) << "the chosen tab: " << Rgb(AtCanvas(Inside(*chosen, 0.97f, 0.5f)));
  const engine::Pixel hatTab = AtCanvas(Inside(*hats, 0.97f, 0.5f));
  const engine::Pixel shirtTab = AtCanvas(Inside(*shirts, 0.97f, 0.5f));
  EXPECT_TRUE(Paperish(hatTab)) << "a tab with rows: " << Rgb(hatTab);
  EXPECT_LT(Brightness(shirtTab), Brightness(hatTab) - 60) << "an empty tab is greyed: " << Rgb(shirtTab);

  // Rows: the newest (the dynamite) is focused and lit; the others are light paper.
  InventoryItem* focused = InventoryItem::selected();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->invid, screen->shown().front().item->invid());
  EXPECT_TRUE(Amber(AtCanvas(Inside(*focused, 0.6f, 0.5f)))) << "the focused row: " << Rgb(AtCanvas(Inside(*focused, 0.6f, 0.5f)));
  for (const auto& ir : screen->shown()) {
    if (ir.ii.get() == focused) continue;
    const engine::Pixel ground = AtCanvas(Inside(*ir.ii, 0.6f, 0.8f));
    EXPECT_TRUE(Paperish(ground)) << ir.item->name() << ": " << Rgb(ground);
  }

  // The portrait: the cowgirl's head in its frame, line art on light ground.
  auto* portrait = panel->Find("portrait");
  ASSERT_NE(portrait, nullptr);
  auto* head = portrait->Find("cowgirl");
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->gameObject().activeInHierarchy()) << "the player's own head shows";
  EXPECT_FALSE(portrait->Find("cowboy")->gameObject().activeInHierarchy());
  int dark = 0;
  auto* headRect = head->gameObject().GetComponent<engine::RectTransform>();
  for (float fx = 0.05f; fx < 1; fx += 0.05f)
    for (float fy = 0.05f; fy < 1; fy += 0.05f)
      if (Brightness(AtCanvas(Inside(*headRect, fx, fy))) < 200) ++dark;
  EXPECT_GT(dark, 5) << "the head's line art shows";

  // The sort toggles: Newest is on (amber), A to Z is not.
  auto* sort = panel->Find("list_area/sort");
  ASSERT_NE(sort, nullptr);
  auto* atoz = sort->Find("AtoZ");
  auto* fresh = sort->Find("New");
  ASSERT_TRUE(atoz && fresh);
  EXPECT_TRUE(Amber(AtCanvas(Inside(*fresh->gameObject().GetComponent<engine::RectTransform>(), 0.05f, 0.5f))));
  EXPECT_TRUE(Paperish(AtCanvas(Inside(*atoz->gameObject().GetComponent<engine::RectTransform>(), 0.05f, 0.5f))));

  // The focus panel's one button (the dynamite has no use script and is no gear: none); focus
  // the hat's row and its "Put on" button shows in ink.
  EXPECT_EQ(screen->focusedItemParent->gameObject().GetComponentInChildren<InventoryEquipUnequipButton>(), nullptr);
  for (const auto& ir : screen->shown())
    if (ir.item->GetStr("slot") == "hat") ir.ii->HandleClick();
  driver->Run(3, kFrame);
  auto* button = screen->focusedItemParent->gameObject().GetComponentInChildren<InventoryEquipUnequipButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Ink(AtCanvas(Inside(*button, 0.03f, 0.5f)))) << Rgb(AtCanvas(Inside(*button, 0.03f, 0.5f)));
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../inventory_switch_hat_picture.ppm");
}

}  // namespace
