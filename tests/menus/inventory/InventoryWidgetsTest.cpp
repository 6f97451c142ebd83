// The inventory's row and gear widgets made from the demo's templates: click timing on the Dialog
// clock (double-clicks, a third quick press), the gear widget's select-first rule, the quantity
// text, and the row's drag-or-scroll split in a list taller than its view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/assets/PrefabLoader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/MenuScreenFixture.h"
#include "menus/inventory/InventoryGear.h"
#include "menus/inventory/InventoryItem.h"

using menutest::MenuScreenFixture;

namespace {

// Drives the row and gear widgets by calling their press and drag handlers directly, with no
// pointer input in between. A test makes a widget from its prefab under the interface root,
// subscribes to its events and compares what arrives with what the presses should give. Time
// matters just for the click rules, where the frames run between two presses decide whether the
// second one counts as a double-click. Selection is static per widget type, so pressing one gear
// slot takes the selection from the other.
class InventoryWidgets : public MenuScreenFixture {
 protected:
  // Gives null when the prefab yields no object, so callers assert on the result before using it.
  template <typename T>
  T* Make(const char* prefab) {
    engine::GameObject* go = PrefabLoader::Instantiate(prefab, ScreenServices::Instance().UIRoot());
    return go ? go->GetComponent<T>() : nullptr;
  }
  std::vector<std::string> events;
};

TEST_F(InventoryWidgets, QuickPressesOnARowAreClickDoubleClickClick) {
  auto* row = Make<InventoryItem>("prefabs/ui/inventory_item");
  ASSERT_NE(row, nullptr);
  row->onClick.Subscribe([&](InventoryItem*) { events.push_back("click"); });
  row->onDoubleClick.Subscribe([&](InventoryItem*) { events.push_back("double"); });
  struct Step {
    int framesBefore;  // Dialog-clock frames of 1/60 s before the press
    const char* event;
  };
  // The third press comes 5 frames after the second yet is a plain click, because a double-click
  // uses up the press before it. The gaps also bound the window: 10 frames (about 0.17 s) still
  // pair up, 40 frames (about 0.67 s) do not.
  const Step steps[] = {{0, "click"}, {5, "double"}, {5, "click"}, {40, "click"}, {10, "double"}};
  for (const Step& s : steps) {
    Frames(s.framesBefore);
    row->OnButtonClick();
    // Calling back() on an empty vector is undefined, so a press that raised nothing has to stop
    // the test here.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), s.event) << "after " << s.framesBefore << " frames";
  }
  EXPECT_EQ(InventoryItem::selected(), row) << "a press selects the row";
}

TEST_F(InventoryWidgets, TheFirstPressOnAGearSlotOnlySelectsIt) {
  auto* a = Make<InventoryGear>("prefabs/ui/inventory_gear");
  auto* b = Make<InventoryGear>("prefabs/ui/inventory_gear");
  ASSERT_TRUE(a && b);
  for (InventoryGear* g : {a, b}) {
    // g is captured by value because the loop variable is gone by the time a press calls the
    // handler.
    g->onClick.Subscribe([&, g](InventoryGear*) { events.push_back(g == a ? "a click" : "b click"); });
    g->onDoubleClick.Subscribe([&, g](InventoryGear*) { events.push_back(g == a ? "a double" : "b double"); });
  }
  a->OnButtonClick();
  b->OnButtonClick();  // at once: b was not selected, so it is no double-click
  b->OnButtonClick();
  EXPECT_EQ(events, (std::vector<std::string>{"a click", "b click", "b double"}));
  EXPECT_EQ(InventoryGear::selected(), b);
  ASSERT_NE(a->highlight.get(), nullptr);
  EXPECT_FALSE(a->highlight->activeSelf());
  EXPECT_TRUE(b->highlight->activeSelf());

  a->SetSlot("hat");
  EXPECT_EQ(a->slot(), "hat");
  EXPECT_EQ(a->emptyName->GetComponentInChildren<engine::Text>()->text(), "no hat");
}

TEST_F(InventoryWidgets, AQuantityOfOneHidesTheNumber) {
  auto* row = Make<InventoryItem>("prefabs/ui/inventory_item");
  ASSERT_NE(row, nullptr);
  // Zero is shown as a number; one alone hides it. Going on to 2 also proves that a hidden number
  // comes back.
  for (int n : {0, 1, 2}) {
    row->SetQuantity(n);
    EXPECT_EQ(row->quantityText->gameObject().activeSelf(), n != 1) << n;
    if (n != 1) {
      EXPECT_EQ(row->quantityText->text(), std::to_string(n));
    }
  }
}

TEST_F(InventoryWidgets, ASidewaysDragDragsTheItemAVerticalOneScrollsUntilItTurnsSideways) {
  // A list much taller than its view, with the row in it.
  auto* scrollGo = engine::GameObject::Create("scroll");
  auto* scrollRect = scrollGo->AddComponent<engine::RectTransform>();
  scrollGo->transform().SetParent(ScreenServices::Instance().UIRoot(), false);
  scrollRect->SetSizeDelta({400, 200});
  auto* content = engine::GameObject::Create("content");
  auto* contentRect = content->AddComponent<engine::RectTransform>();
  content->transform().SetParent(&scrollGo->transform(), false);
  // The content is 2000 high in a view of 200, which leaves 1800 units to scroll, so a vertical
  // drag has something to move.
  contentRect->SetSizeDelta({400, 2000});
  auto* scroll = scrollGo->AddComponent<engine::ScrollRect>();
  scroll->content = contentRect;
  scroll->horizontal = false;
  auto* row = Make<InventoryItem>("prefabs/ui/inventory_item");
  ASSERT_NE(row, nullptr);
  row->transform().SetParent(&content->transform(), false);
  std::vector<engine::Vec2> drags;
  int drops = 0;
  row->onDrag.Subscribe([&](engine::Vec2 p, InventoryItem*) { drags.push_back(p); });
  row->onDrop.Subscribe([&](engine::Vec2, InventoryItem*) { ++drops; });

  engine::PointerEventData e;
  e.pressPosition = {500, 500};
  // 30 units across against 2 down makes this drag sideways.
  e.position = {530, 502};  // sideways
  row->OnBeginDrag(e);
  EXPECT_EQ(drags.size(), 1u) << "a sideways drag drags the item at once";
  row->OnEndDrag(e);
  EXPECT_EQ(drops, 1);

  // The drag list starts afresh for the second gesture, but drops keeps counting, hence the 2 at
  // the end.
  drags.clear();
  e.position = {500, 530};  // straight down the list
  row->OnBeginDrag(e);
  EXPECT_TRUE(drags.empty()) << "the list scrolls";
  e.position = {515, 560};
  row->OnDrag(e);
  EXPECT_TRUE(drags.empty()) << "15 units sideways still scrolls";
  // Now 25 units from the press at x 500, though just 10 from the last event: the limit of 20 is
  // measured from where the drag began. The 80 units of vertical travel do not hold the switch
  // back.
  e.position = {525, 580};
  row->OnDrag(e);
  EXPECT_EQ(drags.size(), 1u) << "more than 20 units sideways turns into an item drag";
  row->OnEndDrag(e);
  EXPECT_EQ(drops, 2);
}

}  // namespace
