// Store stock: the current store, stock and sold entries, unlimited stock and the clean-up.

#include <gtest/gtest.h>

#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/player/Store.h"

namespace {

// The three records differ in what the tests need: beans stack and have a price, a lasso has a
// price but does not stack, and an idol is marked important and has no price.
constexpr const char* ITEMS = R"({"items": {
  "beans": {"name": "Beans", "stackable": 1, "buyvalue": 3},
  "lasso": {"name": "Lasso", "buyvalue": 10},
  "idol":  {"name": "Idol", "important": 1}
}})";

class StoreStock : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entries take their keys from the inventory id counter, so starting it at 100 lets the tests
    // look up the first new entry at 100 and the next at 101.
    ModelManager::Instance().Parse(ITEMS, false);
    MItem::SetNextInvid(100);
  }
  // Hands out the loaded record itself, not a copy. A test that changes an item must clone it
  // first, or the change would reach every later use of the record.
  static MItem* Item(const char* id) { return ModelManager::GetItem(id); }
};

}  // namespace

TEST_F(StoreStock, CurrentStoreIsLookedUpEachTime) {
  EXPECT_EQ(Store::current(), nullptr);
  Store::SetCurrent("general", 512, 40);
  ASSERT_NE(Store::current(), nullptr);
  EXPECT_EQ(Store::current()->id, "general");
  EXPECT_EQ(Store::xCurrent, 512);
  EXPECT_EQ(Store::yzCurrent, 40);
  // Comparing addresses shows that StoreEnsure returns the store already there instead of making a
  // second one under the same id.
  EXPECT_EQ(&Store::StoreEnsure("general"), Store::current());
  EXPECT_EQ(Store::StoreFind("saloon"), nullptr);
  MPlayer::instance().Clear();
  EXPECT_EQ(Store::current(), nullptr) << "the player's stores went with the clear";
}

TEST_F(StoreStock, StockPricesAndUnlimitedEntries) {
  Store::AddStockItem("general", Item("beans"), 5, -1);
  // Beans stack, so this adds to the first entry: 5 + 2 = 7 under id 100. The price of 99 is
  // dropped, and the entry keeps the 3 it took from the record when -1 was passed.
  Store::AddStockItem("general", Item("beans"), 2, 99);
  // A quantity of -1 means unlimited stock, and the price of 7 replaces the record's 10.
  Store::AddStockItem("general", Item("lasso"), -1, 7);
  Store& store = *Store::StoreFind("general");
  ASSERT_EQ(store.items.size(), 2u);
  MItem& beans = **store.items.Find(100);
  EXPECT_EQ(beans.quantity(), 7);
  EXPECT_EQ(beans.buyValue(), 3) << "stacking keeps the first price";
  EXPECT_TRUE(beans.isStoreStock());
  // The lasso sits at 101, so stacking the second lot of beans used up no inventory id.
  MItem& lasso = **store.items.Find(101);
  EXPECT_EQ(lasso.buyValue(), 7);
  EXPECT_EQ(Store::CItem("general", "lasso"), -1);
  EXPECT_EQ(Store::CItem("general", "beans"), 7);
  // CItem answers 0 both for an item that is not stocked and for a store that does not exist, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(Store::CItem("general", "idol"), 0);
  EXPECT_EQ(Store::CItem("nowhere", "beans"), 0);

  // An unlimited entry survives buying, removal and clean-up; stacking onto it changes nothing.
  store.RemoveItem(101, 1);
  store.RemoveItem("lasso", -1);
  store.RemoveAllOfItem(101);
  Store::RemoveItem("general", "lasso", 5);
  store.CleanUpStock();
  EXPECT_EQ(Store::CItem("general", "lasso"), -1);

  store.RemoveItem(100, 2);
  EXPECT_EQ(Store::CItem("general", "beans"), 5);
  // This takes the last 5 of the 7 beans, and an entry that reaches zero is erased rather than
  // kept empty.
  store.RemoveItem("beans", 5);
  EXPECT_FALSE(store.items.Contains(100));
}

TEST_F(StoreStock, SoldItemsGoAtCleanUpButStockAndImportantStay) {
  Store& store = Store::StoreEnsure("general");
  store.AddStockItem(Item("beans"), 3, -1);
  auto sold1 = Item("lasso")->Clone();
  sold1->invid(7);
  sold1->isNew(true);
  store.AddItem(sold1.get(), 1, -1);
  // This clone gets no inventory id of its own, yet it must not merge with the first lasso: beans,
  // two lassos and the idol make four entries.
  auto sold2 = Item("lasso")->Clone();
  store.AddItem(sold2.get(), 1, -1);
  auto idol = Item("idol")->Clone();
  store.AddItem(idol.get(), 1, -1);
  ASSERT_EQ(store.items.size(), 4u);
  ASSERT_TRUE(store.items.Contains(7)) << "a sold item keeps the player's inventory id";
  EXPECT_FALSE((*store.items.Find(7))->isNew());
  EXPECT_FALSE((*store.items.Find(7))->isStoreStock());
  // Both lassos go. The beans stay because they are store stock, the idol because it is important.
  store.CleanUpStock();
  ASSERT_EQ(store.items.size(), 2u);
  EXPECT_EQ(Store::CItem("general", "beans"), 3);
  EXPECT_EQ(Store::CItem("general", "idol"), 1);
}

TEST_F(StoreStock, LoadingFilesEntriesUnderTheirOwnId) {
  Store store("x");
  auto a = Item("lasso")->Clone();
  a->invid(5);
  store.AddItemLoading(std::move(a));
  auto b = Item("beans")->Clone();
  b->invid(5);
  // Both items carry id 5, so the later one replaces the earlier: the size stays 1 and the entry
  // is now the beans.
  store.AddItemLoading(std::move(b));
  ASSERT_EQ(store.items.size(), 1u);
  EXPECT_EQ((*store.items.Find(5))->id, "beans");
  // A null item is ignored and leaves the stock as it was.
  store.AddItemLoading(nullptr);
  EXPECT_EQ(store.items.size(), 1u);
}
