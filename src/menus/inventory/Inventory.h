#pragma once
// The inventory screen for mouse and keyboard. It lists the player's items narrowed by the
// chosen filter and sorted in the chosen order, in one of three list styles, making rows a few
// per frame and reusing them across rebuilds; shows the worn gear one widget per slot with the
// portrait and the statistics text; shows the focused item with its use button; equips by
// double-click or by dropping a row on a gear slot and unequips by double-clicking a slot or
// dropping it on the list; runs use scripts; and keeps its style, order, filter and filter-bar
// choice in the player record. Its late step rebuilds on request, refreshes after any script
// has run, and autosaves after every equip change and every script run it notices.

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
class Dropdown;
class GameObject;
class RectTransform;
class ScrollRect;
class Sprite;
class Text;
class Transform;
}  // namespace engine
class MItem;
class InventoryItem;
class InventoryGear;
class InventoryFilterButton;

class Inventory : public engine::Component, public InventoryDefs::ScreenKeys {
 public:
  using FilterDesc = InventoryDefs::FilterDesc;
  using Style = InventoryDefs::Style;
  using Order = InventoryDefs::Order;


  struct ItemRec {
    std::shared_ptr<MItem> item;
    engine::Ref<InventoryItem> ii;
  };
  enum UpdateItemListFlags : int32_t { None = 0, Dirty = 1, RemakeItems = 2, ScrollToTop = 4 };

  // Set by the template.
  engine::Ref<engine::GameObject> portrait;
  engine::Ref<engine::Text> statsText;
  engine::Ref<engine::Text> itemHeading;
  engine::Ref<engine::Dropdown> styleDropdown;
  engine::Ref<engine::Dropdown> orderDropdown;
  engine::Ref<engine::RectTransform> noNamesItems;
  engine::Ref<engine::RectTransform> twoColumnItems;
  engine::Ref<engine::RectTransform> oneColumnItems;
  engine::Ref<engine::RectTransform> inventoryDropZone;
  engine::TemplateHandle itemPrefab;
  engine::Ref<engine::Transform> gearParent;
  std::vector<engine::Ref<engine::RectTransform>> gearDropZones;
  engine::TemplateHandle gearPrefab;
  engine::Ref<engine::Transform> focusedItemParent;
  engine::Ref<engine::Text> focusedItemText;
  engine::Ref<engine::Text> focusedItemName;
  engine::TemplateHandle useItemButtonPrefab;
  engine::Event<> onClose;
  std::shared_ptr<engine::Sprite> iconFrameNormal;
  std::shared_ptr<engine::Sprite> iconFrameSelected;
  std::vector<engine::Ref<engine::GameObject>> filtersAvailableObjects;
  engine::Ref<engine::GameObject> filtersVisibleObject;
  engine::Ref<engine::GameObject> filtersHiddenObject;
  engine::Ref<engine::GameObject> filterRoot;
  bool filtersCanBeHidden = true;
  engine::TemplateHandle filterButtonPrefab;
  engine::Ref<engine::Transform> mainFilterParent;
  engine::Ref<engine::Transform> subFilterParent;
  engine::Ref<engine::GameObject> subFilterVisibleObject;
  int32_t maxItemLoadEachFrame = 1;

  // Template actions.
  void OnClose();
  void Close();
  void ToggleFiltersVisible() { SetFiltersVisible(!m_fFiltersVisible); }
  void OnStyleChanged(int style) { SetStyle(static_cast<Style>(style)); }
  void OnOrderChanged(int order) { SetOrder(static_cast<Order>(order)); }

  // Handlers wired in code.
  void OnFilterButton(InventoryFilterButton* button);
  void OnClickItem(InventoryItem* row);
  void OnDoubleClickItem(InventoryItem* row);
  void OnDragItem(engine::Vec2 position, InventoryItem* row);
  void OnDropItem(engine::Vec2 position, InventoryItem* row);
  void OnClickGear(InventoryGear* widget);
  void OnDoubleClickGear(InventoryGear* widget);
  void OnDragGear(engine::Vec2 position, InventoryGear* widget);
  void OnDropGear(engine::Vec2 position, InventoryGear* widget);
  void OnClickUseItemButton(const std::string& script);

  void SetStyle(Style style);
  void SetOrder(Order order);
  void SetFiltersVisible(bool fVisible);
  void SetFilter(const std::string& key);
  void SetFilter(const FilterDesc& fd);
  void SetFilter(const std::optional<std::string>& category, const std::optional<std::string>& slot);
  void UpdateFilterSubmenu(const std::optional<std::string>& category);
  void UpdateItemList(int32_t flags);
  void SetFocusedItem(MItem* item, int32_t invid);
  void UpdateGear();
  void UpdateStats();
  void UpdatePortrait();
  void EquipItem(InventoryItem* row);
  void UnequipGear(InventoryGear* widget);
  void CheckForScriptsRun();
  engine::RectTransform* XfmStyleParent();
  InventoryItem* IiCreate(int32_t invid, const std::shared_ptr<MItem>& item);
  void CreateFilterMenu(engine::Transform* mainParent, engine::Transform* subParent);
  void LoadFilters(const std::vector<std::string>& lines) { m_aryFd = InventoryDefs::LoadFilters(lines); }
  std::shared_ptr<engine::Sprite> SpriteForItem(MItem* item, std::shared_ptr<engine::Sprite> fallback) const {
    return InventoryDefs::SpriteForItem(m_aryFd, item, std::move(fallback));
  }
  void SetDragState(DragState state, engine::Vec2 position = {}, engine::GameObject* source = nullptr);

  // Read access for the state and for tests.
  Style style() const { return m_style; }
  Order order() const { return m_order; }
  const std::optional<std::string>& filter() const { return m_strFilter; }
  const std::vector<FilterDesc>& filters() const { return m_aryFd; }
  bool filtersVisible() const { return m_fFiltersVisible; }
  bool filtersAvailable() const { return m_fFiltersAvailable; }
  bool fullyLoaded() const { return m_fHaveFullyLoaded; }
  int32_t invidFocused() const { return m_invidFocused; }
  const std::vector<ItemRec>& shown() const { return m_aryIrShown; }
  const std::vector<engine::Ref<InventoryGear>>& gear() const { return m_aryGear; }
  InventoryFilterButton* FilterButton(const std::string& key) const;
  DragState dragState() const { return m_dragstate; }
  engine::GameObject* dragCopy() const;

  void Start() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Rebuild(int32_t flags);
  void Rescroll();
  void MatchRecords();
  void SortShown();
  void PlaceDragCopy(engine::Vec2 position);
  engine::ScrollRect* ScrollAbove(engine::Transform* t) const;

  Style m_style = Style::OneColumn;
  Order m_order = Order::AtoZ;
  std::optional<std::string> m_strFilter;
  std::vector<FilterDesc> m_aryFd;
  std::map<std::string, engine::Ref<InventoryFilterButton>> m_mpStrFilterFbutton;
  std::vector<std::pair<int32_t, ItemRec>> m_mpInvidIr;  // in the order the records were made
  bool m_fMadeRecords = false;
  std::vector<ItemRec> m_aryIrShown;
  std::vector<engine::Ref<InventoryGear>> m_aryGear;
  int32_t m_invidFocused = 0;
  bool m_fFiltersVisible = true;
  bool m_fFiltersAvailable = false;
  bool m_fSaveOptions = true;
  uint32_t m_nScriptCountLast = 0;
  int32_t m_uil = None;
  bool m_fHaveFullyLoaded = false;
  bool m_fNeedsRescroll = false;
  bool m_fRescrollToTop = false;
  DragState m_dragstate = DragState::None;
  engine::Ref<engine::GameObject> m_xfmDrag;
  engine::Vec3 m_dPosDrag{0, 0, 0};
};
