#pragma once
// The stock of one NPC store, kept in the player record by store id: stock put there by scripts
// (a negative quantity is unlimited) and the items the player sold, plus the current store.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/util/InsertionMap.h"
#include "data/records/MItem.h"

class Store {
 public:
  // The id of the store currently open; none when no store was set.
  static std::optional<std::string> s_strIdCurrent;
  // The store's entries by inventory id.
  InsertionMap<int32_t, std::shared_ptr<MItem>> items;
  // Where the current store stands (read by the store screen's preview).
  static int32_t xCurrent;
  static int32_t yzCurrent;
  std::string id;

  Store() = default;
  explicit Store(std::string id) : id(std::move(id)) {}

  // The player's store whose id is the current one; none without one.
  static Store* current();
  static void SetCurrent(const std::string& id, int32_t x, int32_t yz);
  // The player's store with that id, made empty and added when missing.
  static Store& StoreEnsure(const std::string& id);
  static Store* StoreFind(const std::string& id);

  // Adds item as stock: qty negative means unlimited; meat is the price, or negative to keep the
  // item's own buy value.
  static void AddStockItem(const std::string& storeId, MItem* item, int32_t qty, int32_t meat);
  void AddStockItem(MItem* item, int32_t qty, int32_t meat);
  // Adds an item the player sold.
  void AddItem(MItem* item, int32_t qty, int32_t meat);
  // Puts a loaded entry under its own inventory id, replacing an entry with that id.
  void AddItemLoading(std::shared_ptr<MItem> item);

  static void RemoveItem(const std::string& storeId, const std::string& itemId, int32_t qty);
  // Acts on the first entry with that data id only; unlimited entries stay.
  void RemoveItem(const std::string& itemId, int32_t qty);
  // The entry with that inventory id; unlimited entries stay.
  void RemoveItem(int32_t invid, int32_t qty);
  void RemoveAllOfItem(int32_t invid) { RemoveItem(invid, -1); }
  void RemoveAllOfItem(const std::string& itemId) { RemoveItem(itemId, -1); }

  // The quantity of the store's first entry with that data id (negative when unlimited); 0 when
  // the store or the entry is missing.
  static int32_t CItem(const std::string& storeId, const std::string& itemId);
  // Drops the sold items that are neither stock nor important.
  void CleanUpStock();

  void AddItemInternal(MItem* item, int32_t qty, int32_t meat, bool isStock);

  // Forgets the current store (tests).
  static void ResetCurrent();

 private:
  // The inventory id of the first entry with that data id, or none.
  std::optional<int32_t> FirstWithId(const std::string& itemId) const;
};
