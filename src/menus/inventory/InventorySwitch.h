#pragma once
// The inventory screen for a game controller. It lists everything the player holds in one
// scrolling list grouped by filter (each item under its best filter, each filter with a slot a
// tab), or, in the "Newest Stuff" view, the same items newest first. Up and down move the
// highlighted row and wrap; the two scroll keys move between tabs that have rows and wrap; the
// sort key switches on the next order toggle; the confirm key presses the focus panel's one
// button (use, or equip/unequip). Rows are made a few per frame and reused; the list scrolls to
// the focused row on the Dialog clock. Equip changes and script runs mark a save, which happens
// once, when the screen closes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "menus/inventory/InventoryFilter.h"
#include "menus/inventory/InventoryScreens.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
class Sprite;
class Text;
class ToggleGroup;
class Transform;
}  // namespace engine
class ControlLegend;
class MItem;
class InventoryItem;
class InventoryFilterButtonSwitch;

class InventorySwitch : public engine::Component, public InventoryDefs::ScreenKeys {
 public:
  using FilterDesc = InventoryDefs::FilterDesc;
  using Order = InventoryDefs::Order;

  static constexpr const char* NEW_FILTER_TITLE = InventoryDefs::NEW_FILTER_TITLE;

  struct ItemRec {
    int32_t filterIndex = 0;
    std::shared_ptr<MItem> item;
    engine::Ref<InventoryItem> ii;
  };
  enum UpdateItemListFlags : int32_t { None = 0, Dirty = 1, RemakeItems = 2, ScrollToTop = 4, ScrollToFilter = 8 };

  // Set by the template.
  engine::Ref<engine::GameObject> portrait;
  engine::Ref<engine::Text> statsText;
  engine::Ref<engine::Text> itemHeading;
  engine::Ref<engine::Transform> itemParent;
  engine::Ref<engine::RectTransform> inventoryDropZone;  // not read here
  engine::TemplateHandle itemPrefab;
  float autoScrollItemsSpeed = 1000;
  std::vector<engine::Ref<engine::RectTransform>> gearDropZones;
  engine::Ref<engine::Transform> focusedItemParent;
  engine::Ref<engine::Text> focusedItemText;
  engine::Ref<engine::Text> focusedItemName;
  engine::TemplateHandle useItemButtonPrefab;
  engine::TemplateHandle equipUnequipButtonPrefab;
  engine::Ref<ControlLegend> itemContextControls;
  engine::Event<> onClose;
  std::shared_ptr<engine::Sprite> iconFrameNormal;    // not read here
  std::shared_ptr<engine::Sprite> iconFrameSelected;  // not read here
  engine::TemplateHandle filterButtonPrefab;
  engine::Ref<engine::Transform> filterParent;
  engine::Ref<ControlLegend> filterContextControls;
  engine::Ref<engine::ToggleGroup> sortGroup;
  int32_t maxItemLoadEachFrame = 1;
  engine::Ref<engine::GameObject> loadingObject;

  // Template actions.
  void OnClose();
  void Close();
  void RequestSave() { m_fNeedToSave = true; }

  // Handlers wired in code.
  void OnFilterButton(InventoryFilterButtonSwitch* tab);
  void OnClickItem(InventoryItem* row);
  void OnDoubleClickItem(InventoryItem* row);
  void OnDragItem(engine::Vec2 position, InventoryItem* row);
  void OnDropItem(engine::Vec2 position, InventoryItem* row);
  void OnClickUseItemButton(const std::string& script);
  void OnClickEquipUnequipButton(bool fEquip);

  void SetOrder(Order order);
  void SetFilter(const std::string& key, bool fScroll);
  void SetFilter(const FilterDesc& fd, bool fScroll);
  void SetFilter(const std::optional<std::string>& category, const std::optional<std::string>& slot, bool fScroll);
  int IfdFromCategoryAndSlot(const std::optional<std::string>& category, const std::optional<std::string>& slot) const {
    return InventoryDefs::IBestFilter(m_aryFd, category, slot);
  }
  void MoveFilterContextControls(InventoryFilterButtonSwitch* tab);
  void UpdateItemList(int32_t flags);
  void SetFocusedItem(MItem* item, int32_t invid);
  void EquipItem(InventoryItem* row);
  void EquipItem(const std::string& slot, int32_t invid);
  void UnequipItem(const std::string& slot);
  void CheckForScriptsRun();
  void UpdatePortrait();
  void UpdateStats();
  void UpdateGear() { UpdatePortrait(); }
  InventoryItem* IiCreate(int32_t invid, const std::shared_ptr<MItem>& item);
  void CreateFilterMenu(engine::Transform* parent);
  void LoadFilters(const std::vector<std::string>& lines) { m_aryFd = InventoryDefs::LoadSwitchFilters(lines); }
  std::shared_ptr<engine::Sprite> SpriteForItem(MItem* item, std::shared_ptr<engine::Sprite> fallback) const {
    return InventoryDefs::SpriteForItem(m_aryFd, item, std::move(fallback));
  }
  void SetDragState(DragState state, engine::Vec2 position = {}, engine::GameObject* source = nullptr);

  // Read access for the state and for tests.
  Order order() const { return m_order; }
  const std::optional<std::string>& filter() const { return m_strFilter; }
  bool filterIsNew() const { return m_fFilterIsNew; }
  const std::vector<FilterDesc>& filters() const { return m_aryFd; }
  bool fullyLoaded() const { return m_fHaveFullyLoaded; }
  bool needToSave() const { return m_fNeedToSave; }
  int32_t invidFocused() const { return m_invidFocused; }
  const std::vector<ItemRec>& shown() const { return m_aryIrShown; }
  const std::vector<int32_t>& groupStarts() const { return m_mpFilterIndexItemIndex; }
  const std::vector<int32_t>& groupCounts() const { return m_mpFilterIndexItemCount; }
  InventoryFilterButtonSwitch* Tab(const std::string& key) const;
  engine::ScrollRect* scrollItems() const;
  DragState dragState() const { return m_dragstate; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Rebuild(int32_t flags);
  void Rescroll();
  void MatchRecords();
  void SortShown();
  void ScrollMotion();
  void ReadKeys();
  void ReadTabKeys();
  void PlaceDragCopy(engine::Vec2 position);
  ItemRec* RecordOf(int32_t invid);

  int m_ctrlgrp = 0;
  std::vector<engine::Ref<engine::GameObject>> m_aXfmFocusedItemObjects;
  Order m_order = Order::AtoZ;
  std::optional<std::string> m_strFilter;
  bool m_fFilterIsNew = false;
  std::vector<FilterDesc> m_aryFd;
  std::map<std::string, engine::Ref<InventoryFilterButtonSwitch>> m_mpStrFilterFbutton;
  std::vector<int32_t> m_mpFilterIndexItemIndex;
  std::vector<int32_t> m_mpFilterIndexItemCount;
  std::vector<std::pair<int32_t, ItemRec>> m_mpInvidIr;  // in the order the records were made
  bool m_fMadeRecords = false;
  std::vector<ItemRec> m_aryIrShown;
  int32_t m_invidFocused = 0;
  engine::Ref<engine::ScrollRect> m_scrollItems;
  bool m_fSaveOptions = true;
  uint32_t m_nScriptCountLast = 0;
  bool m_fSuppressSelectSounds = false;
  bool m_fNeedToSave = false;
  int32_t m_invidFocusedPrev = 0;
  bool m_fScrollFocusedItemToTop = false;
  bool m_fScrollingToFocusedItem = false;
  bool m_fScrollingFocusedItemToTop = false;
  float m_uScrollingToFocusedItem = 0;
  int32_t m_uil = None;
  bool m_fHaveFullyLoaded = false;
  bool m_fNeedsRescroll = false;
  bool m_fRescrollToTop = false;
  bool m_fRescrollToFilter = false;
  int32_t m_cItemLoadEachFrame = 0;
  DragState m_dragstate = DragState::None;
  engine::Ref<engine::GameObject> m_xfmDrag;
  engine::Vec3 m_dPosDrag{0, 0, 0};
};
