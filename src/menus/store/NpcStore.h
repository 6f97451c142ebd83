#pragma once
// The store screen: the current store's stock and the player's sellable items as two lists of
// tiles, the selected item's description with a buy or sell button and its price, the player's
// Meat, how many of the selected stock item the player holds, and a preview of the store's
// location. Each list sorts by name, price or newness; both orders live in the permanent flags.
// Tiles are pooled and made a few per frame; records keep their tiles across rebuilds, so a
// rebuild after a trade touches only quantities and order. Buying and selling go through the
// confirm box where the player must be told or asked. Keys (controller or keyboard) move the
// selection between tiles, trade, cycle the selected side's sort order and close the screen.
// Without a current store the stock is empty and every trade is refused with a log line.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
class ToggleGroup;
class Transform;
}  // namespace engine
class ControlLegend;
class MItem;
class NpcStoreItem;
class Store;

class NpcStore : public engine::Component {
 public:
  static constexpr const char* KEY_STORE_PLAYER_SORT_ORDER = "__store_player_sort_order__";
  static constexpr const char* KEY_STORE_STOCK_SORT_ORDER = "__store_stock_sort_order__";

  enum class SortOrder : int32_t { Name = 0, Meat = 1, New = 2, Max = 3 };

  struct ItemRec {
    std::shared_ptr<MItem> item;
    engine::Ref<NpcStoreItem> nsi;
    int32_t meat = 0;
    std::string title;
    int32_t timestamp = 0;
  };

  // Set by the template.
  engine::TemplateHandle itemPrefab;
  engine::Ref<engine::Transform> playerItemParent;
  engine::Ref<engine::Transform> storeItemParent;
  engine::Ref<engine::Text> selectedItemDescription;
  std::string noItemSelectedText = "Click an item in your inventory or the store.";
  engine::Ref<engine::Button> transactButton;
  engine::Ref<engine::Text> transactButtonText;
  engine::Ref<engine::Text> transactButtonMeatText;
  std::string sellText = "SELL FOR";
  std::string buyText = "BUY FOR";
  engine::Ref<engine::Text> transactTitleText;
  std::string sellTitle = "SELL";
  std::string buyTitle = "BUY";
  engine::Ref<engine::Text> yourMeatText;
  engine::Ref<engine::GameObject> equippedLabel;
  engine::Ref<engine::Text> countLabel;
  std::string countLabelFormatSingle = "You have {0} of these.";
  std::string countLabelFormatMultiple = "You have {0} of these.";
  engine::Ref<engine::ToggleGroup> playerSortGroup;
  engine::Ref<engine::ToggleGroup> storeSortGroup;
  engine::Ref<ControlLegend> playerSortControlLegend;
  engine::Ref<ControlLegend> storeSortControlLegend;
  engine::Ref<engine::GameObject> selectedItemControlLegend;
  std::vector<engine::Ref<engine::GameObject>> loadingObjects;
  std::vector<engine::Ref<engine::GameObject>> loadedObjects;
  int32_t maxItemLoadEachFrame = 1;
  engine::Event<> onClose;

  // Cleans up the current store's sold items and asks to close.
  void Close();
  // Drops the items the player sold from the current store (not stock, not important).
  void CleanUpStock();
  // Buys or sells the selected tile.
  void HandleBuySell();
  void HandleSelectItem(NpcStoreItem* tile);
  void HandleSortPlayer(SortOrder order);
  void HandleSortStore(SortOrder order);
  bool FTrySelectDefaultItem();
  bool FTrySelectDefaultItem(bool fStore);
  // The price after the screen's discount: b - (b * d + 99) / 100, never below 0.
  int32_t MeatDiscount(int32_t meatBase) const { return MeatDiscount(meatBase, m_storeDiscount); }
  static int32_t MeatDiscount(int32_t meatBase, int32_t discount);
  void PopulateLists(int32_t invidSelect, int32_t iNsiSelect, bool fSelectInStore);
  void SortPlayerItems();
  void SortStoreItems();
  void UpdateMeat();
  void UpdateSelectedItemCountLabel(NpcStoreItem* tile);
  static void SortItems(std::vector<std::shared_ptr<ItemRec>>& records, SortOrder order);
  static SortOrder SortOrderFromName(const std::string& name, bool& fKnown);

  // Read access for the state and for tests.
  const std::vector<std::shared_ptr<ItemRec>>& playerRecords() const { return m_aryIrPlayer; }
  const std::vector<std::shared_ptr<ItemRec>>& storeRecords() const { return m_aryIrStore; }
  SortOrder playerSort() const { return m_sortPlayerCur; }
  SortOrder storeSort() const { return m_sortStoreCur; }
  bool loadingItems() const { return m_fLoadingItems; }
  int32_t storeDiscount() const { return m_storeDiscount; }
  size_t pooledTiles() const { return m_aryNsiCache.size(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Rebuild();
  void RefillSide(bool fStore);
  NpcStoreItem* Nsi(const std::shared_ptr<MItem>& item, bool fIsStore);
  void FreeItem(NpcStoreItem* tile);
  void Sell(NpcStoreItem* tile);
  void PostBuySell(int32_t invid, int32_t iNsi, bool fStore, bool fReselect);
  void EnsureVisibleInScrollArea(NpcStoreItem* tile);
  void CycleSort(NpcStoreItem* tile);
  void WireSortGroup(engine::ToggleGroup* group, bool fStore);
  // The current store, or none with one log line per screen.
  Store* CurrentStore();

  std::vector<engine::Ref<NpcStoreItem>> m_aryNsiCache;
  std::unordered_map<int32_t, std::shared_ptr<ItemRec>> m_mpInvidIrPlayer;
  std::unordered_map<int32_t, std::shared_ptr<ItemRec>> m_mpInvidIrStore;
  std::vector<std::shared_ptr<ItemRec>> m_aryIrPlayer;
  SortOrder m_sortPlayerCur = SortOrder::Name;
  std::vector<std::shared_ptr<ItemRec>> m_aryIrStore;
  SortOrder m_sortStoreCur = SortOrder::Name;
  bool m_fRecheckItems = false;
  int32_t m_invidSelect = 0;
  int32_t m_iNsiSelect = -1;
  bool m_fSelectInStore = false;
  int32_t m_storeDiscount = 0;
  bool m_fLoadingItems = false;
  int32_t m_cItemLoadEachFrame = 0;
  int m_ctrlgrp = 0;
  bool m_fAutoSelect = false;
  int m_selectToken = 0;
  bool m_fToldNoStore = false;
  bool m_fToldNoTemplate = false;
};
