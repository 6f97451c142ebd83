// The store screen on the demo's own templates over a test store: prices after the discount,
// the two lists and what each leaves out, buying (unlimited stock, the last unit, too little
// Meat) and selling (the last unit, a worn item), the confirmations, the sort orders in the
// permanent flags and the sort key, the directional keys with their wrap, progressive tiles
// from the pool, and the screen without a current store.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "data/player/Store.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/MenuScreenFixture.h"
#include "menus/states/StoreState.h"
#include "menus/store/NpcStore.h"
#include "menus/store/NpcStoreItem.h"

namespace {

using engine::KeyCode;
using Sort = NpcStore::SortOrder;
using Dir = NpcStoreItem::Direction;

// The reduction is the price times the discount over 100, rounded up to whole Meat, and the price
// is what remains, held between 0 and INT32_MAX. Example: 10 at 15 per cent gives 1.5, rounded up
// to 2, so the price is 8.
TEST(NpcStorePrices, TheDiscountIsTakenInWholeMeatAndNeverOverflows) {
  struct Case {
    int32_t base, discount, price;
    const char* what;
  };
  // INT32_MAX at 50 per cent has a product of 107374182350, which needs 64-bit arithmetic; its
  // half, 1073741823.5, rounds up and leaves 1073741823. The last row pins how rounding treats a
  // surcharge: it expects 14, not 15, so a rewrite of the rounding step shows up here.
  for (const Case& c : {Case{10, 15, 8, "a reduction of 1.5 rounds up to 2"}, Case{7, 10, 6, "0.7 rounds up to 1"},
                        Case{1, 50, 0, "the reduction is never below what is left"}, Case{99, 100, 0, "all off"},
                        Case{30, 0, 30, "no discount"}, Case{-5, 0, 0, "a price below 0 is free, not a payment"},
                        Case{INT32_MAX, 50, 1073741823, "b times d beyond 32 bits"},
                        Case{INT32_MAX, 100, 0, "all off the largest price"},
                        Case{INT32_MAX, -100, INT32_MAX, "a surcharge past the largest price is clamped"},
                        Case{10, -50, 14, "a negative discount is a surcharge"}})
    EXPECT_EQ(NpcStore::MeatDiscount(c.base, c.discount), c.price) << c.what;
}

// The tile is built by hand from bare objects, with no screen or store behind it, so only
// SetQuantity and the two parts it drives are under test.
TEST(NpcStoreTiles, QuantityShowsAStarForUnlimitedAndANumberFromTwo) {
  engine::GameObject* go = engine::GameObject::Create("tile");
  auto* tile = go->AddComponent<NpcStoreItem>();
  auto* textGo = engine::GameObject::Create("quantity");
  tile->quantityText = textGo->AddComponent<engine::Text>();
  tile->quantityBox = engine::GameObject::Create("box");
  struct Case {
    int32_t n;
    const char* text;
    bool fBox;
  };
  // One tile takes the rows in turn, so the order matters: the box is shown for -1, hidden for 0
  // and 1, and must come back for 2. Any negative count reads as unlimited, hence -7 beside -1.
  for (const Case& c : {Case{-1, "*", true}, Case{0, "", false}, Case{1, "", false}, Case{2, "2", true}, Case{-7, "*", true},
                        Case{12, "12", true}}) {
    tile->SetQuantity(c.n);
    EXPECT_EQ(tile->quantity(), c.n);
    EXPECT_EQ(tile->quantityText->text(), c.text) << c.n;
    EXPECT_EQ(tile->quantityBox->activeSelf(), c.fBox) << c.n;
  }
  engine::Destroy(go);
}

// Each test starts from the same small world: a current store with four stock entries and a 15 per
// cent discount, and a player with 12 Meat, a worn hat, three beans, a key and an unsellable
// scrap. The expected lists, prices and balances below all derive from these values, so a change
// here moves numbers in many tests.
class StoreScreen : public menutest::MenuScreenFixture {
 protected:
  // The steps build on each other: the base fixture first, then the item definitions, then the
  // stock and belongings that look those definitions up.
  void SetUp() override {
    MenuScreenFixture::SetUp();
    UseTestMapping({{Key::Menus_Inventory, KeyCode::I}, {Key::Menus_CloseMenu, KeyCode::Backspace},
                    {Key::UI_Up, KeyCode::UpArrow}, {Key::UI_Down, KeyCode::DownArrow}, {Key::UI_Left, KeyCode::LeftArrow},
                    {Key::UI_Right, KeyCode::RightArrow}, {Key::UI_Confirm, KeyCode::Return}, {Key::UI_Sort, KeyCode::Tab}});
    // The lasso has no buyvalue, and the tests find it at a base price of 30, ten times its
    // sellvalue. The spurs set their own 90, which ties with the tall hat, so a sort by price has
    // to fall back on the name.
    ModelManager::Instance().Parse(R"({"items": {
      "lasso": {"name": "Long Lasso", "category": "gear", "slot": "weapon", "sellvalue": 3},
      "spurs": {"name": "Silver Spurs", "category": "gear", "slot": "pants", "sellvalue": 4, "buyvalue": 90}
    }})", true);
    MPlayer& player = MPlayer::instance();
    // At 15 per cent, 90 loses 13.5, rounded up to 14, and costs 76; 30 loses 4.5, rounded up to
    // 5, and costs 25.
    player.SetInt("storepricereduction", 15);
    Store::SetCurrent("general", 600, -200);
    Store::AddStockItem("general", ModelManager::GetItem("tophat"), 1, -1);  // 90 -> 76
    // A quantity of -1 is unlimited stock: buying does not lower it, and the tile shows a star.
    Store::AddStockItem("general", ModelManager::GetItem("beans"), -1, -1);  // 10 -> 8
    Store::AddStockItem("general", ModelManager::GetItem("spurs"), 1, -1);   // 90 -> 76
    Store::AddStockItem("general", ModelManager::GetItem("lasso"), 2, -1);   // 30 -> 25
    // Give returns the id of the item it made. The gear slot holds that id, so the tests can tell
    // this very hat from another one, and a slot holding 0 is empty.
    hat = Give("hat");
    player.EquipItem("hat", hat);
    beans = Give("beans", 3);
    key = Give("key");
    Give("map_scrap");  // sells for nothing: not listed
  }

  // Looked up afresh at each call, because closing the store removes the screen; the result is
  // then null, which the closing tests check.
  NpcStore* Screen() { return engine::SceneGraph::instance().FindObjectOfType<NpcStore>(); }
  // Opens the store by name and lets every tile be made.
  NpcStore* Open() {
    main->PushStateByName("store");
    // The tiles are made over several frames, so the screen is not complete straight after the
    // push. Tests that read tiles need this wait.
    Frames(12);
    NpcStore* screen = Screen();
    // An ASSERT macro cannot be used in a function that returns a value, so a missing screen is
    // passed back as null and each caller asserts on it before use.
    if (screen) {
      EXPECT_FALSE(screen->loadingItems());
    }
    return screen;
  }
  static std::vector<std::string> Titles(const std::vector<std::shared_ptr<NpcStore::ItemRec>>& records) {
    std::vector<std::string> titles;
    for (const auto& r : records) titles.push_back(r->title);
    return titles;
  }
  // Null means either that no record has the title or that its tile has not been made yet. The
  // same title can stand in both lists, as the beans do, so the caller chooses the side by the
  // list it passes.
  static NpcStoreItem* Tile(const std::vector<std::shared_ptr<NpcStore::ItemRec>>& records, const std::string& title) {
    for (const auto& r : records)
      if (r->title == title) return r->nsi.get();
    return nullptr;
  }
  // A missing text component gives a marker of its own, so it cannot pass for a text that is
  // present but blank.
  static std::string TextOf(const engine::Ref<engine::Text>& text) { return text.get() ? text->text() : "<none>"; }
  static Store& General() { return *Store::StoreFind("general"); }

  int32_t hat = 0, beans = 0, key = 0;
};

TEST_F(StoreScreen, ListsTheStockAtDiscountedPricesAndTheSellableItemsAtTheirValue) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Top(), StoreState::NAME);
  EXPECT_TRUE(ClockState::IsPaused(ClockState::Clock::World));
  EXPECT_EQ(render.blur, 1);
  EXPECT_EQ(screen->storeDiscount(), 15);
  EXPECT_EQ(Titles(screen->storeRecords()), (std::vector<std::string>{"Can of Beans", "Long Lasso", "Silver Spurs", "Tall Hat"}));
  EXPECT_EQ(Titles(screen->playerRecords()), (std::vector<std::string>{"Antique Key", "Can of Beans", "Dusty Hat"}))
      << "the map scrap sells for nothing";
  // A stock record keeps the undiscounted price while its tile holds the price to pay, so the two
  // are checked apart: 90 and 76 for the tall hat. On the player's side both are the sell value,
  // untouched by the discount.
  struct Price {
    const char* title;
    bool fStore;
    int32_t recordMeat, tileMeat;
    const char* qty;
  };
  for (const Price& p : {Price{"Tall Hat", true, 90, 76, ""}, Price{"Can of Beans", true, 10, 8, "*"},
                         Price{"Long Lasso", true, 30, 25, "2"}, Price{"Can of Beans", false, 1, 1, "3"},
                         Price{"Dusty Hat", false, 5, 5, ""}}) {
    const auto& records = p.fStore ? screen->storeRecords() : screen->playerRecords();
    auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r->title == p.title; });
    // Stops the test here if the title is not listed, since the lines below dereference the
    // iterator.
    ASSERT_NE(it, records.end()) << p.title;
    EXPECT_EQ((*it)->meat, p.recordMeat) << p.title;
    NpcStoreItem* tile = (*it)->nsi.get();
    ASSERT_NE(tile, nullptr) << p.title;
    EXPECT_EQ(tile->meat(), p.tileMeat) << p.title;
    EXPECT_EQ(TextOf(tile->priceText), std::to_string(p.tileMeat)) << p.title;
    EXPECT_EQ(TextOf(tile->quantityText), p.qty) << p.title;
    EXPECT_EQ(tile->isStoreItem, p.fStore) << p.title;
  }
  EXPECT_TRUE(Tile(screen->playerRecords(), "Dusty Hat")->isEquipped);
  EXPECT_EQ(TextOf(screen->yourMeatText), "12");
  EXPECT_EQ(NpcStoreItem::selected(), Tile(screen->storeRecords(), "Can of Beans")) << "the key step picks the first stock tile";
}

// The purchase runs from a tile click through the confirm key: 12 Meat less 8 leaves 4. A second
// press then meets the same selection with too little Meat.
TEST_F(StoreScreen, BuyingFromUnlimitedStockKeepsTheEntrySelectedAndTakesTheDiscountedPrice) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  NpcStoreItem* tile = Tile(screen->storeRecords(), "Can of Beans");
  tile->OnClick();
  EXPECT_EQ(TextOf(screen->transactButtonText), "BUY FOR");
  EXPECT_EQ(TextOf(screen->transactButtonMeatText), "8");
  EXPECT_EQ(TextOf(screen->transactTitleText), "BUY");
  EXPECT_EQ(TextOf(screen->countLabel), "You have 3 of these.");
  Tap(KeyCode::Return);
  Frames(3);
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.meat(), 4);
  EXPECT_EQ(player.CItem("beans"), 4);
  EXPECT_EQ(Store::CItem("general", "beans"), -1) << "unlimited stock stays";
  // The tile is looked up again after the purchase instead of reusing the earlier pointer, so the
  // check holds even if the refresh gave the record another tile.
  EXPECT_EQ(NpcStoreItem::selected(), Tile(screen->storeRecords(), "Can of Beans"));
  EXPECT_EQ(TextOf(screen->yourMeatText), "4");
  EXPECT_EQ(TextOf(screen->countLabel), "You have 4 of these.");
  EXPECT_EQ(TextOf(Tile(screen->playerRecords(), "Can of Beans")->quantityText), "4");
  EXPECT_TRUE(dialogs.confirms.empty());

  EXPECT_FALSE(screen->transactButton->interactable) << "the entry stays selected, and 4 Meat no longer buys it";
  Tap(KeyCode::Return);  // 4 left: another 8 is too much
  Frames(2);
  EXPECT_EQ(player.meat(), 4) << "Meat never goes below 0";
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Not enough Meat");
  EXPECT_EQ(dialogs.confirms[0].message, "You don't have enough Meat to buy that.");
  EXPECT_EQ(dialogs.confirms[0].yes, "Dang");
  EXPECT_EQ(dialogs.confirms[0].no, "");
  EXPECT_EQ(player.CItem("beans"), 4);
}

// The two ways to buy differ when Meat is short: the button is disabled and ignores a press, while
// the confirm key still reaches the purchase and opens the message box.
TEST_F(StoreScreen, TooLittleMeatTurnsTheButtonOffAndTheConfirmKeyAsksForMore) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  Tile(screen->storeRecords(), "Tall Hat")->OnClick();
  ASSERT_TRUE(screen->transactButton->gameObject().activeSelf());
  EXPECT_FALSE(screen->transactButton->interactable) << "76 Meat with 12";
  screen->transactButton->Press();
  EXPECT_TRUE(dialogs.confirms.empty()) << "the button takes no click";
  Tap(KeyCode::Return);
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Not enough Meat");
  EXPECT_EQ(Top(), "confirm");
  Tap(KeyCode::Return);  // the box has its own legend group: the store reads no keys under it
  EXPECT_EQ(dialogs.confirms.size(), 1u);
  // Answering closes the box and returns to the store; even a yes buys nothing, so the 12 Meat and
  // the empty tall hat count stand.
  dialogs.Answer(true);
  EXPECT_EQ(MPlayer::instance().meat(), 12);
  EXPECT_EQ(MPlayer::instance().CItem("tophat"), 0);
  EXPECT_EQ(Top(), StoreState::NAME);
}

TEST_F(StoreScreen, BuyingTheLastUnitFreesItsTileAndTheKeysPickTheFirstStockTile) {
  // Set before the store opens, so the tall hat at 76 can be paid for and 24 is left.
  MPlayer::instance().SetInt("meat", 100);
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  NpcStoreItem* hatTile = Tile(screen->storeRecords(), "Tall Hat");
  hatTile->OnClick();
  screen->transactButton->Press();  // by pointer
  Frames(3);
  EXPECT_EQ(MPlayer::instance().meat(), 24);
  EXPECT_EQ(MPlayer::instance().CItem("tophat"), 1);
  EXPECT_EQ(Store::CItem("general", "tophat"), 0);
  EXPECT_EQ(Titles(screen->storeRecords()), (std::vector<std::string>{"Can of Beans", "Long Lasso", "Silver Spurs"}));
  EXPECT_EQ(NpcStoreItem::selected(), Tile(screen->storeRecords(), "Can of Beans"));
  // The stock's tile went back to the pool, and the hat's new record in the player's list took it.
  EXPECT_EQ(Tile(screen->playerRecords(), "Tall Hat"), hatTile);
  EXPECT_FALSE(hatTile->isStoreItem);
  EXPECT_EQ(hatTile->meat(), 9) << "now at its sell value";
  // One tile was freed by the sold-out stock entry and one was taken for the player's new record,
  // so the pool ends up empty. A count above 0 would mean a new tile was made while a free one
  // waited.
  EXPECT_EQ(screen->pooledTiles(), 0u);
  // The hat slot was already filled, so the purchase leaves it alone.
  EXPECT_EQ(*MPlayer::instance().gear.Find("hat"), hat) << "the worn hat stays on";
}

// Two sales cover both selection cases. The key at position 0 leaves beans to move into its place;
// the hat at position 1 leaves a list of one, so the selection falls back to the last tile. Meat
// goes 12, then 14 for the key, then 19 for the hat.
TEST_F(StoreScreen, SellingTheLastUnitSelectsTheTileNowAtItsPlaceAndCloseDropsWhatWasSold) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  Tile(screen->playerRecords(), "Antique Key")->OnClick();
  EXPECT_EQ(TextOf(screen->transactButtonText), "SELL FOR");
  EXPECT_EQ(TextOf(screen->transactTitleText), "SELL");
  EXPECT_FALSE(screen->countLabel->gameObject().activeSelf()) << "no count for the player's own tiles";
  Tap(KeyCode::Return);
  Frames(3);
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.meat(), 14);
  EXPECT_EQ(player.CItem("key"), 0);
  EXPECT_EQ(Store::CItem("general", "key"), 1) << "the sold key joins the store";
  EXPECT_EQ(Titles(screen->playerRecords()), (std::vector<std::string>{"Can of Beans", "Dusty Hat"}));
  EXPECT_EQ(NpcStoreItem::selected(), Tile(screen->playerRecords(), "Can of Beans")) << "the tile now at position 0";
  EXPECT_NE(Tile(screen->storeRecords(), "Antique Key"), nullptr);

  Tile(screen->playerRecords(), "Dusty Hat")->OnClick();
  // Selling the worn hat asks first; no keeps it.
  Tap(KeyCode::Return);
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Really sell this?");
  EXPECT_EQ(dialogs.confirms[0].message, "This item is currently equipped. Are you sure you want to sell it?");
  EXPECT_EQ(dialogs.confirms[0].yes, "Yes");
  EXPECT_EQ(dialogs.confirms[0].no, "No");
  // A no leaves the hat, its slot and the selection as they were, which is why the next press of
  // the confirm key asks about the same hat again.
  dialogs.Answer(false);
  Frames(2);
  EXPECT_EQ(player.CItem("hat"), 1);
  EXPECT_EQ(*player.gear.Find("hat"), hat);
  Tap(KeyCode::Return);
  dialogs.Answer(true);
  Frames(3);
  EXPECT_EQ(player.CItem("hat"), 0);
  // The slot's entry remains after the sale and holds 0, so Find still returns a pointer to read.
  EXPECT_EQ(*player.gear.Find("hat"), 0) << "the slot is emptied";
  EXPECT_EQ(player.meat(), 19);
  EXPECT_EQ(NpcStoreItem::selected(), Tile(screen->playerRecords(), "Can of Beans")) << "the last tile: position 1 is past the end";

  // Items the player sold stay in the store only while the screen is open; the original stock is
  // kept. The key had a count of 1 a moment ago and must now have none.
  screen->Close();
  Frames(2);
  EXPECT_EQ(Top(), "gameplay");
  EXPECT_EQ(Store::CItem("general", "key"), 0) << "what was sold cannot be bought back after leaving";
  EXPECT_EQ(Store::CItem("general", "hat"), 0);
  EXPECT_EQ(Store::CItem("general", "beans"), -1) << "stock stays";
  EXPECT_EQ(Screen(), nullptr);
  EXPECT_FALSE(ClockState::IsPaused(ClockState::Clock::World));
}

TEST_F(StoreScreen, LeavingByTheMenuKeyAlsoDropsWhatWasSold) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  Tile(screen->playerRecords(), "Antique Key")->OnClick();
  Tap(KeyCode::Return);
  Frames(2);
  ASSERT_EQ(Store::CItem("general", "key"), 1);
  // Backspace is mapped to the close-menu key in SetUp. This way out does not go through the
  // test's own call to Close, yet the sold items must be dropped here as well.
  Tap(KeyCode::Backspace);
  Frames(2);
  EXPECT_EQ(Top(), "gameplay");
  EXPECT_EQ(Store::CItem("general", "key"), 0);
  EXPECT_EQ(Store::CItem("general", "tophat"), 1) << "stock stays";
}

TEST_F(StoreScreen, SortOrdersLiveInThePermanentFlagsAndTheSortKeyCyclesTheSelectedSide) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  // The lambda captures the screen variable by reference, so after screen is reassigned further
  // down it searches the new screen. A capture by value would leave it with the closed one. It
  // gives null when the path, such as panel/stock/sort/Meat, does not exist.
  auto toggle = [&](const char* side, const char* name) {
    engine::Transform* t = screen->transform().Find(std::string("panel/") + side + "/sort/" + name);
    return t ? t->gameObject().GetComponent<engine::Toggle>() : nullptr;
  };
  ASSERT_NE(toggle("stock", "Meat"), nullptr);
  EXPECT_TRUE(toggle("stock", "Name")->isOn());
  toggle("stock", "Meat")->SetIsOn(true);
  Frames(2);
  EXPECT_EQ(screen->storeSort(), Sort::Meat);
  // Meat is stored as 1. The fallback of -1 is no valid order, so a flag that was never written
  // fails the check.
  EXPECT_EQ(MPlayer::instance().permaflags->GetInt(NpcStore::KEY_STORE_STOCK_SORT_ORDER, -1), 1);
  // Price sorts from high to low: the two at 90 are ordered by name, then come 30 and 10.
  // Discounted prices are not used for the order.
  EXPECT_EQ(Titles(screen->storeRecords()), (std::vector<std::string>{"Silver Spurs", "Tall Hat", "Long Lasso", "Can of Beans"}))
      << "undiscounted price, then name";
  EXPECT_EQ(screen->storeRecords()[0]->nsi->transform().GetSiblingIndex(), 0) << "the tiles follow the order";

  // The sort key, with a player tile selected: the player's side goes Name -> Meat.
  Tile(screen->playerRecords(), "Dusty Hat")->OnClick();
  // The sort key acts on the side of the selected tile, so the click on the hat comes first. The
  // sell values of 5, 2 and 1 then put hat, key and beans in that order.
  Tap(KeyCode::Tab);
  Frames(2);
  EXPECT_EQ(screen->playerSort(), Sort::Meat);
  EXPECT_EQ(MPlayer::instance().permaflags->GetInt(NpcStore::KEY_STORE_PLAYER_SORT_ORDER, -1), 1);
  EXPECT_EQ(Titles(screen->playerRecords()), (std::vector<std::string>{"Dusty Hat", "Antique Key", "Can of Beans"}));
  EXPECT_EQ(NpcStoreItem::selected(), screen->playerRecords()[0]->nsi.get()) << "the first tile of that side";
  Tap(KeyCode::Tab);
  Tap(KeyCode::Tab);
  EXPECT_EQ(screen->playerSort(), Sort::Name) << "New, then back to the first toggle";

  // Another store, another screen: the orders are the player's, not the store's.
  screen->Close();
  Frames(2);
  // The second store has its own stock but inherits the orders: Meat for the stock side, and Name
  // for the player's side, which the sort key had brought round again.
  Store::SetCurrent("other", 0, 0);
  Store::AddStockItem("other", ModelManager::GetItem("lasso"), 1, -1);
  screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->storeSort(), Sort::Meat);
  EXPECT_TRUE(toggle("stock", "Meat")->isOn());
  EXPECT_FALSE(toggle("stock", "Name")->isOn());
  EXPECT_EQ(screen->playerSort(), Sort::Name);
}

// The flags are written before the screen opens, so it starts from bad values. 9 is brought down
// to New, the last order, and -3 up to Name, the first.
TEST_F(StoreScreen, AStoredSortOrderOutOfRangeIsBroughtIntoRange) {
  MPlayer::instance().permaflags->SetInt(NpcStore::KEY_STORE_STOCK_SORT_ORDER, 9);
  MPlayer::instance().permaflags->SetInt(NpcStore::KEY_STORE_PLAYER_SORT_ORDER, -3);
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->storeSort(), Sort::New);
  EXPECT_EQ(screen->playerSort(), Sort::Name);
  EXPECT_TRUE(Logged("Store sort order [9]"));
}

// The walk is one continuous path, each step starting from the tile the previous one selected.
// With four stock tiles it goes 0, 1, 2, 1, 0, wraps to 3 and back to 0, then crosses to the
// player's column.
TEST_F(StoreScreen, TheDirectionalKeysMoveBetweenTilesAndWrapUpAndDown) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  auto store = [&](int i) { return screen->storeRecords()[static_cast<size_t>(i)]->nsi.get(); };
  auto mine = [&](int i) { return screen->playerRecords()[static_cast<size_t>(i)]->nsi.get(); };
  ASSERT_EQ(NpcStoreItem::selected(), store(0));
  auto at = [&](KeyCode key) {
    Tap(key);
    return NpcStoreItem::selected();
  };
  EXPECT_EQ(at(KeyCode::DownArrow), store(1));
  EXPECT_EQ(at(KeyCode::DownArrow), store(2));
  EXPECT_EQ(at(KeyCode::UpArrow), store(1));
  EXPECT_EQ(at(KeyCode::UpArrow), store(0));
  EXPECT_EQ(at(KeyCode::UpArrow), store(3)) << "up at the top wraps to the bottom of the column";
  EXPECT_EQ(at(KeyCode::DownArrow), store(0)) << "down at the bottom wraps to the top";
  EXPECT_EQ(at(KeyCode::LeftArrow), store(0)) << "left at the edge: nothing lies that way";
  EXPECT_EQ(at(KeyCode::RightArrow), mine(0)) << "right crosses into the player's list";
  EXPECT_EQ(at(KeyCode::DownArrow), mine(1));
  EXPECT_EQ(at(KeyCode::RightArrow), mine(1)) << "left and right never wrap";
  EXPECT_EQ(at(KeyCode::LeftArrow), store(1)) << "back across, in the same row";
}

TEST_F(StoreScreen, TilesAreMadeAFewPerFrameWhileTheLoadingMarkShows) {
  // Open is not used here because it runs twelve frames, by which time the tiles would be
  // finished. The limit has to be lowered to 1 before the first frame.
  main->PushStateByName("store");
  NpcStore* screen = Screen();
  ASSERT_NE(screen, nullptr);
  screen->maxItemLoadEachFrame = 1;
  // Counts the records that have a tile, over both lists. The records themselves exist from the
  // start of loading; their tiles follow.
  auto made = [&] {
    size_t n = 0;
    for (const auto* list : {&screen->storeRecords(), &screen->playerRecords()})
      for (const auto& r : *list) n += r->nsi.get() ? 1 : 0;
    return n;
  };
  engine::Transform* loading = screen->transform().Find("panel/loading");
  engine::Transform* ready = screen->transform().Find("panel/ready");
  ASSERT_TRUE(loading && ready);
  std::vector<size_t> counts;
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    counts.push_back(made());
    if (i == 0) {
      EXPECT_TRUE(loading->gameObject().activeSelf());
      EXPECT_FALSE(ready->gameObject().activeSelf());
    }
  }
  // The eighth frame repeats 7, showing that loading stops once each record has a tile.
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 7})) << "one tile a frame, 4 for sale and 3 of the player's";
  EXPECT_FALSE(screen->loadingItems());
  EXPECT_FALSE(loading->gameObject().activeSelf());
  EXPECT_TRUE(ready->gameObject().activeSelf());
}

TEST_F(StoreScreen, WithoutACurrentStoreTheStockIsEmptyAndTradesAreRefused) {
  // Undoes the current store chosen in SetUp before the screen opens. The player's three items are
  // still listed, so a sale can be tried and must change neither the items nor the Meat.
  Store::ResetCurrent();
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->storeRecords().empty());
  EXPECT_EQ(screen->playerRecords().size(), 3u);
  EXPECT_TRUE(Logged("without a current store"));
  EXPECT_EQ(NpcStoreItem::selected(), screen->playerRecords()[0]->nsi.get()) << "the first player tile when there is no stock";
  // The first player tile is the key, so this press tries to sell it.
  Tap(KeyCode::Return);
  Frames(2);
  EXPECT_EQ(MPlayer::instance().CItem("key"), 1);
  EXPECT_EQ(MPlayer::instance().meat(), 12);
  EXPECT_TRUE(Logged("No current store: the sale of [key] is refused"));
  screen->Close();
  Frames(2);
  EXPECT_EQ(Top(), "gameplay");
}

TEST_F(StoreScreen, TheCountLabelUsesTheSingleFormatForOneAndHidesForNone) {
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  // The formats are replaced after opening and before the clicks, as the label is filled on
  // selection. The plural one uses its placeholder twice to check that both places are filled.
  screen->countLabelFormatSingle = "Just {0} of these.";
  screen->countLabelFormatMultiple = "{0} of these, {0} in all.";
  struct Case {
    const char* title;
    bool fStore;
    const char* label;  // none: hidden
  };
  // The lasso is given after the lists were built, so the label can say 1 only if the count is
  // read from the player at the click.
  Give("lasso");
  // The label is hidden in two different cases: the player owns none of the stock item, as with
  // the tall hat, or the selected tile is the player's own.
  for (const Case& c : {Case{"Long Lasso", true, "Just 1 of these."}, Case{"Can of Beans", true, "3 of these, 3 in all."},
                        Case{"Tall Hat", true, nullptr}, Case{"Can of Beans", false, nullptr}}) {
    NpcStoreItem* tile = Tile(c.fStore ? screen->storeRecords() : screen->playerRecords(), c.title);
    ASSERT_NE(tile, nullptr) << c.title;
    tile->OnClick();
    EXPECT_EQ(screen->countLabel->gameObject().activeSelf(), c.label != nullptr) << c.title;
    if (c.label) {
      EXPECT_EQ(TextOf(screen->countLabel), c.label);
    }
  }
  // With nothing selected, the trade button goes away and the description falls back to its
  // standing text.
  NpcStoreItem::DeselectAll();
  EXPECT_FALSE(screen->transactButton->gameObject().activeSelf());
  EXPECT_EQ(TextOf(screen->selectedItemDescription), screen->noItemSelectedText);
}

}  // namespace

namespace {

// A tile's rectangle lies inside its list's viewport (within a pixel).
bool FInsideView(NpcStoreItem& tile) {
  auto* scroll = tile.GetComponentInParent<engine::ScrollRect>();
  auto* rect = tile.GetComponent<engine::RectTransform>();
  // A tile outside a scroll list counts as not in view, so a broken hierarchy fails the positive
  // checks.
  if (!scroll || !rect) return false;
  engine::Vec3 t[4], v[4];
  rect->GetWorldCorners(t);
  scroll->viewRect()->GetWorldCorners(v);
  // Corner 0 is the bottom left and corner 2 the top right, with y upwards. Only the vertical
  // extent is compared, and a tile that is partly cut off counts as outside.
  return t[0].y >= v[0].y - 1 && t[2].y <= v[2].y + 1;
}

TEST_F(StoreScreen, ALongListScrollsTheSelectedTileIntoView) {
  std::string items;
  // Makes crate_0 to crate_15 with the names Crate A to Crate P. Single letters keep the name
  // order equal to the number order, which digits would not: 10 sorts before 2.
  for (int i = 0; i < 16; ++i)
    items += std::string(i ? "," : "") + "\"crate_" + std::to_string(i) + "\": {\"name\": \"Crate " + char('A' + i) +
             "\", \"category\": \"junk\", \"sellvalue\": 1}";
  // The definitions must be parsed before the next line looks them up to stock them. Sixteen
  // crates and the four entries from SetUp make twenty.
  ModelManager::Instance().Parse("{\"items\": {" + items + "}}", true);
  for (int i = 0; i < 16; ++i) Store::AddStockItem("general", ModelManager::GetItem("crate_" + std::to_string(i)), 1, -1);
  NpcStore* screen = Open();
  ASSERT_NE(screen, nullptr);
  // Twenty stock tiles and three of the player's take longer to make than the usual seven, so more
  // frames are allowed before the last tile is used.
  Frames(20);
  ASSERT_EQ(screen->storeRecords().size(), 20u);
  NpcStoreItem* first = screen->storeRecords().front()->nsi.get();
  // In name order the list begins with Can of Beans and ends with Tall Hat, the crates lying
  // between them.
  NpcStoreItem* last = screen->storeRecords().back()->nsi.get();
  ASSERT_TRUE(first && last);
  EXPECT_TRUE(FInsideView(*first));
  EXPECT_FALSE(FInsideView(*last)) << "twenty tiles outgrow the list";
  Tap(KeyCode::UpArrow);  // wraps to the bottom
  EXPECT_EQ(NpcStoreItem::selected(), last);
  EXPECT_TRUE(FInsideView(*last)) << "the list scrolled down to it";
  // The first tile leaving the view shows that the list really moved; otherwise a viewport tall
  // enough for both would pass.
  EXPECT_FALSE(FInsideView(*first));
  Tap(KeyCode::DownArrow);  // and back to the top
  EXPECT_EQ(NpcStoreItem::selected(), first);
  EXPECT_TRUE(FInsideView(*first));
}

}  // namespace
