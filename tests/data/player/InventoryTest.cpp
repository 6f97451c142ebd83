// The player's inventory and gear: stacking, per-unit entries, acquisition scripts, the equip
// preference, curses, removing and the new-items flag.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/FakeScriptServices.h"
#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/records/ItemDataTest.h"

namespace {

// Only beans stack. The acquisition script stands under three different spellings of its key, and
// the tests expect each of them to run. Derby has no script, and spurs name a slot that the
// fixture does not create.
constexpr const char* ITEMS = R"({"items": {
  "beans":   {"name": "Beans", "category": "consumable", "stackable": 1, "onacquire": "got_beans"},
  "lasso":   {"name": "Lasso", "category": "combat", "onaquire": "got_lasso"},
  "stetson": {"name": "Stetson", "category": "gear", "slot": "hat", "onacquiwe": "got_hat"},
  "derby":   {"name": "Derby", "category": "gear", "slot": "hat"},
  "spurs":   {"name": "Spurs", "category": "gear", "slot": "boots"}
}})";

// Builds on ItemDataTest with the items above and records each acquisition script as "script:item"
// instead of running it.
class Inventory : public ItemDataTest {
 protected:
  Inventory() : ItemDataTest(ITEMS) {}
  void SetUp() override {
    ItemDataTest::SetUp();
    // The list is static because the hook captures nothing, so it outlives one test and is emptied
    // before the next.
    s_scripts.clear();
    script.runAcquireScript = [](const std::string& id, MItem& item) { s_scripts.push_back(id + ":" + item.id); };
    // Creates the hat slot, empty. A slot has to exist before anything can be worn in it, and 0
    // means that nothing is.
    player().gear.Set("hat", 0);
  }
  void TearDown() override {
    ItemDataTest::TearDown();
  }
  // Find's result is dereferenced unchecked, so the id must be one that is held.
  static MItem& Held(int32_t invid) { return **player().items.Find(invid); }

  FakeScriptServices script;
  static inline std::vector<std::string> s_scripts;
};

}  // namespace

TEST_F(Inventory, StackableItemsGoIntoOneEntry) {
  int32_t first = player().AddItem("beans", 5, TFN::Nil);
  ASSERT_NE(first, 0);
  EXPECT_TRUE(player().hasNewItems());
  // Lowers the flag and the item's new mark, so the second add can show that stacking does not
  // raise the flag again.
  player().hasNewItems(false);
  EXPECT_FALSE(Held(first).isNew());
  int32_t stampBefore = Held(first).timestamp();
  EXPECT_EQ(player().AddItem("beans", 5, TFN::Nil), first);
  EXPECT_EQ(player().items.size(), 1u);
  EXPECT_EQ(Held(first).quantity(), 10);
  // Stacking still renews the timestamp, although the entry and its id stay the same.
  EXPECT_GT(Held(first).timestamp(), stampBefore);
  EXPECT_FALSE(player().hasNewItems()) << "stacking does not raise the flag";
  EXPECT_EQ(s_scripts, std::vector<std::string>{"got_beans:beans"}) << "only the first add runs the script";
  EXPECT_EQ(player().CItem("beans"), 10);
}

TEST_F(Inventory, NonStackableItemsMakeOneEntryEach) {
  // One call makes three entries and returns the id of the last one.
  int32_t last = player().AddItem("lasso", 3, TFN::Nil);
  ASSERT_EQ(player().items.size(), 3u);
  std::vector<int32_t> ids, stamps;
  for (auto& [invid, item] : player().items) {
    ids.push_back(invid);
    stamps.push_back(item->timestamp());
    EXPECT_EQ(item->quantity(), 1);
    EXPECT_EQ(item->invid(), invid);
    EXPECT_TRUE(item->isNew());
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(stamps, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(last, 3);
  // The script runs once for each entry made, so three times here.
  EXPECT_EQ(s_scripts, (std::vector<std::string>(3, "got_lasso:lasso")));
  EXPECT_EQ(player().CItem("lasso"), 3);
}

TEST_F(Inventory, NothingIsAddedForNoneOrNoCount) {
  // Ids start at 1, so 0 can stand for nothing added. An id without an item, a null item and a
  // count below 1 all end there.
  EXPECT_EQ(player().AddItem("nothing", 1, TFN::True), 0);
  EXPECT_EQ(player().AddItem(static_cast<MItem*>(nullptr), 1, TFN::True), 0);
  EXPECT_EQ(player().AddItem("beans", 0, TFN::True), 0);
  EXPECT_EQ(player().AddItem("beans", -2, TFN::True), 0);
  EXPECT_TRUE(player().items.empty());
  EXPECT_FALSE(player().hasNewItems());
}

TEST_F(Inventory, EquipPreferenceAndCurses) {
  int32_t stetson = player().AddItem("stetson", 1, TFN::Nil);
  EXPECT_EQ(player().InvidGetGear("hat"), stetson) << "Nil wears it in an empty slot";
  int32_t derby = player().AddItem("derby", 1, TFN::Nil);
  EXPECT_EQ(player().InvidGetGear("hat"), stetson) << "Nil leaves a worn hat";
  int32_t derby2 = player().AddItem("derby", 1, TFN::True);
  EXPECT_EQ(player().InvidGetGear("hat"), derby2) << "True replaces it";
  // False only adds the item to the inventory and leaves the worn hat alone.
  player().AddItem("derby", 1, TFN::False);
  EXPECT_EQ(player().InvidGetGear("hat"), derby2);
  EXPECT_EQ(player().ItemGetGear("hat"), &Held(derby2));
  EXPECT_TRUE(player().FHasGear("hat"));
  (void)derby;

  player().SetInt("cursed_hat", 1);
  EXPECT_TRUE(player().FIsSlotCursed("hat"));
  // The curse does not stop the slot from being emptied; it stops the two adds below from filling
  // it, even the one with True.
  player().UnequipItem("hat");
  player().AddItem("stetson", 1, TFN::Nil);
  player().AddItem("stetson", 1, TFN::True);
  EXPECT_EQ(player().InvidGetGear("hat"), 0) << "a cursed slot takes nothing";

  // An item whose slot was never created is never worn, whatever the preference.
  player().AddItem("spurs", 1, TFN::True);
  EXPECT_FALSE(player().gear.Contains("boots"));
  EXPECT_EQ(player().InvidGetGear("boots"), 0);
  EXPECT_EQ(player().ItemGetGear("boots"), nullptr);
  // Equipping directly does not create the missing slot either.
  player().EquipItem("boots", 4);
  EXPECT_FALSE(player().gear.Contains("boots"));
  player().EquipItem("hat", 999);
  EXPECT_EQ(player().ItemGetGear("hat"), nullptr) << "an id not held gives no item";
}

TEST_F(Inventory, HatsAreCollectedForever) {
  // The collection mark comes from acquiring the hat, so it is set although the hat is not worn.
  int32_t hat = player().AddItem("stetson", 1, TFN::False);
  EXPECT_EQ(player().permaflags->GetStr("collect_hat_stetson"), "1");
  EXPECT_EQ(s_scripts, std::vector<std::string>{"got_hat:stetson"});
  player().RemoveItem(hat, 1);
  // The permanent flags are kept apart from what Clear empties, so the mark outlives both the item
  // and the clear.
  player().Clear();
  EXPECT_EQ(player().permaflags->GetStr("collect_hat_stetson"), "1");
}

TEST_F(Inventory, RemovingEntriesAndEmptyingTheirSlot) {
  int32_t beans = player().AddItem("beans", 6, TFN::Nil);
  player().RemoveItem(beans, 5);
  EXPECT_EQ(Held(beans).quantity(), 1);
  player().RemoveItem(beans, 0);
  EXPECT_EQ(Held(beans).quantity(), 1) << "a count below 1 removes nothing";

  player().gear.Set("pocket", 0);
  // Beans have no slot in their data, yet a direct equip into an existing slot works, which gives
  // the removal below a slot to empty.
  player().EquipItem("pocket", beans);
  // One is held and five are asked for: the entry goes away, and the slot that named it returns to
  // 0, so it doesn't keep an id that is no longer held.
  player().RemoveItem(beans, 5);
  EXPECT_FALSE(player().items.Contains(beans));
  EXPECT_EQ(player().InvidGetGear("pocket"), 0);

  player().RemoveItem(12345, 1);  // missing: nothing

  // Non-stackable by data id: fewer held than asked removes all that are held.
  player().AddItem("lasso", 2, TFN::Nil);
  player().RemoveItem("lasso", 3);
  EXPECT_EQ(player().CItem("lasso"), 0);
  player().AddItem("lasso", 3, TFN::Nil);
  // Removing by data id takes whole entries when the item does not stack: two of the three go.
  player().RemoveItem("lasso", 2);
  EXPECT_EQ(player().CItem("lasso"), 1);
  player().RemoveItem("lasso", 0);
  EXPECT_EQ(player().CItem("lasso"), 1);
  // The earlier beans entry was removed, so this makes a new one, and by data id 4 less 3 leaves 1
  // in it.
  int32_t more = player().AddItem("beans", 4, TFN::Nil);
  player().RemoveItem("beans", 3);
  EXPECT_EQ(Held(more).quantity(), 1);

  // An unlimited entry is never reduced.
  Held(more).quantity(-1);
  // A quantity of -1 marks the entry as unlimited, so asking for 10 neither lowers it nor removes
  // it.
  player().RemoveItem(more, 10);
  EXPECT_EQ(Held(more).quantity(), -1);
}

TEST_F(Inventory, NewItemsFlagClearsEveryNewMark) {
  player().AddItem("lasso", 2, TFN::Nil);
  EXPECT_TRUE(player().hasNewItems());
  // Setting the flag to true leaves the items' marks as they are; only false walks through the
  // items and clears them.
  player().hasNewItems(true);
  for (auto& [invid, item] : player().items) EXPECT_TRUE(item->isNew());
  player().hasNewItems(false);
  for (auto& [invid, item] : player().items) EXPECT_FALSE(item->isNew());
}
