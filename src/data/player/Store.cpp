/*
 * Manages store stock held in the player's stores map, along with the static id and position of
 * the current store. The static methods taking a store id find the store and forward to the member
 * versions; adding creates a missing store, while removing and counting do not. Stock and sold
 * items share one insertion path and differ in a flag, which CleanUpStock later uses to decide
 * what to drop. An entry with a negative quantity is unlimited, and neither adding to it nor
 * removing from it changes it.
 */
#include "data/player/Store.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "data/player/MPlayer.h"
#include "engine/core/Resets.h"

namespace {
// The variable exists for its initialiser, which registers the reset during static initialisation.
const bool s_registeredReset = engine::Resets::Register(&Store::ResetCurrent);
}  // namespace

std::optional<std::string> Store::s_strIdCurrent;
int32_t Store::xCurrent = 0;
int32_t Store::yzCurrent = 0;

Store* Store::current() {
  if (!s_strIdCurrent || s_strIdCurrent->empty()) return nullptr;
  // Looking the id up on each call, instead of keeping a pointer, means that a load which replaces
  // the player's stores leaves nothing dangling.
  return StoreFind(*s_strIdCurrent);
}

void Store::SetCurrent(const std::string& id, int32_t x, int32_t yz) {
  s_strIdCurrent = id;
  xCurrent = x;
  yzCurrent = yz;
  // Creating the store here lets current() find it right afterwards, provided the id is not empty.
  StoreEnsure(id);
}

Store& Store::StoreEnsure(const std::string& id) {
  auto& stores = MPlayer::instance().stores;
  // A key that holds a null pointer counts as missing and gets a new store.
  if (std::shared_ptr<Store>* found = stores.Find(id); found && *found) return **found;
  return *stores.Set(id, std::make_shared<Store>(id));
}

Store* Store::StoreFind(const std::string& id) {
  std::shared_ptr<Store>* found = MPlayer::instance().stores.Find(id);
  return found ? found->get() : nullptr;
}

void Store::AddStockItem(const std::string& storeId, MItem* item, int32_t qty, int32_t meat) {
  StoreEnsure(storeId).AddStockItem(item, qty, meat);
}

void Store::AddStockItem(MItem* item, int32_t qty, int32_t meat) { AddItemInternal(item, qty, meat, true); }

void Store::AddItem(MItem* item, int32_t qty, int32_t meat) { AddItemInternal(item, qty, meat, false); }

// For a stackable item already present only the quantity changes: 10 plus 3 gives 13, while the
// entry keeps its price and its stock flag. Other items always get an entry from a clone, so the
// caller's item is not altered.
void Store::AddItemInternal(MItem* item, int32_t qty, int32_t meat, bool isStock) {
  if (!item) return;
  if (item->isStackable()) {
    if (std::optional<int32_t> invid = FirstWithId(item->id)) {
      MItem& entry = **items.Find(*invid);
      if (entry.quantity() >= 0)
        entry.quantity(static_cast<int32_t>(std::clamp<int64_t>(int64_t{entry.quantity()} + qty, INT32_MIN, INT32_MAX)));
      return;
    }
  }
  std::shared_ptr<MItem> copy = item->Clone();
  copy->isStoreStock(isStock);
  // An item that has an id keeps it, so a sold item can be filed under the id it had before.
  if (copy->invid() == MItem::INVID_INVALID) copy->invid(MItem::invidNew());
  copy->quantity(qty);
  copy->isNew(false);
  // A price of 0 is a real price and is stored; only a negative one keeps the item's own value.
  if (meat >= 0) copy->buyValue(meat);
  // The id must be read before the move, which leaves copy null.
  int32_t invid = copy->invid();
  items.Set(invid, std::move(copy));
}

void Store::AddItemLoading(std::shared_ptr<MItem> item) {
  if (!item) return;
  int32_t invid = item->invid();
  items.Set(invid, std::move(item));
}

std::optional<int32_t> Store::FirstWithId(const std::string& itemId) const {
  for (const auto& [invid, entry] : items)
    if (entry && entry->id == itemId) return invid;
  return std::nullopt;
}

void Store::RemoveItem(const std::string& storeId, const std::string& itemId, int32_t qty) {
  if (Store* store = StoreFind(storeId)) store->RemoveItem(itemId, qty);
}

void Store::RemoveItem(const std::string& itemId, int32_t qty) {
  std::optional<int32_t> key = FirstWithId(itemId);
  if (!key) return;
  MItem& entry = **items.Find(*key);
  int32_t have = entry.quantity();
  if (have < 0) return;
  // A negative qty means everything. With 5 in stock, 2 leaves 3, while 5, 9 or -1 drops the
  // entry.
  if (qty < 0 || qty >= have) {
    if (entry.invid() != MItem::INVID_INVALID) items.Remove(entry.invid());
  } else {
    entry.quantity(have - qty);
  }
}

void Store::RemoveItem(int32_t invid, int32_t qty) {
  std::shared_ptr<MItem>* found = items.Find(invid);
  if (!found || !*found) return;
  int32_t have = (*found)->quantity();
  if (have < 0) return;
  if (qty < 0 || qty >= have)
    items.Remove(invid);
  else
    (*found)->quantity(have - qty);
}

int32_t Store::CItem(const std::string& storeId, const std::string& itemId) {
  Store* store = StoreFind(storeId);
  if (!store) return 0;
  std::optional<int32_t> key = store->FirstWithId(itemId);
  return key ? (*store->items.Find(*key))->quantity() : 0;
}

void Store::CleanUpStock() {
  // Ids are gathered first because RemoveItem erases from the map this loop walks through.
  std::vector<int32_t> sold;
  for (const auto& [invid, entry] : items)
    if (entry && !entry->isStoreStock() && !entry->isImportant()) sold.push_back(invid);
  for (int32_t invid : sold) RemoveItem(invid, -1);
}

void Store::ResetCurrent() {
  s_strIdCurrent.reset();
  xCurrent = 0;
  yzCurrent = 0;
}
