// The controller inventory on the demo's templates, driven by a simulated game controller only:
// it opens on "Newest Stuff" focused on the newest item; up and down wrap; the tab keys regroup
// and move between tabs with rows, wrapping both ways; the sort key cycles the order toggles; the
// confirm key wears gear and uses items; one save when it closes after a change and none without;
// stored orders out of range are clamped; the form follows the device of the last menu key.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/MenuScreenFixture.h"
#include "menus/inventory/InventoryButtons.h"
#include "menus/inventory/InventoryItem.h"
#include "menus/inventory/InventorySwitch.h"
#include "app/ClockState.h"
#include "app/input/ControlComponents.h"
#include "app/input/ControlLegend.h"

using menutest::MenuScreenFixture;
using Order = InventoryDefs::Order;
namespace Action = engine::ControllerAction;

namespace {

constexpr int kPad = 3;

class InventorySwitchScreens : public MenuScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuScreenFixture::SetUp());
    RegisterControlComponents();  // the screen's legends
    fake->AddController(kPad);
    Frames(2);
  }
  void TearDown() override {
    Gulchward::lastMenuKeyWasFromGamepad = false;
    MenuScreenFixture::TearDown();
  }
  // The demo's own bag, oldest first: the hat is worn.
  void GiveBag() {
    const int32_t hat = Give("hat");
    Give("shirt");
    Give("beans", 3);
    Give("key");
    Give("tophat");
    Give("map_scrap");
    MPlayer::instance().EquipItem("hat", hat);
  }
  void Pad(int action) {
    fake->SetActions(kPad, engine::ControllerAction::Bit(action));
    Frames(1);
    fake->SetActions(kPad, 0);
    Frames(1);
  }
  InventorySwitch* Switch() { return engine::SceneGraph::instance().FindObjectOfType<InventorySwitch>(); }
  InventorySwitch* OpenSwitch() {
    Pad(Action::ZR);
    Frames(4);
    return Switch();
  }
  // The rows' names in the order the list shows them.
  static std::string Rows(InventorySwitch& s) {
    std::string names;
    for (engine::Transform* child : s.itemParent->children())
      if (auto* row = child->gameObject().GetComponent<InventoryItem>()) names += row->text() + ";";
    return names;
  }
  static std::string Selected() {
    InventoryItem* row = InventoryItem::selected();
    return row ? row->text() : "<none>";
  }
  static std::string Tab() {
    InventoryFilterButtonSwitch* tab = InventoryFilterButtonSwitch::selected();
    return tab ? tab->filter().title : "<none>";
  }
  static InventoryItem* Row(InventorySwitch& s, const std::string& name) {
    for (engine::Transform* child : s.itemParent->children())
      if (auto* row = child->gameObject().GetComponent<InventoryItem>(); row && row->text() == name) return row;
    return nullptr;
  }
  // The row lies wholly inside the list's viewport.
  static bool InView(engine::ScrollRect& scroll, InventoryItem& row) {
    engine::Vec3 v[4], r[4];
    scroll.viewRect()->GetWorldCorners(v);
    row.GetComponent<engine::RectTransform>()->GetWorldCorners(r);
    return r[0].y >= v[0].y - 0.5f && r[2].y <= v[2].y + 0.5f;
  }
  static std::string SavePath() {
    const std::string id = MPlayer::instance().GetStr(SavedGame::SAVE_ID_KEY, "");
    return id.empty() ? std::string() : SavedGame::StrSavePathFromSaveid(id);
  }
  static bool Saved() {
    const std::string path = SavePath();
    return !path.empty() && std::filesystem::exists(path);
  }
};

TEST_F(InventorySwitchScreens, DefaultOptionsOpenOnNewestStuffFocusedOnTheNewestItem) {
  GiveBag();
  InventorySwitch* screen = OpenSwitch();
  ASSERT_NE(screen, nullptr) << "a controller's key opens the controller inventory; top: " << Top();
  EXPECT_EQ(Screen(), nullptr) << "not the pointer screen";
  ASSERT_TRUE(screen->fullyLoaded());
  EXPECT_TRUE(screen->filterIsNew());
  EXPECT_EQ(screen->filter(), std::optional<std::string>("any,any"));
  EXPECT_EQ(screen->order(), Order::New);
  EXPECT_EQ(screen->itemHeading->text(), "Newest Stuff");
  EXPECT_EQ(Rows(*screen), "Map Scrap;Tall Hat;Antique Key;Can of Beans;Flannel Shirt;Dusty Hat;")
      << "everything held, the worn hat too, newest first";
  EXPECT_EQ(Selected(), "Map Scrap");
  EXPECT_EQ(Tab(), "Newest Stuff");
  EXPECT_EQ(screen->groupCounts(), (std::vector<int32_t>{3, 2, 1})) << "Newest Stuff takes what no slot tab takes";
  EXPECT_TRUE(Row(*screen, "Dusty Hat")->equipped());
  EXPECT_FALSE(Row(*screen, "Tall Hat")->equipped());
  EXPECT_EQ(Row(*screen, "Can of Beans")->quantityText->text(), "3");
  // The focus panel holds one button: the scrap's use button.
  auto* panel = &screen->focusedItemParent->gameObject();
  ASSERT_NE(panel->GetComponentInChildren<InventoryUseItemButton>(), nullptr);
  EXPECT_EQ(panel->GetComponentInChildren<InventoryEquipUnequipButton>(), nullptr);
  EXPECT_EQ(screen->focusedItemName->text(), "Map Scrap");
  // With the Dialog clock paused (a confirmation box over the screen) no key acts on it.
  ClockState::PushPause(ClockState::Clock::Dialog);
  Pad(Action::Down);
  Pad(Action::StickRDown);
  EXPECT_EQ(Selected(), "Map Scrap");
  EXPECT_EQ(Tab(), "Newest Stuff");
  ClockState::PopPause(ClockState::Clock::Dialog);
  Pad(Action::B);
  EXPECT_EQ(Top(), "gameplay");
  EXPECT_EQ(Switch(), nullptr) << "destroyed when popped";
  EXPECT_FALSE(Saved()) << "opening and closing without a change saves nothing";
}

TEST_F(InventorySwitchScreens, RowsAndTabsWrapTheSortKeyCyclesAndOneSaveAtClose) {
  GiveBag();
  InventorySwitch* screen = OpenSwitch();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(Selected(), "Map Scrap");
  Pad(Action::Up);
  EXPECT_EQ(Selected(), "Dusty Hat") << "up on the first row goes to the last";
  Pad(Action::Down);
  EXPECT_EQ(Selected(), "Map Scrap") << "down on the last goes to the first";
  Pad(Action::Down);
  EXPECT_EQ(Selected(), "Tall Hat");
  EXPECT_EQ(Tab(), "Newest Stuff") << "in the Newest Stuff view the tab stays";

  // The tab keys: each tab regroups the list and focuses its group's first row.
  struct Step {
    int action;
    const char* tab;
    const char* focused;
    const char* rows;  // nullptr: unchanged from the step before
  };
  const char* grouped = "Map Scrap;Antique Key;Can of Beans;Tall Hat;Dusty Hat;Flannel Shirt;";
  const Step steps[] = {
      {Action::StickRDown, "Hats", "Tall Hat", grouped},
      {Action::StickRDown, "Shirts", "Flannel Shirt", nullptr},
      {Action::StickRDown, "Newest Stuff", "Map Scrap", "Map Scrap;Tall Hat;Antique Key;Can of Beans;Flannel Shirt;Dusty Hat;"},
      {Action::StickRUp, "Shirts", "Flannel Shirt", grouped},
      {Action::StickRUp, "Hats", "Tall Hat", nullptr},
  };
  for (const Step& s : steps) {
    Pad(s.action);
    Frames(1);
    EXPECT_EQ(Tab(), s.tab);
    EXPECT_EQ(Selected(), s.focused) << s.tab;
    if (s.rows) {
      EXPECT_EQ(Rows(*screen), s.rows) << s.tab;
    }
  }
  // Moving the focus into another group moves the tab with it.
  Pad(Action::Down);
  Pad(Action::Down);
  EXPECT_EQ(Selected(), "Flannel Shirt");
  EXPECT_EQ(Tab(), "Shirts");
  // The two legends follow: the item legend beside the focused row, the tab legend beside the tab.
  auto middle = [](engine::Component& c) {
    engine::Vec3 k[4];
    c.GetComponent<engine::RectTransform>()->GetWorldCorners(k);
    return (k[0].y + k[2].y) / 2;
  };
  ASSERT_TRUE(screen->itemContextControls.get() && screen->filterContextControls.get());
  EXPECT_NEAR(screen->itemContextControls->transform().position().y, middle(*InventoryItem::selected()), 0.5f);
  EXPECT_NEAR(screen->filterContextControls->transform().position().y, middle(*InventoryFilterButtonSwitch::selected()), 0.5f);
  EXPECT_EQ(screen->filterContextControls->transform().GetSiblingIndex(), screen->filterParent->childCount() - 1)
      << "the tab legend is the tabs' last child";

  // The sort key: New is on, so the next toggle is A to Z (wrapping), then Sell value, then New.
  struct Sort {
    Order order;
    const char* rows;
  };
  const Sort sorts[] = {
      {Order::AtoZ, "Antique Key;Can of Beans;Map Scrap;Dusty Hat;Tall Hat;Flannel Shirt;"},
      {Order::SellValue, "Antique Key;Can of Beans;Map Scrap;Tall Hat;Dusty Hat;Flannel Shirt;"},
      {Order::New, grouped},
  };
  for (const Sort& s : sorts) {
    Pad(Action::X);
    Frames(1);
    EXPECT_EQ(screen->order(), s.order);
    EXPECT_EQ(Rows(*screen), s.rows) << static_cast<int>(s.order);
    EXPECT_EQ(MPlayer::instance().GetInt(InventorySwitch::KEY_ORDER, 0), static_cast<int>(s.order) + 1);
  }
  EXPECT_FALSE(screen->needToSave()) << "moving and sorting owes no save";

  // Confirm on the tall hat wears it; the worn mark moves after the next late step.
  Pad(Action::StickRUp);
  Frames(1);
  ASSERT_EQ(Selected(), "Tall Hat");
  auto* equip = screen->focusedItemParent->gameObject().GetComponentInChildren<InventoryEquipUnequipButton>();
  ASSERT_NE(equip, nullptr);
  EXPECT_FALSE(equip->isEquipped());
  Pad(Action::A);
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.ItemGetGear("hat"), Row(*screen, "Tall Hat")->item());
  EXPECT_TRUE(Row(*screen, "Tall Hat")->equipped());
  EXPECT_FALSE(Row(*screen, "Dusty Hat")->equipped());
  equip = screen->focusedItemParent->gameObject().GetComponentInChildren<InventoryEquipUnequipButton>();
  ASSERT_NE(equip, nullptr);
  EXPECT_TRUE(equip->isEquipped()) << "the button follows the change";
  Pad(Action::A);
  EXPECT_EQ(player.InvidGetGear("hat"), 0) << "confirm again takes it off";
  Pad(Action::A);
  EXPECT_TRUE(screen->needToSave());
  EXPECT_FALSE(Saved()) << "nothing is saved while the screen is open";

  Pad(Action::B);
  EXPECT_EQ(Top(), "gameplay");
  ASSERT_TRUE(Saved()) << "saved at close";
  std::filesystem::remove(SavePath());
  Frames(3);
  EXPECT_FALSE(Saved()) << "only once";
}

TEST_F(InventorySwitchScreens, UsingUpTheFocusedItemFocusesTheRowNowAtItsPlace) {
  Give("key");
  Give("beans");
  Give("shirt");
  InventorySwitch* screen = OpenSwitch();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(Rows(*screen), "Flannel Shirt;Can of Beans;Antique Key;");
  Pad(Action::Down);
  ASSERT_EQ(Selected(), "Can of Beans");
  Pad(Action::A);  // "Eat" runs in the inventory popup, over the open screen
  Frames(3);
  EXPECT_EQ(MPlayer::instance().GetInt("beans_eaten", 0), 1);
  EXPECT_EQ(Top(), "inventory");
  EXPECT_EQ(Rows(*screen), "Flannel Shirt;Antique Key;");
  EXPECT_EQ(Selected(), "Antique Key");
  EXPECT_EQ(screen->focusedItemName->text(), "Antique Key");
  EXPECT_TRUE(screen->needToSave()) << "a script ran";
  screen->Close();
  Frames(2);
  EXPECT_TRUE(Saved());
}

TEST_F(InventorySwitchScreens, StoredOptionsChooseTheTabAndOutOfRangeOrdersAreClamped) {
  GiveBag();
  struct Case {
    int stored;  // the order + 1
    const char* filter;
    Order kept;
    bool fLogged;
    const char* tab;
    const char* focused;
  };
  const Case cases[] = {
      {3, "gear,hat", Order::New, false, "Hats", "Tall Hat"},
      {1, "gear,shirt", Order::AtoZ, false, "Shirts", "Flannel Shirt"},
      {-4, "gear,hat", Order::AtoZ, true, "Hats", "Dusty Hat"},
      {1000, "any,any", Order::New, true, "Newest Stuff", "Map Scrap"},
  };
  for (const Case& c : cases) {
    MPlayer& player = MPlayer::instance();
    player.SetInt(InventorySwitch::KEY_ORDER, c.stored);
    player.SetString(InventorySwitch::KEY_FILTER, c.filter);
    log.clear();
    InventorySwitch* screen = OpenSwitch();
    ASSERT_NE(screen, nullptr) << c.stored;
    EXPECT_EQ(screen->order(), c.kept) << c.stored;
    EXPECT_EQ(Logged("out of range"), c.fLogged) << c.stored;
    EXPECT_EQ(Tab(), c.tab) << c.stored;
    EXPECT_EQ(Selected(), c.focused) << c.stored;
    Pad(Action::B);
    ASSERT_EQ(Top(), "gameplay");
  }
}

TEST_F(InventorySwitchScreens, TheFormFollowsTheDeviceAndRowHandlersLogWhatHappened) {
  Give("key");
  ASSERT_NE(OpenSwitch(), nullptr);
  Pad(Action::B);
  ASSERT_EQ(Top(), "gameplay");
  ASSERT_NE(OpenInventory(), nullptr) << "the keyboard's key opens the pointer screen";
  EXPECT_EQ(Switch(), nullptr);
  Tap(engine::KeyCode::Escape);
  ASSERT_EQ(Top(), "gameplay");

  InventorySwitch* screen = OpenSwitch();
  ASSERT_NE(screen, nullptr);
  log.clear();
  screen->OnClickItem(nullptr);
  EXPECT_TRUE(Logged("An inventory item [null] was clicked, but there's no item there!"));
  EXPECT_FALSE(Logged("double-clicked")) << "a plain click is logged as a click";
  log.clear();
  screen->OnDoubleClickItem(nullptr);
  EXPECT_TRUE(Logged("An inventory item [null] was double-clicked, but there's no item there!"));
}

TEST_F(InventorySwitchScreens, EmptyTabsAreSkippedAndALongListScrollsToTheFocusedRow) {
  // Twenty beans' worth of single quest items and one hat: the Shirts tab is empty.
  for (int i = 0; i < 14; ++i) Give("key");
  Give("hat");
  InventorySwitch* screen = OpenSwitch();
  ASSERT_NE(screen, nullptr);
  Frames(4);  // fifteen rows take five frames: 1, 2, 3, 4 and 5 rows
  ASSERT_TRUE(screen->fullyLoaded());
  ASSERT_NE(screen->Tab("gear,shirt"), nullptr);
  EXPECT_FALSE(screen->Tab("gear,shirt")->interactable());
  EXPECT_TRUE(screen->Tab("any,any")->interactable());
  Pad(Action::StickRDown);
  EXPECT_EQ(Tab(), "Hats");
  Pad(Action::StickRDown);
  EXPECT_EQ(Tab(), "Newest Stuff") << "the empty Shirts tab is skipped";
  Pad(Action::StickRUp);
  EXPECT_EQ(Tab(), "Hats");
  // The hat's group is last: its row is scrolled into view at the bottom of the list.
  engine::ScrollRect* scroll = screen->scrollItems();
  ASSERT_NE(scroll, nullptr);
  Frames(3);
  EXPECT_LT(scroll->verticalNormalizedPosition(), 0.05f) << "scrolled to the last row";
  EXPECT_TRUE(InView(*scroll, *InventoryItem::selected())) << "the hat's row";
  // Down wraps to the first row, a key of the Newest Stuff group: the view turns to Newest
  // Stuff, where that key is second, and the list scrolls up until its row is in view.
  Pad(Action::Down);
  Frames(30);
  EXPECT_TRUE(screen->filterIsNew());
  EXPECT_EQ(Tab(), "Newest Stuff");
  ASSERT_NE(InventoryItem::selected(), nullptr);
  EXPECT_EQ(InventoryItem::selected()->transform().GetSiblingIndex(), 1);
  EXPECT_GT(scroll->verticalNormalizedPosition(), 0.3f);
  EXPECT_TRUE(InView(*scroll, *InventoryItem::selected())) << "the key's row";
}

}  // namespace
