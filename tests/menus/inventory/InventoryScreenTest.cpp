// The pointer inventory on the demo's templates: the options it restores from the player record
// (and brings into range from an altered one), the sort orders, the three list styles, equipping
// by a drop on a gear slot and by double-click, unequipping, cursed slots, use scripts and the
// refresh after them, the filters' first appearance, progressive rows, and item icons.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/player/MPlayer.h"
#include "data/saves/SaveJson.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "menus/MenuScreenFixture.h"
#include "menus/inventory/Inventory.h"
#include "menus/inventory/InventoryButtons.h"
#include "menus/inventory/InventoryGear.h"
#include "menus/inventory/InventoryItem.h"
#include "script/ScriptContext.h"

using menutest::MenuScreenFixture;
using Style = Inventory::Style;
using Order = Inventory::Order;

namespace {

// Averages corners 0 and 2, the bottom-left and top-right, which is the centre as long as the
// rectangle isn't rotated: corners at (10, 20) and (110, 60) give (60, 40).
engine::Vec2 CenterOf(engine::RectTransform& rect) {
  engine::Vec3 c[4];
  rect.GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

class InventoryScreen : public MenuScreenFixture {
 protected:
  // Names come in the order of shown(), the screen's own record of its rows. The order of the row
  // objects in the list is a separate matter, checked by sibling index in the sort test.
  std::vector<std::string> ShownNames(Inventory& screen) {
    std::vector<std::string> names;
    for (const auto& ir : screen.shown()) names.push_back(ir.item->name());
    return names;
  }
  // Finds a row by displayed name ("Can of Beans"), not by the id passed to Give ("beans"). The
  // first match wins, and an item that isn't listed, such as a worn single one, gives null. The
  // screen keeps ownership, so tests look the row up again after the list changes.
  InventoryItem* Row(Inventory& screen, const std::string& name) {
    for (const auto& ir : screen.shown())
      if (ir.item->name() == name) return ir.ii.get();
    return nullptr;
  }
  // Entries of gear() can be null, so each is tested before its slot is read.
  InventoryGear* Gear(Inventory& screen, const std::string& slot) {
    for (const auto& g : screen.gear())
      if (g && g->slot() == slot) return g.get();
    return nullptr;
  }
  // A row dragged sideways and let go at a point of the canvas.
  void DragRowTo(Inventory& screen, InventoryItem& row, engine::Vec2 to) {
    // The start point is the row's own centre. Both handlers are called directly with no frame
    // between them, so the drop is judged on the point passed in, not on a simulated pointer.
    engine::Vec2 from = CenterOf(*row.GetComponent<engine::RectTransform>());
    screen.OnDragItem(from, &row);
    screen.OnDropItem(to, &row);
  }
};

TEST_F(InventoryScreen, ANewPlayerGetsTwoColumnsNewestFirstAndNoFilterYet) {
  Give("hat");
  Give("beans", 2);
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->style(), Style::TwoColumn);
  EXPECT_EQ(screen->order(), Order::New);
  EXPECT_FALSE(screen->filtersAvailable());
  // An unset filter is a state of its own, different from "any,any", which is a chosen filter that
  // lets everything through.
  EXPECT_FALSE(screen->filter().has_value()) << "no filter can be chosen before the list overflows";
  MPlayer& player = MPlayer::instance();
  // Options are stored as the enum value plus one: TwoColumn is 1 and stored as 2, New is 2 and
  // stored as 3. The fallback 0 therefore can't pass for a stored option.
  EXPECT_EQ(player.GetInt(Inventory::KEY_STYLE, 0), 2);
  EXPECT_EQ(player.GetInt(Inventory::KEY_ORDER, 0), 3);
  EXPECT_FALSE(player.GetBool(Inventory::KEY_FILTERS_HIDDEN, false));
  EXPECT_EQ(ShownNames(*screen), (std::vector<std::string>{"Can of Beans", "Dusty Hat"}));
}

TEST_F(InventoryScreen, APlayerWhoKeepsNoOptionsGetsTheDefaultsAndWritesNoKeys) {
  MPlayer& player = MPlayer::instance();
  player.SetInt("dontsaveinventoryoptions", 1);
  // Each stored value differs from its default (3 is NoNames, 1 is AtoZ, and the filters are
  // hidden), so a screen that read them despite the flag would fail the checks below.
  player.SetInt(Inventory::KEY_STYLE, 3);
  player.SetInt(Inventory::KEY_ORDER, 1);
  player.SetBool(Inventory::KEY_FILTERS_HIDDEN, true);
  // Keys don't stack, so this makes twenty rows, enough to overflow the list and make the filters
  // available.
  Give("key", 20);
  Inventory* screen = OpenInventory(8);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->style(), Style::TwoColumn);
  EXPECT_EQ(screen->order(), Order::New);
  EXPECT_TRUE(screen->filtersVisible());
  // Changes made while the screen is open must stay out of the record too, not just the values
  // chosen at opening.
  screen->SetStyle(Style::OneColumn);
  screen->SetFilter("quest,any");
  EXPECT_EQ(player.GetInt(Inventory::KEY_STYLE, 0), 3) << "the stored options stay as they were";
  EXPECT_EQ(player.GetInt(Inventory::KEY_ORDER, 0), 1);
  EXPECT_TRUE(player.GetBool(Inventory::KEY_FILTERS_HIDDEN, false));
  // HasKey tells a key that was never written from one holding an empty string, which a read with
  // a fallback could not.
  EXPECT_FALSE(player.HasKey(Inventory::KEY_FILTER));
  EXPECT_TRUE(player.GetBool(Inventory::KEY_FILTERS_AVAILABLE, false)) << "written whatever the options";
}

TEST_F(InventoryScreen, TheDisplayKeysSurviveASaveAndALoad) {
  Give("hat");
  // Makes the filters available up front, since a single hat would never overflow the list and the
  // filter would stay unset.
  MPlayer::instance().SetBool(Inventory::KEY_FILTERS_AVAILABLE, true);
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  // Every value chosen here differs from what a new player gets, so defaults after the load can't
  // be mistaken for restored options.
  screen->OnStyleChanged(static_cast<int>(Style::NoNames));
  screen->OnOrderChanged(static_cast<int>(Order::SellValue));
  screen->SetFilter("gear,hat");
  screen->ToggleFiltersVisible();
  Tap(engine::KeyCode::Escape);

  auto saved = MPlayer::instance().Serialize();
  // Drops the record in memory before loading, so the reopened screen can only get its options
  // from the serialized data.
  MPlayer::ResetInstance();
  ASSERT_TRUE(MPlayer::instance().Deserialize(saved));
  screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->style(), Style::NoNames);
  EXPECT_EQ(screen->order(), Order::SellValue);
  EXPECT_EQ(screen->filter(), std::optional<std::string>("gear,hat"));
  EXPECT_FALSE(screen->filtersVisible());
}

TEST_F(InventoryScreen, DisplayValuesFromAnAlteredSaveAreBroughtIntoRange) {
  struct Case {
    int style, order;  // as stored: the value + 1
    const char* filter;
    Style styleKept;
    Order orderKept;
    const char* filterKept;
  };
  // In the first case, style 99 means value 98 and is lowered to NoNames, the highest, while order
  // -4 means -5 and is raised to AtoZ, the lowest. Its valid filter must survive both corrections.
  // In the second, order 4 means 3, just one past New.
  const Case cases[] = {
      {99, -4, "gear,hat", Style::NoNames, Order::AtoZ, "gear,hat"},
      {-1, 4, "nonsense,filter", Style::OneColumn, Order::New, "any,any"},
      {-7, 1000, "any,any", Style::OneColumn, Order::New, "any,any"},
  };
  // The hat matches "gear,hat", so the first case still has a row to show under its filter.
  Give("hat");
  Give("key");
  for (const Case& c : cases) {
    MPlayer& player = MPlayer::instance();
    player.SetBool(Inventory::KEY_FILTERS_AVAILABLE, true);
    player.SetInt(Inventory::KEY_STYLE, c.style);
    player.SetInt(Inventory::KEY_ORDER, c.order);
    player.SetString(Inventory::KEY_FILTER, c.filter);
    // Without this, a message from an earlier case could satisfy the log check below.
    log.clear();
    Inventory* screen = OpenInventory();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->style(), c.styleKept) << c.style;
    EXPECT_EQ(screen->order(), c.orderKept) << c.order;
    EXPECT_EQ(screen->filter(), std::optional<std::string>(c.filterKept)) << c.filter;
    EXPECT_FALSE(screen->shown().empty()) << "the list still shows rows";
    // activeInHierarchy is false when any parent is inactive, so this also catches rows placed in
    // the container of a style that isn't showing.
    for (const auto& ir : screen->shown()) EXPECT_TRUE(ir.ii && ir.ii->gameObject().activeInHierarchy()) << c.style;
    EXPECT_TRUE(Logged("out of range") || Logged("names no filter")) << c.style;
    // Closes the screen so that the next case opens a new one, which reads the values stored for
    // it.
    Tap(engine::KeyCode::Escape);
  }
}

TEST_F(InventoryScreen, SortOrdersAndListStyles) {
  Give("key");
  Give("hat");
  Give("beans", 3);
  Give("tophat");
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  struct OrderCase {
    Order order;
    std::vector<std::string> names;
  };
  // The items were given as key, hat, beans, tophat, so New is exactly the reverse. The three
  // expected lists all differ, and New, the default, comes last, so a SetOrder that did nothing
  // would fail. A to Z goes by displayed name: "tophat" sorts as "Tall Hat".
  const OrderCase orders[] = {
      {Order::AtoZ, {"Antique Key", "Can of Beans", "Dusty Hat", "Tall Hat"}},
      {Order::SellValue, {"Tall Hat", "Dusty Hat", "Antique Key", "Can of Beans"}},
      {Order::New, {"Tall Hat", "Can of Beans", "Dusty Hat", "Antique Key"}},
  };
  for (const OrderCase& c : orders) {
    screen->SetOrder(c.order);
    Frames(2);
    EXPECT_EQ(ShownNames(*screen), c.names) << static_cast<int>(c.order);
    // The rows stand in the list in the same order.
    for (size_t i = 0; i < screen->shown().size(); ++i)
      EXPECT_EQ(screen->shown()[i].ii->transform().GetSiblingIndex(), static_cast<int>(i));
  }

  struct StyleCase {
    Style style;
    // Points into the open screen, which owns the container, so the table is only good while that
    // screen exists.
    engine::RectTransform* container;
    bool fTitles;
  };
  // OneColumn comes first because the screen opens in TwoColumn, so each step is a real change of
  // style.
  const StyleCase styles[] = {{Style::OneColumn, screen->oneColumnItems.get(), true},
                              {Style::TwoColumn, screen->twoColumnItems.get(), true},
                              {Style::NoNames, screen->noNamesItems.get(), false}};
  for (const StyleCase& c : styles) {
    screen->SetStyle(c.style);
    Frames(2);
    ASSERT_NE(c.container, nullptr);
    EXPECT_TRUE(c.container->gameObject().activeSelf());
    for (const StyleCase& other : styles)
      if (other.container != c.container) {
        EXPECT_FALSE(other.container->gameObject().activeSelf());
      }
    for (const auto& ir : screen->shown()) {
      // Compares addresses: the rows must be children of this style's container, not merely look
      // right in another one.
      EXPECT_EQ(ir.ii->transform().parent(), &c.container->transform());
      EXPECT_EQ(ir.ii->title->gameObject().activeSelf(), c.fTitles);
    }
    EXPECT_EQ(screen->focusedItemName->gameObject().activeSelf(), !c.fTitles) << "the name shows beside the icons only";
  }
  EXPECT_EQ(Row(*screen, "Can of Beans")->quantityText->text(), "3");
  EXPECT_FALSE(Row(*screen, "Dusty Hat")->quantityText->gameObject().activeSelf()) << "a single item shows no number";
}

TEST_F(InventoryScreen, DroppingTheHatOnTheGearSlotsWearsIt) {
  // Give returns the item's id in the bag, the same number InvidGetGear reports for a worn item. A
  // result of 0 means the slot is empty.
  const int32_t hat = Give("hat");
  const int32_t tophat = Give("tophat");
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  // Guards the index 0 used further down.
  ASSERT_FALSE(screen->gearDropZones.empty());
  InventoryItem* row = Row(*screen, "Dusty Hat");
  ASSERT_NE(row, nullptr);

  // Let go over the list: nothing happens.
  DragRowTo(*screen, *row, CenterOf(*screen->inventoryDropZone));
  EXPECT_EQ(MPlayer::instance().InvidGetGear("hat"), 0);
  EXPECT_EQ(screen->dragCopy(), nullptr) << "the copy goes with the drop";

  engine::Vec2 zone = CenterOf(*screen->gearDropZones[0]);
  // Drag and drop are called separately here, unlike in DragRowTo, so the copy and the drag state
  // can be seen between them.
  screen->OnDragItem(CenterOf(*row->GetComponent<engine::RectTransform>()), row);
  EXPECT_NE(screen->dragCopy(), nullptr) << "a copy follows the pointer";
  EXPECT_EQ(screen->dragState(), Inventory::DragState::Item);
  screen->OnDropItem(zone, row);
  Frames(2);
  EXPECT_EQ(MPlayer::instance().InvidGetGear("hat"), hat);
  EXPECT_EQ(ShownNames(*screen), std::vector<std::string>{"Tall Hat"}) << "a worn single item leaves the list";
  InventoryGear* slot = Gear(*screen, "hat");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->item()->name(), "Dusty Hat");
  EXPECT_EQ(slot->itemName->text(), "Dusty Hat");

  // Equipping into the occupied slot gives the old hat back to the list.
  row = Row(*screen, "Tall Hat");
  ASSERT_NE(row, nullptr);
  // Two clicks with no frame between them count as a double-click, the other way to wear an item.
  row->OnButtonClick();
  row->OnButtonClick();
  Frames(2);
  EXPECT_EQ(MPlayer::instance().InvidGetGear("hat"), tophat);
  EXPECT_EQ(ShownNames(*screen), std::vector<std::string>{"Dusty Hat"});
}

TEST_F(InventoryScreen, ADoubleClickOnWornGearTakesItOffUnlessTheSlotIsCursed) {
  const int32_t hat = Give("hat");
  // Worn before the screen opens, so the list starts empty: its only item is in the slot.
  MPlayer::instance().EquipItem("hat", hat);
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->shown().empty());

  // The curse is a number in the player record named after the slot. It is set while the screen is
  // open, so it has to be read when the click or drag happens rather than once at opening.
  MPlayer::instance().SetInt("cursed_hat", 1);
  Gear(*screen, "hat")->OnButtonClick();
  Gear(*screen, "hat")->OnButtonClick();
  Frames(2);
  EXPECT_EQ(MPlayer::instance().InvidGetGear("hat"), hat) << "a cursed slot keeps its item";
  screen->OnDragGear({0, 0}, Gear(*screen, "hat"));
  EXPECT_EQ(screen->dragCopy(), nullptr) << "no drag copy for a cursed slot";

  MPlayer::instance().SetInt("cursed_hat", 0);
  InventoryGear* slot = Gear(*screen, "hat");
  slot->OnButtonClick();  // selects
  slot->OnButtonClick();  // the double-click
  Frames(2);
  EXPECT_EQ(MPlayer::instance().InvidGetGear("hat"), 0);
  EXPECT_EQ(ShownNames(*screen), std::vector<std::string>{"Dusty Hat"});
  // The slot object stays on the screen when its item is taken off; only its item becomes null.
  EXPECT_EQ(Gear(*screen, "hat")->item(), nullptr);
}

TEST_F(InventoryScreen, ANonGearDoubleClickOnlyClearsTheNewMark) {
  const int32_t beans = Give("beans", 2);
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  MItem* item = MPlayer::instance().items.Find(beans)->get();
  // Marked only after the screen is open, so the double-click is what has to clear it.
  item->SetBool("new", true);
  InventoryItem* row = Row(*screen, "Can of Beans");
  screen->OnDoubleClickItem(row);
  EXPECT_FALSE(item->GetBool("new", false));
  EXPECT_EQ(MPlayer::instance().InvidGetGear("hat"), 0);
  EXPECT_EQ(MPlayer::instance().InvidGetGear("shirt"), 0);
}

TEST_F(InventoryScreen, AUseScriptRunsAndTheListRefreshes) {
  // Two beans, so that eating one leaves a row whose number can be checked.
  Give("beans", 2);
  Give("map_scrap");
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  // Searches the focus panel anew on each call, because the button there depends on the focused
  // item and a pointer kept from before a click or a script could be stale. Null means the item
  // offers no use.
  auto useButton = [&]() -> InventoryUseItemButton* {
    return screen->focusedItemParent->gameObject().GetComponentInChildren<InventoryUseItemButton>();
  };
  screen->OnClickItem(Row(*screen, "Can of Beans"));
  ASSERT_NE(useButton(), nullptr);
  EXPECT_EQ(useButton()->caption(), "Eat");
  useButton()->Click();
  // Gives the script and the list refresh after it time to run before the results are read.
  Frames(3);
  EXPECT_EQ(Top(), "inventory") << "an inventory-popup script leaves the inventory open";
  EXPECT_EQ(MPlayer::instance().GetInt("beans_eaten", 0), 1);
  EXPECT_EQ(Row(*screen, "Can of Beans")->quantityText->text(), "1") << "the list shows what the script left";

  screen->OnClickItem(Row(*screen, "Map Scrap"));
  ASSERT_NE(useButton(), nullptr);
  EXPECT_EQ(useButton()->caption(), "Use");
  useButton()->Click();
  Frames(3);
  // This script has closed the inventory, so the remaining checks use the player record and the
  // state on top, not the screen pointer.
  EXPECT_EQ(MPlayer::instance().GetInt("scrap_read", 0), 1);
  EXPECT_EQ(Top(), "gameplay") << "any other script closes the inventory first";
}

TEST_F(InventoryScreen, FiltersAppearWhenTheListFirstOverflows) {
  Give("key", 3);
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->filtersAvailable());
  for (auto& go : screen->filtersAvailableObjects) EXPECT_FALSE(go->activeSelf());
  // Availability is tested on a fresh opening, with 23 rows instead of 3.
  Tap(engine::KeyCode::Escape);

  Give("key", 20);
  screen = OpenInventory(8);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->filtersAvailable());
  for (auto& go : screen->filtersAvailableObjects) EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(screen->filter(), std::optional<std::string>("any,any"));
  EXPECT_TRUE(MPlayer::instance().GetBool(Inventory::KEY_FILTERS_AVAILABLE, false));

  // A click on an empty gear slot chooses what could go there.
  screen->OnClickGear(Gear(*screen, "hat"));
  // The filter is built from the slot clicked: the category "gear", then the slot's name.
  EXPECT_EQ(screen->filter(), std::optional<std::string>("gear,hat"));
  ASSERT_NE(screen->itemHeading.get(), nullptr);
  EXPECT_EQ(screen->itemHeading->text(), "Hats");
  Frames(2);
  // The bag holds only keys, so an empty list shows that the filter is applied and not just named
  // in the heading.
  EXPECT_TRUE(screen->shown().empty()) << "no hats held";
}

TEST_F(InventoryScreen, RowsAreMadeAFewPerFrame) {
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  // Set while the bag is still empty, so the limit governs the whole rebuild below.
  screen->maxItemLoadEachFrame = 1;
  Give("key", 5);
  screen->UpdateItemList(Inventory::RemakeItems);
  int frames = 0;
  // At least one frame must run, because the load of the empty list at opening may still count as
  // complete when the rebuild is requested. With five keys and one row a frame, the loop ends at
  // 5.
  while (!screen->fullyLoaded() || frames == 0) {
    Frames(1);
    ++frames;
    // Stops the test if loading never completes, instead of looping for ever.
    ASSERT_LT(frames, 20);
  }
  EXPECT_EQ(frames, 5) << "one row a frame";
  EXPECT_EQ(screen->shown().size(), 5u);
}

TEST_F(InventoryScreen, ItemIconsComeFromTheItemThenTheBestFittingFilter) {
  Inventory* screen = OpenInventory();
  ASSERT_NE(screen, nullptr);
  auto name = [](const std::shared_ptr<engine::Sprite>& s) { return s ? s->name() : std::string("<none>"); };
  using Opt = std::optional<std::string>;
  struct Case {
    const char* what;
    Opt icon, category, slot;
    const char* sprite;
  };
  // An unset icon and an empty one differ: with category "gear" and slot "hat", the unset icon
  // falls back to the slot filter's "body_hat", while the empty one gives no sprite at all.
  // Category "rocks" matches no filter, so the first filter's "icon_asterisk" is used.
  const Case cases[] = {
      {"its own icon", "gear_shirt", "gear", "hat", "gear_shirt"},
      {"an empty icon never falls back", "", "gear", "hat", "<none>"},
      {"the slot filter wins over an earlier category filter", std::nullopt, "gear", "hat", "body_hat"},
      {"the first filter even at score 0", std::nullopt, "rocks", std::nullopt, "icon_asterisk"},
      {"a name that climbs out of the packs", "../../../etc/passwd", std::nullopt, std::nullopt, "<none>"},
  };
  for (const Case& c : cases) {
    // The item is never put in the bag: the lookup works from its properties alone.
    MItem item("probe", StringMap{});
    // Only keys the case names are set, since writing an empty string for an absent icon would
    // turn off the fallback.
    if (c.icon) item.SetString("icon", *c.icon);
    if (c.category) item.SetString("category", *c.category);
    if (c.slot) item.SetString("slot", *c.slot);
    EXPECT_EQ(name(screen->SpriteForItem(&item, nullptr)), c.sprite) << c.what;
  }
  // The refused name must also appear in the log, so the missing icon can be traced to its item
  // data.
  EXPECT_TRUE(Logged("../../../etc/passwd"));
}

}  // namespace
