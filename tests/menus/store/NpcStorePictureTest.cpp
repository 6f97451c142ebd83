// Hattie's store as the player meets it, headless through the game's own start-up, content and
// templates: into the store area by its door, a click on Hattie, her options by their digits,
// and her store on screen (the paper panel, light tiles, the live preview of the store's area);
// a hat bought and beans sold by pointer at the prices shown; closed by its button; and the sort
// order chosen there still in force after the game is started again.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ClockState.h"
#include "app/GameWindowScene.h"
#include "data/player/MPlayer.h"
#include "data/player/Store.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/store/NpcStore.h"
#include "menus/store/NpcStoreItem.h"
#include "menus/store/NpcStorePreview.h"
#include "ui/DialogServices.h"
#include "ui/confirm/ConfirmDialog.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"

namespace {

class NpcStorePicture : public gametest::GameWindowScene {
 protected:
  // The window point of a canvas point (canvas pixels, y up).
  engine::Vec2 WindowOfCanvas(engine::Vec2 canvas) {
    const engine::Vec2 size = engine::Canvas::renderSize();
    return {canvas.x * kWidth / size.x, (size.y - canvas.y) * kHeight / size.y};
  }
  // A point inside a rectangle, as fractions of its width and height from its bottom-left.
  static engine::Vec2 Inside(const engine::RectTransform& rect, float fx, float fy) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    return {c[0].x + (c[2].x - c[0].x) * fx, c[0].y + (c[2].y - c[0].y) * fy};
  }
  engine::Pixel AtCanvas(engine::Vec2 canvas) { return PixelAt(WindowOfCanvas(canvas)); }
  void ClickRect(engine::Component& c, float fx = 0.5f, float fy = 0.5f) {
    Click(WindowOfCanvas(Inside(*c.GetComponent<engine::RectTransform>(), fx, fy)));
    driver->Run(3, kFrame);
  }
  void Key(const char* name) {
    engine::SdlInputTesting::PushKey(name, true);
    driver->Run(6, kFrame);
    engine::SdlInputTesting::PushKey(name, false);
    driver->Run(2, kFrame);
  }
  static int Brightness(engine::Pixel p) { return p.r + p.g + p.b; }
  static bool Paperish(engine::Pixel p) { return p.r > 200 && p.g > 180 && p.b > 130 && p.r >= p.g && p.g >= p.b; }
  static NpcStore* Screen() { return engine::SceneGraph::instance().FindObjectOfType<NpcStore>(); }
  static NpcStoreItem* Tile(const std::vector<std::shared_ptr<NpcStore::ItemRec>>& records, const std::string& title) {
    for (const auto& r : records)
      if (r->title == title) return r->nsi.get();
    return nullptr;
  }
  bool StoreReady() {
    NpcStore* screen = Screen();
    return Top() == "store" && screen && !screen->loadingItems() && !screen->storeRecords().empty();
  }
  Element* AreaElement(const std::string& id) {
    engine::GameObject* areaObject = WaaServices::Instance().AreaObject();
    Waa* area = areaObject ? areaObject->GetComponentInChildren<Waa>() : nullptr;
    return area ? area->ElementForId(id) : nullptr;
  }
};

TEST_F(NpcStorePicture, HattiesStoreShowsItsShelvesAndThePreviewAndTradesByPointer) {
  ASSERT_NO_FATAL_FAILURE(ReachTownByContinue(30));
  MPlayer& player = MPlayer::instance();
  player.AddMeat(60 - player.meat());
  Element* door = AreaElement("store_door");
  ASSERT_NE(door, nullptr);
  Click(WindowPointOf(*door->GetComponentInChildren<Shootable>()));
  ASSERT_TRUE(RunUntil([&] { return FAreaReady("cinder_store"); }, 1200)) << WaaServices::Instance().Waaid();
  driver->Run(300, kFrame);

  Element* hattie = AreaElement("storekeeper");
  ASSERT_NE(hattie, nullptr);
  Click(WindowPointOf(*hattie->GetComponentInChildren<Shootable>()));
  auto dialogOpen = [] { return DialogServices::Instance().FIsTriggered(DialogServices::Window::Main); };
  ASSERT_TRUE(RunUntil(dialogOpen, 900)) << "Hattie speaks";
  driver->Run(120, kFrame);
  Key("1");  // "Got anything to eat?": beans, then the well, her discount and 10 Meat
  driver->Run(120, kFrame);
  // "Much obliged.": her store. A long page takes a first press to scroll to its end.
  for (int i = 0; i < 3 && Top() == "gameplay" && dialogOpen(); ++i) {
    Key("Return");
    driver->Run(120, kFrame);
  }
  ASSERT_TRUE(RunUntil([&] { return StoreReady(); }, 600)) << Top();
  driver->Run(30, kFrame);
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../npc_store_picture.ppm");

  NpcStore* screen = Screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(player.meat(), 70);
  EXPECT_EQ(screen->storeDiscount(), 15);
  EXPECT_EQ(screen->storeRecords().size(), 4u) << "two hats, beans, dynamite";
  EXPECT_EQ(Tile(screen->playerRecords(), "Dam Key"), nullptr);

  auto* panel = screen->transform().Find("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Paperish(AtCanvas(Inside(*panel->gameObject().GetComponent<engine::RectTransform>(), 0.5f, 0.97f))));
  // Light tiles; the selected one (the first, by the keys' default) in the highlight's amber.
  for (const auto& r : screen->storeRecords()) {
    const engine::Pixel ground = AtCanvas(Inside(*r->nsi->GetComponent<engine::RectTransform>(), 0.55f, 0.9f));
    const bool fAmber = ground.r > 200 && ground.g > 140 && ground.g < 190 && ground.b < 120;
    EXPECT_TRUE(r->nsi->isSelected() ? fAmber : Paperish(ground))
        << r->title << ": " << int(ground.r) << "," << int(ground.g) << "," << int(ground.b);
  }
  EXPECT_TRUE(screen->storeRecords()[0]->nsi->isSelected());

  // The preview: the second camera over Hattie's spot draws the store's area into its own texture.
  auto* preview = engine::SceneGraph::instance().FindObjectOfType<NpcStorePreview>();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->texture(), nullptr);
  engine::Camera* camera = preview->previewCamera.get();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(camera->targetTexture, preview->texture());
  const engine::Vec3 at = camera->transform().position();
  EXPECT_EQ(at.x, 600);
  EXPECT_EQ(at.y, 40);
  EXPECT_EQ(at.z, 195);
  auto* pictureRect = preview->GetComponent<engine::RectTransform>();
  std::set<int> shades;
  int dark = 0;
  for (float fx = 0.05f; fx < 1; fx += 0.05f)
    for (float fy = 0.05f; fy < 1; fy += 0.05f) {
      const engine::Pixel p = AtCanvas(Inside(*pictureRect, fx, fy));
      shades.insert(Brightness(p) / 12);
      if (Brightness(p) < 150) ++dark;
    }
  EXPECT_GT(shades.size(), 6u) << "the store's boards, walls and Hattie, not one flat colour";
  EXPECT_GT(dark, 2) << "line art shows";

  // A hat at its discounted price, by pointer.
  NpcStoreItem* hatTile = Tile(screen->storeRecords(), "Dusty Hat");
  ASSERT_NE(hatTile, nullptr);
  EXPECT_EQ(hatTile->meat(), 42) << "50 less 15 per cent, rounded in the store's favour";
  const int32_t hatsBefore = player.CItem("hat");
  ClickRect(*hatTile);
  ASSERT_EQ(NpcStoreItem::selected(), hatTile);
  ASSERT_TRUE(screen->transactButton->gameObject().activeInHierarchy());
  ClickRect(*screen->transactButton);
  driver->Run(5, kFrame);
  EXPECT_EQ(player.meat(), 28);
  EXPECT_EQ(player.CItem("hat"), hatsBefore + 1);
  EXPECT_EQ(Store::CItem("cinder_store", "hat"), 0);
  EXPECT_EQ(screen->yourMeatText->text(), "28");

  // The bought hat went on: selling it asks first, in the game's own yes/no box; no keeps it.
  const int32_t* worn = player.gear.Find("hat");
  ASSERT_TRUE(worn && *worn != 0) << "an empty hat slot takes the new hat";
  NpcStoreItem* wornTile = Tile(screen->playerRecords(), "Dusty Hat");
  ASSERT_NE(wornTile, nullptr);
  EXPECT_TRUE(wornTile->isEquipped);
  ClickRect(*wornTile);
  EXPECT_TRUE(screen->equippedLabel->activeSelf());
  // The selection's legend follows the tile; its hint shows only to a controller player.
  engine::GameObject* legend = screen->selectedItemControlLegend.get();
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->transform().parent(), &wornTile->transform());
  EXPECT_TRUE(legend->activeSelf());
  engine::Transform* hint = legend->transform().Find("hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->gameObject().activeInHierarchy()) << "no controller here";
  ClickRect(*screen->transactButton);
  ASSERT_TRUE(RunUntil([&] { return Top() == "confirm"; }, 30)) << Top();
  driver->Run(30, kFrame);
  auto* box = engine::SceneGraph::instance().FindObjectOfType<ConfirmDialog>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->titleText->text(), "Really sell this?");
  ClickRect(*box->noButton->GetComponent<engine::RectTransform>());
  ASSERT_TRUE(RunUntil([&] { return Top() == "store"; }, 60)) << Top();
  driver->Run(5, kFrame);
  EXPECT_EQ(player.CItem("hat"), hatsBefore + 1) << "no: the hat stays";
  EXPECT_EQ(player.meat(), 28);

  // The finest hat costs more than is left: the confirm key (the button takes no click) says so.
  NpcStoreItem* stetson = Tile(screen->storeRecords(), "Ten-Gallon Hat");
  ASSERT_NE(stetson, nullptr);
  EXPECT_EQ(stetson->meat(), 51);
  ClickRect(*stetson);
  EXPECT_FALSE(screen->transactButton->interactable);
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "confirm"; }, 30)) << Top();
  driver->Run(30, kFrame);
  Key("Return");  // "Dang"
  ASSERT_TRUE(RunUntil([&] { return Top() == "store"; }, 60)) << Top();
  EXPECT_EQ(player.meat(), 28) << "Meat never goes below 0";
  EXPECT_EQ(player.CItem("stetson"), 0);

  // Beans sold by pointer, for their sell value.
  NpcStoreItem* beansTile = Tile(screen->playerRecords(), "Can of Beans");
  ASSERT_NE(beansTile, nullptr);
  ClickRect(*beansTile);
  EXPECT_EQ(screen->transactButtonText->text(), "SELL FOR");
  ClickRect(*screen->transactButton);
  driver->Run(5, kFrame);
  EXPECT_EQ(player.meat(), 29);
  EXPECT_EQ(player.CItem("beans"), 1);

  // The stock sorted by price, by pointer; then the close button.
  auto* meatToggle = screen->transform().Find("panel/stock/sort/Meat");
  ASSERT_NE(meatToggle, nullptr);
  ClickRect(*meatToggle->gameObject().GetComponent<engine::RectTransform>());
  EXPECT_EQ(screen->storeSort(), NpcStore::SortOrder::Meat);
  auto* close = screen->transform().Find("panel/close");
  ASSERT_NE(close, nullptr);
  ClickRect(*close->gameObject().GetComponent<engine::RectTransform>());
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 60)) << Top();
  driver->Run(5, kFrame);
  EXPECT_EQ(Screen(), nullptr);
  EXPECT_EQ(engine::SceneGraph::instance().FindObjectOfType<NpcStorePreview>(), nullptr);
  EXPECT_FALSE(ClockState::IsPaused(ClockState::Clock::World));
  EXPECT_EQ(Store::CItem("cinder_store", "beans"), -1);

  // The next save (an autosave, or the one at quit) writes the permanent flags; started again, as
  // a new process, the order chosen is still the store's.
  ASSERT_TRUE(SavedGame::Save());
  Halt();
  ASSERT_NO_FATAL_FAILURE(Boot());
  ASSERT_NO_FATAL_FAILURE(ReachTownByContinue(10));
  Gulchward::instance->PushStateByName("store");
  driver->Run(5, kFrame);
  ASSERT_NE(Screen(), nullptr);
  EXPECT_EQ(Screen()->storeSort(), NpcStore::SortOrder::Meat);
  auto* meatAgain = Screen()->transform().Find("panel/stock/sort/Meat");
  ASSERT_NE(meatAgain, nullptr);
  EXPECT_TRUE(meatAgain->gameObject().GetComponent<engine::Toggle>()->isOn());
}

}  // namespace
