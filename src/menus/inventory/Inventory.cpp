/*
 * Runs the inventory screen: a filtered, sorted list of item rows, the worn gear, a focused item
 * with its use button, and dragging between list and gear. Changes to filter, style, order or
 * items do not touch the rows directly; they collect flags through UpdateItemList, and LateUpdate
 * takes those flags once per frame and rebuilds. m_mpInvidIr keeps one record and row per held
 * item across rebuilds, while m_aryIrShown is the sorted selection for the current filter. Focus
 * is held as an invid, so it can be found again after rows and gear widgets are replaced. Filters
 * must be loaded before the filter menu, the gear icons or SetFilter can use them.
 */
#include "menus/inventory/Inventory.h"

#include <algorithm>
#include <unordered_set>

#include "app/Gulchward.h"
#include "app/sound/SoundPlayer.h"
#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/inventory/InventoryButtons.h"
#include "menus/inventory/InventoryGear.h"
#include "menus/inventory/InventoryItem.h"
#include "script/MCommand.h"
#include "script/MExpression.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"

namespace {

void Show(engine::GameObject* go, bool f) {
  if (go) go->SetActive(f);
}
void ShowOf(engine::Component* c, bool f) {
  if (c) c->gameObject().SetActive(f);
}
}  // namespace

// --- Start and options -------------------------------------------------------------------------

void Inventory::Start() {
  // The filter list comes first because CreateFilterMenu, UpdateGear and the check of the saved
  // filter all read m_aryFd.
  LoadFilters(InventoryDefs::FilterLines());
  CreateFilterMenu(mainFilterParent.get(), subFilterParent.get());
  UpdatePortrait();
  UpdateStats();
  UpdateGear();
  SetFocusedItem(nullptr, 0);

  MPlayer& player = MPlayer::instance();
  // This has to be set before the setters below, since SetStyle, SetOrder, SetFiltersVisible and
  // SetFilter consult it to decide whether to write to the player.
  m_fSaveOptions = player.saveInventoryOptions();
  int32_t style = 1, order = 2;
  std::string filter = DEFAULT_FILTER_STRING;
  bool fVisible = true;
  if (m_fSaveOptions) {
    // Style and order are stored one higher than their index. A missing key therefore reads as 2
    // or 3 and gives 1 or 2, the same defaults as when options are not saved.
    style = player.GetInt(KEY_STYLE, 2) - 1;
    order = player.GetInt(KEY_ORDER, 3) - 1;
    filter = player.GetStr(KEY_FILTER, DEFAULT_FILTER_STRING);
    fVisible = !player.GetBool(KEY_FILTERS_HIDDEN, false);
  }
  // An altered save can hold any number here; a style or order outside the lists would place no
  // rows at all, so such values are brought into range.
  int32_t styleKept = std::clamp<int32_t>(style, 0, static_cast<int32_t>(Style::Max) - 1);
  int32_t orderKept = std::clamp<int32_t>(order, 0, static_cast<int32_t>(Order::Max) - 1);
  if (styleKept != style || orderKept != order)
    engine::Log::Warning("Inventory display style [" + std::to_string(style) + "] or order [" + std::to_string(order) +
                         "] from the player record is out of range; using style [" + std::to_string(styleKept) +
                         "] and order [" + std::to_string(orderKept) + "]");
  // SetFilter ignores a key that matches no filter, which would leave the screen with no filter
  // chosen, so an unknown key is replaced by the default here.
  bool fKnownFilter = std::any_of(m_aryFd.begin(), m_aryFd.end(), [&](const FilterDesc& fd) { return fd.ToString() == filter; });
  if (!fKnownFilter && filter != DEFAULT_FILTER_STRING) {
    engine::Log::Warning("Inventory filter [" + filter + "] from the player record names no filter; using [" +
                         DEFAULT_FILTER_STRING + "]");
    filter = DEFAULT_FILTER_STRING;
  }

  // This must be read before the SetFilter call at the end, which does nothing while filters are
  // unavailable.
  m_fFiltersAvailable = player.GetBool(KEY_FILTERS_AVAILABLE, false);
  for (auto& go : filtersAvailableObjects) Show(go.get(), m_fFiltersAvailable);

  // The dropdown is set without notifying, and the value is then applied once by the direct call
  // to the setter.
  if (engine::Dropdown* dd = styleDropdown.get()) dd->SetValueWithoutNotify(styleKept);
  SetStyle(static_cast<Style>(styleKept));
  if (engine::Dropdown* dd = orderDropdown.get()) dd->SetValueWithoutNotify(orderKept);
  SetOrder(static_cast<Order>(orderKept));
  SetFiltersVisible(fVisible);
  SetFilter(filter);
}

void Inventory::CreateFilterMenu(engine::Transform* mainParent, engine::Transform* subParent) {
  if (!filterButtonPrefab) return;
  for (size_t i = 0; i < m_aryFd.size(); ++i) {
    const FilterDesc& fd = m_aryFd[i];
    std::string key = fd.ToString();
    // Key texts are unique in a sound table; a repeated one keeps its first button.
    if (m_mpStrFilterFbutton.count(key)) continue;
    // The first filter of a category goes to the main menu and later ones of the same category to
    // the submenu. For categories A, A, B the parents are main, sub, main.
    bool fSeenCategory = false;
    for (size_t j = 0; j < i; ++j) fSeenCategory = fSeenCategory || m_aryFd[j].category == fd.category;
    engine::Transform* parent = fSeenCategory ? subParent : mainParent;
    auto* button = engine::Instantiate<InventoryFilterButton>(*filterButtonPrefab, parent);
    if (!button) continue;
    button->SetFilter(fd);
    button->onClick.Subscribe([this](InventoryFilterButton* b) { OnFilterButton(b); });
    m_mpStrFilterFbutton[key] = button;
  }
}

InventoryFilterButton* Inventory::FilterButton(const std::string& key) const {
  auto it = m_mpStrFilterFbutton.find(key);
  return it == m_mpStrFilterFbutton.end() ? nullptr : it->second.get();
}

void Inventory::OnFilterButton(InventoryFilterButton* button) {
  SoundPlayer::ButtonSelect();
  if (button) SetFilter(button->filter());
}

void Inventory::SetFilter(const std::string& key) {
  for (const FilterDesc& fd : m_aryFd)
    if (fd.ToString() == key) {
      SetFilter(fd);
      return;
    }
}

void Inventory::SetFilter(const std::optional<std::string>& category, const std::optional<std::string>& slot) {
  // A negative index means that no filter fits, and the current filter then stays.
  int best = InventoryDefs::IBestFilter(m_aryFd, category, slot);
  if (best >= 0) SetFilter(FilterDesc(m_aryFd[static_cast<size_t>(best)]));
}

void Inventory::SetFilter(const FilterDesc& fd) {
  if (!m_fFiltersAvailable) return;
  // The submenu is refreshed before the test for an unchanged key, so choosing the current filter
  // again still brings up its category's buttons.
  UpdateFilterSubmenu(fd.category);
  std::string key = fd.ToString();
  if (m_strFilter && *m_strFilter == key) return;
  // The old button must get its normal frame back before m_strFilter is overwritten, as that key
  // is the only way to find it.
  if (m_strFilter)
    if (InventoryFilterButton* old = FilterButton(*m_strFilter))
      if (engine::Image* frame = old->frameImage.get()) frame->SetSprite(iconFrameNormal);
  m_strFilter = key;
  if (m_fSaveOptions) MPlayer::instance().SetString(KEY_FILTER, key);
  if (engine::Text* heading = itemHeading.get()) heading->SetText(fd.title);
  if (InventoryFilterButton* now = FilterButton(key))
    if (engine::Image* frame = now->frameImage.get()) frame->SetSprite(iconFrameSelected);
  UpdateItemList(ScrollToTop);
}

void Inventory::UpdateFilterSubmenu(const std::optional<std::string>& category) {
  // Only submenu buttons of the given category are left active, and the surrounding object is
  // shown only if at least one of them is.
  bool fAny = false;
  if (engine::Transform* sub = subFilterParent.get()) {
    for (engine::Transform* child : sub->children()) {
      auto* button = child->gameObject().GetComponent<InventoryFilterButton>();
      if (!button) continue;
      bool f = button->filter().category == category;
      child->gameObject().SetActive(f);
      fAny = fAny || f;
    }
  }
  Show(subFilterVisibleObject.get(), fAny);
}

void Inventory::SetStyle(Style style) {
  // Choosing the current style again costs nothing: no save, no rebuild.
  if (style == m_style) return;
  m_style = style;
  if (m_fSaveOptions) MPlayer::instance().SetInt(KEY_STYLE, static_cast<int32_t>(style) + 1);
  ShowOf(noNamesItems.get(), style == Style::NoNames);
  ShowOf(twoColumnItems.get(), style == Style::TwoColumn);
  ShowOf(oneColumnItems.get(), style == Style::OneColumn);
  ShowOf(focusedItemName.get(), style == Style::NoNames);
  UpdateItemList(Dirty);
}

void Inventory::SetOrder(Order order) {
  if (order == m_order) return;
  m_order = order;
  if (m_fSaveOptions) MPlayer::instance().SetInt(KEY_ORDER, static_cast<int32_t>(order) + 1);
  UpdateItemList(Dirty);
}

void Inventory::SetFiltersVisible(bool fVisible) {
  // When filters cannot be hidden, a request to hide them is overruled, the player's hidden flag
  // is stored as false, and both toggle objects below stay off.
  m_fFiltersVisible = fVisible || !filtersCanBeHidden;
  if (m_fSaveOptions) MPlayer::instance().SetBool(KEY_FILTERS_HIDDEN, !m_fFiltersVisible);
  Show(filterRoot.get(), m_fFiltersVisible);
  Show(filtersVisibleObject.get(), filtersCanBeHidden && m_fFiltersVisible);
  Show(filtersHiddenObject.get(), filtersCanBeHidden && !m_fFiltersVisible);
}

engine::RectTransform* Inventory::XfmStyleParent() {
  switch (m_style) {
    case Style::OneColumn: return oneColumnItems.get();
    case Style::TwoColumn: return twoColumnItems.get();
    case Style::NoNames: return noNamesItems.get();
    default:
      engine::Log::Error("Inventory display style is [" + std::to_string(static_cast<int32_t>(m_style)) +
                         "], I don't know how to do that.");
      return nullptr;
  }
}

// --- The list ----------------------------------------------------------------------------------

void Inventory::UpdateItemList(int32_t flags) {
  // Flags add up until LateUpdate takes them, so several calls in one frame lead to one rebuild.
  // Dirty is added whatever the caller passes.
  m_uil |= flags | Dirty;
  if (m_invidFocused != 0) {
    // The invid is copied first because clearing the focus sets m_invidFocused to 0. Focusing
    // again rebuilds the description and use button from the item as it is now; if the player no
    // longer holds it, the focus stays empty.
    int32_t invid = m_invidFocused;
    SetFocusedItem(nullptr, 0);
    if (std::shared_ptr<MItem>* held = MPlayer::instance().items.Find(invid)) SetFocusedItem(held->get(), invid);
  }
}

void Inventory::LateUpdate() {
  // Scripts are checked before the flags are read, so a refresh they cause happens in this same
  // frame.
  CheckForScriptsRun();
  int32_t flags = m_uil;
  // The flags are cleared before Rebuild runs. Rebuild can itself call SetFilter, and the flags
  // raised by that must survive for the next frame.
  m_uil = None;
  if ((flags & Dirty) || !m_fHaveFullyLoaded)
    Rebuild(flags);
  else if (m_fNeedsRescroll)
    Rescroll();
}

void Inventory::MatchRecords() {
  MPlayer& player = MPlayer::instance();
  // Records of items the player no longer holds are dropped, and the predicate also destroys their
  // rows, which would otherwise stay in the list.
  std::erase_if(m_mpInvidIr, [&](std::pair<int32_t, ItemRec>& entry) {
    if (player.items.Contains(entry.first)) return false;
    if (InventoryItem* row = entry.second.ii.get()) engine::Destroy(row->gameObject());
    return true;
  });
  // The set of known invids lets each held item be checked without searching the records again.
  // insert().second is true only for an invid not yet present, and its record starts without a
  // row.
  std::unordered_set<int32_t> have;
  have.reserve(m_mpInvidIr.size());
  for (const auto& entry : m_mpInvidIr) have.insert(entry.first);
  for (auto& [invid, item] : player.items)
    if (have.insert(invid).second) m_mpInvidIr.push_back({invid, ItemRec{item, nullptr}});
}

void Inventory::SortShown() {
  auto name = [](const ItemRec& ir) { return MCommand::MadlibString(ir.item->name()); };
  switch (m_order) {
    case Order::AtoZ:
      std::sort(m_aryIrShown.begin(), m_aryIrShown.end(), [&](const ItemRec& a, const ItemRec& b) {
        // Names are compared after MadlibString has processed them, as in the focused item's name.
        // The test must stay a strict less-than, since std::sort requires that equal names are not
        // ordered before each other.
        return MItem::NCmpAlphaSortNames(name(a), name(b)) < 0;
      });
      break;
    case Order::SellValue:
      std::sort(m_aryIrShown.begin(), m_aryIrShown.end(),
                [](const ItemRec& a, const ItemRec& b) { return a.item->sellValue() > b.item->sellValue(); });
      break;
    case Order::New:
      std::sort(m_aryIrShown.begin(), m_aryIrShown.end(),
                [](const ItemRec& a, const ItemRec& b) { return a.item->timestamp() > b.item->timestamp(); });
      break;
    default:
      engine::Log::Error("Inventory order is [" + std::to_string(static_cast<int32_t>(m_order)) +
                         "], I don't know how to do that.");
  }
}

void Inventory::Rebuild(int32_t flags) {
  m_fNeedsRescroll = true;
  m_fRescrollToTop = (flags & ScrollToTop) != 0;
  m_fMadeRecords = true;
  // A change of filter, style or order works with the records already there. They are compared
  // with the player's items only on RemakeItems or while rows are still being loaded.
  if ((flags & RemakeItems) || !m_fHaveFullyLoaded) MatchRecords();

  m_aryIrShown.clear();
  std::optional<std::string> category, slot;
  FilterDesc::GetCategoryAndSlot(m_strFilter, category, slot);
  MPlayer& player = MPlayer::instance();
  for (auto& [invid, ir] : m_mpInvidIr) {
    bool fShown = false;
    if (FilterDesc::NMatch(ir.item->cat(), ir.item->slot(), category, slot) > 0) {
      // A worn item gives up one of its number to the gear display. With quantity 1 it drops to 0
      // and leaves the list; with quantity 3 it drops to 2 and stays. The loop stops at the first
      // slot found, so at most one is taken off.
      int32_t n = ir.item->quantity();
      for (const auto& [gearSlot, gearInvid] : player.gear)
        if (gearInvid == invid) {
          --n;
          break;
        }
      if (n > 0) {
        m_aryIrShown.push_back(ir);
        fShown = true;
      }
    }
    // Rows that are filtered out are switched off but kept, so a later filter can show them again
    // without creating them.
    if (!fShown)
      if (InventoryItem* row = ir.ii.get()) row->gameObject().SetActive(false);
  }
  SortShown();

  engine::RectTransform* container = XfmStyleParent();
  if (!container) return;
  int32_t cMade = 0;
  size_t i = 0;
  for (; i < m_aryIrShown.size(); ++i) {
    ItemRec& ir = m_aryIrShown[i];
    InventoryItem* row = ir.ii.get();
    int32_t invid = ir.item->invid();
    if (!row) {
      // New rows are limited per frame to spread the cost. With a limit of 10 and 25 missing rows,
      // the passes make 10, 10 and 5, and LateUpdate keeps calling Rebuild until the last one is
      // done. Rows that already exist do not count toward the limit.
      if (cMade >= maxItemLoadEachFrame) break;
      row = IiCreate(invid, ir.item);
      if (!row) break;
      ir.ii = row;
      // m_aryIrShown holds copies of the records, so the new row must also be written to the
      // lasting record. Without this the next rebuild would find no row and create a second one.
      for (auto& entry : m_mpInvidIr)
        if (entry.first == invid) {
          entry.second.ii = row;
          break;
        }
      ++cMade;
    } else {
      row->SetItem(ir.item);
      row->SetSprite(SpriteForItem(ir.item.get(), nullptr));
    }
    row->SetQuantity(ir.item->quantity());
    row->SetStyle(m_style);
    row->transform().SetParent(&container->transform(), false);
    row->gameObject().SetActive(true);
    // The index in the sorted selection becomes the order among the container's children; this is
    // how the sort shows on screen.
    row->transform().SetSiblingIndex(static_cast<int>(i));
    // Selection is restored by invid, because the row may have been created in this very pass.
    if (m_invidFocused != 0 && invid == m_invidFocused) row->Select();
  }
  // Leaving the loop early makes this false, and the next LateUpdate then rebuilds even without
  // new flags. An empty selection counts as fully loaded, 0 of 0.
  m_fHaveFullyLoaded = i == m_aryIrShown.size();

  if (!filtersAvailableObjects.empty()) {
    // Filters become available the first time the list outgrows its view in either direction, for
    // example content 340 high in a view of 300. The flag is stored with the player, so they stay
    // available from then on.
    if (!m_fFiltersAvailable) {
      if (engine::ScrollRect* scroll = ScrollAbove(&container->transform())) {
        engine::RectTransform* view = scroll->viewRect();
        engine::RectTransform* content = scroll->content.get();
        if (view && content) {
          // The layout is forced now because the sizes read below must include the rows placed in
          // this pass.
          engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
          engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
          engine::Vec2 sizeView = view->size(), sizeContent = content->size();
          if (sizeContent.x > sizeView.x || sizeContent.y > sizeView.y) {
            // This has to be true before SetFilter is called, or that call would return at once.
            m_fFiltersAvailable = true;
            player.SetBool(KEY_FILTERS_AVAILABLE, true);
            // With no current key, SetFilter cannot stop at its unchanged test, so the default
            // filter's heading and frame are applied. The rebuild it asks for comes on the next
            // frame.
            m_strFilter.reset();
            SetFilter(std::string(DEFAULT_FILTER_STRING));
          }
        }
      }
    }
    for (auto& go : filtersAvailableObjects) Show(go.get(), m_fFiltersAvailable);
  }
}

engine::ScrollRect* Inventory::ScrollAbove(engine::Transform* t) const {
  return t ? t->gameObject().GetComponentInParent<engine::ScrollRect>(true) : nullptr;
}

void Inventory::Rescroll() {
  m_fNeedsRescroll = false;
  engine::RectTransform* container = XfmStyleParent();
  engine::ScrollRect* scroll = container ? ScrollAbove(&container->transform()) : nullptr;
  if (!scroll) return;
  // Position (0, 1) is the top left. Otherwise the old position is kept but held within 0 to 1,
  // since a list that became shorter can leave it outside; 1.2 becomes 1.
  if (m_fRescrollToTop) {
    scroll->SetNormalizedPosition(engine::Vec2{0, 1});
  } else {
    engine::Vec2 p = scroll->normalizedPosition();
    scroll->SetNormalizedPosition(engine::Vec2{std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)});
  }
}

InventoryItem* Inventory::IiCreate(int32_t invid, const std::shared_ptr<MItem>& item) {
  if (!itemPrefab) return nullptr;
  auto* row = engine::Instantiate<InventoryItem>(*itemPrefab);
  if (!row) return nullptr;
  row->SetItem(item);
  row->SetSprite(SpriteForItem(item.get(), nullptr));
  row->invid = invid;
  // These handlers capture this screen, so the rows must not raise events after it is gone. The
  // row has no parent yet; Rebuild puts it into the container of the current style.
  row->onClick.Subscribe([this](InventoryItem* r) { OnClickItem(r); });
  row->onDoubleClick.Subscribe([this](InventoryItem* r) { OnDoubleClickItem(r); });
  row->onDrag.Subscribe([this](engine::Vec2 p, InventoryItem* r) { OnDragItem(p, r); });
  row->onDrop.Subscribe([this](engine::Vec2 p, InventoryItem* r) { OnDropItem(p, r); });
  return row;
}

// --- Gear, portrait, statistics, focus ----------------------------------------------------------

void Inventory::UpdateGear() {
  MPlayer& player = MPlayer::instance();
  // All gear widgets are destroyed and made again from player.gear, so callers must not go on
  // using a widget after this method.
  for (auto& widget : m_aryGear)
    if (InventoryGear* g = widget.get()) engine::Destroy(g->gameObject());
  m_aryGear.clear();
  if (gearPrefab) {
    for (const auto& [slot, invid] : player.gear) {
      auto* widget = engine::Instantiate<InventoryGear>(*gearPrefab, gearParent.get());
      if (!widget) continue;
      m_aryGear.push_back(widget);
      widget->onClick.Subscribe([this](InventoryGear* g) { OnClickGear(g); });
      widget->onDoubleClick.Subscribe([this](InventoryGear* g) { OnDoubleClickGear(g); });
      widget->onDrag.Subscribe([this](engine::Vec2 p, InventoryGear* g) { OnDragGear(p, g); });
      widget->onDrop.Subscribe([this](engine::Vec2 p, InventoryGear* g) { OnDropGear(p, g); });
      widget->SetSlot(slot);
      // The slot's default icon comes from the first filter that names the same slot.
      for (const FilterDesc& fd : m_aryFd)
        if (fd.slot && *fd.slot == slot) {
          widget->SetDefaultIcon(fd.icon);
          break;
        }
      // worn stays null for invid 0 and for an invid the player does not hold, and the widget is
      // then given no item.
      std::shared_ptr<MItem> worn;
      if (invid != 0)
        if (std::shared_ptr<MItem>* held = player.items.Find(invid)) worn = *held;
      widget->SetItem(worn);
      widget->invid = invid;
      if (m_invidFocused != 0 && invid == m_invidFocused) widget->Select();
    }
  }
  UpdatePortrait();
}

void Inventory::UpdatePortrait() {
  if (engine::GameObject* go = portrait.get()) (void)WaaServices::Instance().FConfigurePortrait(*go, &MPlayer::instance(), true, false);
}

void Inventory::UpdateStats() {
  if (engine::Text* text = statsText.get()) text->SetText(MPlayer::instance().StrInventoryStats());
}

void Inventory::SetFocusedItem(MItem* item, int32_t invid) {
  if (engine::Transform* parent = focusedItemParent.get()) {
    engine::GameObject* keepText = focusedItemText.get() ? &focusedItemText->gameObject() : nullptr;
    engine::GameObject* keepName = focusedItemName.get() ? &focusedItemName->gameObject() : nullptr;
    // Everything under the parent except the two text objects is removed, which takes away the use
    // button of the item focused before.
    for (engine::Transform* child : parent->children()) {
      engine::GameObject* go = &child->gameObject();
      if (go != keepText && go != keepName) engine::Destroy(go);
    }
  }
  m_invidFocused = invid;
  if (item) {
    if (engine::Text* text = focusedItemText.get()) text->SetText(item->StrFullDescriptionNoName());
    if (engine::Text* text = focusedItemName.get()) text->SetText(MCommand::MadlibString(item->name()));
    std::string script = item->GetStr("usescript");
    std::string condition = item->GetStr("condition");
    // A use button needs a script, a prefab and either no condition or one that evaluates to
    // non-zero. It is decided when the focus is set, and UpdateItemList sets the focus again, so a
    // changed condition shows after a refresh.
    if (!script.empty() && (condition.empty() || MExpression::Evaluate(condition) != 0) && useItemButtonPrefab) {
      if (auto* button = engine::Instantiate<InventoryUseItemButton>(*useItemButtonPrefab, focusedItemParent.get())) {
        button->SetCaption(item->GetStr("uselink", "Use"));
        button->script = script;
        button->onClick.Subscribe([this](const std::string& s) { OnClickUseItemButton(s); });
      }
    }
  } else {
    if (engine::Text* text = focusedItemText.get()) text->SetText("");
    if (engine::Text* text = focusedItemName.get()) text->SetText("");
  }
  // A new description starts at its top, not where the previous one was scrolled to.
  if (engine::ScrollRect* scroll = ScrollAbove(focusedItemParent.get())) scroll->SetVerticalNormalizedPosition(1);
}

// --- Rows and gear widgets ---------------------------------------------------------------------

void Inventory::OnClickItem(InventoryItem* row) {
  MItem* item = InventoryDefs::SeenItemOfRow(row, "clicked");
  if (!item) return;
  // Rows and gear widgets share a single focus, so choosing a row takes the selection off the
  // gear. OnClickGear does the reverse.
  InventoryGear::DeselectAll();
  SetFocusedItem(item, row->invid);
}

void Inventory::OnDoubleClickItem(InventoryItem* row) {
  SoundPlayer::ButtonClick();
  EquipItem(row);
}

void Inventory::EquipItem(InventoryItem* row) {
  MItem* item = InventoryDefs::SeenItemOfRow(row, "double-clicked");
  if (!item) return;
  // An item without a category also stops here, as an empty optional does not equal "gear".
  if (item->cat() != std::optional<std::string>("gear")) return;
  MPlayer& player = MPlayer::instance();
  std::string slot = item->slot().value_or("");
  if (player.FIsSlotCursed(slot)) return;
  InventoryItem::DeselectAll();
  // The player must change first: the list, statistics and gear below are all read from it.
  // RemakeItems is needed because the set of listed items may differ, and the save comes last to
  // include the result.
  player.EquipItem(slot, row->invid);
  UpdateItemList(RemakeItems);
  UpdateStats();
  UpdateGear();
  Gulchward::AutoSave();
}

void Inventory::OnClickGear(InventoryGear* widget) {
  if (!widget) {
    engine::Log::Error("Error: An equipped item  [null] was clicked, but there's no gear slot there!");
    return;
  }
  MItem* item = widget->item();
  if (!item) {
    // Clicking an empty slot filters the list to what fits there, for instance the hats when the
    // hat slot is empty.
    SetFilter(std::optional<std::string>("gear"), std::optional<std::string>(widget->slot()));
    return;
  }
  InventoryItem::DeselectAll();
  item->SetBool("new", false);
  widget->SetIsNew(false);
  SetFocusedItem(item, widget->invid);
  // The focus is set before the filter. If the filter changes, UpdateItemList finds the focused
  // item again by the invid stored here.
  SetFilter(item->cat(), item->slot());
}

void Inventory::OnDoubleClickGear(InventoryGear* widget) {
  SoundPlayer::ButtonClick();
  UnequipGear(widget);
}

void Inventory::UnequipGear(InventoryGear* widget) {
  if (!widget) {
    engine::Log::Error("Error: An equipped item [null] was double-clicked, but there's no gear slot there!");
    return;
  }
  MItem* item = widget->item();
  if (!item) return;
  MPlayer& player = MPlayer::instance();
  // A cursed slot keeps its item. OnDragGear refuses to start a drag for the same reason, but
  // double clicks and drops arrive here without that test.
  if (player.FIsSlotCursed(widget->slot())) return;
  InventoryGear::DeselectAll();
  item->SetBool("new", false);
  widget->SetIsNew(false);
  // Everything needed from the widget is read before this point, since UpdateGear below destroys
  // it.
  player.UnequipItem(item->slot().value_or(""));
  UpdateItemList(RemakeItems);
  UpdateStats();
  UpdateGear();
  Gulchward::AutoSave();
}

// --- Drag and drop -----------------------------------------------------------------------------

engine::GameObject* Inventory::dragCopy() const { return m_xfmDrag.get(); }

void Inventory::SetDragState(DragState state, engine::Vec2 position, engine::GameObject* source) {
  // Drag events repeat while the pointer moves. Only the first one changes the state and makes a
  // copy; later ones return here and leave the moving to PlaceDragCopy.
  if (state == m_dragstate) return;
  m_dragstate = state;
  if (engine::GameObject* copy = m_xfmDrag.get()) engine::Destroy(copy);
  m_xfmDrag = nullptr;
  // Ending a drag passes no source, so the old copy is gone and none replaces it.
  if (!source) return;
  engine::GameObject* copy = InventoryDefs::MakeDragCopy(*source, transform());
  if (!copy) return;
  m_xfmDrag = copy;
  auto* rectCopy = copy->GetComponent<engine::RectTransform>();
  auto* rectSource = source->GetComponent<engine::RectTransform>();
  auto* rectScreen = GetComponent<engine::RectTransform>();
  engine::Vec2 pointer = position;
  if (rectScreen) (void)rectScreen->CanvasPointToLocal(position, pointer);
  engine::Vec2 sourcePos{0, 0};
  if (rectSource && rectScreen) {
    engine::Vec3 corners[4];
    rectSource->GetWorldCorners(corners);
    // The source's pivot point, in the screen's own space.
    engine::Vec2 pivot = rectSource->pivot();
    // The pivot is a fraction of the way between opposite corners: with corners at x 20 and 120
    // and a pivot of 0.25, the point is 20 + 100 * 0.25 = 45.
    engine::Vec2 world{corners[0].x + (corners[2].x - corners[0].x) * pivot.x,
                       corners[0].y + (corners[2].y - corners[0].y) * pivot.y};
    engine::Vec3 local = transform().InverseTransformPoint(engine::Vec3{world.x, world.y, 0});
    sourcePos = {local.x, local.y};
  }
  // The offset from pointer to pivot is kept so that the copy does not jump to the pointer. With
  // the pivot at 100 and the pointer at 110 it is -10, and a pointer at 150 later puts the copy at
  // 140.
  m_dPosDrag = {sourcePos.x - pointer.x, sourcePos.y - pointer.y, 0};
  if (rectCopy && rectSource) {
    rectCopy->SetAnchors(engine::Vec2{0.5f, 0.5f}, engine::Vec2{0.5f, 0.5f});
    rectCopy->SetSizeDelta(rectSource->size());
    // The size must be set before the rect is read, because the clamp keeps the pointer inside the
    // copy's own rect. If the rect spans -50 to 50 and the pointer is 70 right of the pivot, the
    // offset -70 becomes -50.
    engine::Rect r = rectCopy->rect();
    m_dPosDrag.x = -std::clamp(-m_dPosDrag.x, r.x, r.x + r.width);
    m_dPosDrag.y = -std::clamp(-m_dPosDrag.y, r.y, r.y + r.height);
  }
  PlaceDragCopy(position);
}

void Inventory::PlaceDragCopy(engine::Vec2 position) {
  engine::GameObject* copy = m_xfmDrag.get();
  if (!copy) return;
  engine::Vec2 pointer = position;
  if (auto* rectScreen = GetComponent<engine::RectTransform>()) (void)rectScreen->CanvasPointToLocal(position, pointer);
  engine::Vec3 local{pointer.x + m_dPosDrag.x, pointer.y + m_dPosDrag.y, m_dPosDrag.z};
  if (auto* rect = copy->GetComponent<engine::RectTransform>()) {
    // Anchored at the screen's centre, the anchored position is the offset from its pivot point.
    engine::Rect screen = GetComponent<engine::RectTransform>() ? GetComponent<engine::RectTransform>()->rect() : engine::Rect{};
    // The screen's centre is subtracted from the local point. For a screen rect from x 0 with
    // width 800, a local x of 500 becomes 100.
    rect->SetAnchoredPosition(engine::Vec2{local.x - (screen.x + screen.width * 0.5f), local.y - (screen.y + screen.height * 0.5f)});
  } else {
    copy->transform().SetLocalPosition(local);
  }
}

void Inventory::OnDragItem(engine::Vec2 position, InventoryItem* row) {
  if (!row) return;
  SetDragState(DragState::Item, position, &row->gameObject());
  PlaceDragCopy(position);
}

void Inventory::OnDropItem(engine::Vec2 position, InventoryItem* row) {
  // The drag ends before the row is checked, so the copy disappears even when there is no row. A
  // drop outside the gear zones changes nothing else.
  SetDragState(DragState::None);
  if (!row) return;
  if (InventoryDefs::FInsideAnyZone(gearDropZones, position)) {
    SoundPlayer::ButtonClick();
    EquipItem(row);
  }
}

void Inventory::OnDragGear(engine::Vec2 position, InventoryGear* widget) {
  // Empty and cursed slots do not start a drag, so no copy appears for something that cannot be
  // taken off.
  if (!widget || !widget->item() || MPlayer::instance().FIsSlotCursed(widget->slot())) return;
  SetDragState(DragState::Gear, position, &widget->gameObject());
  PlaceDragCopy(position);
}

void Inventory::OnDropGear(engine::Vec2 position, InventoryGear* widget) {
  SetDragState(DragState::None);
  if (!widget) return;
  if (InventoryDefs::FInsideZone(inventoryDropZone.get(), position)) {
    SoundPlayer::ButtonClick();
    UnequipGear(widget);
  }
}

// --- Use scripts, refresh, closing -------------------------------------------------------------

void Inventory::OnClickUseItemButton(const std::string& script) {
  // The focused invid goes along with the script, and the callback lets the run close this screen.
  // What the script changes is picked up through the script count in CheckForScriptsRun.
  InventoryDefs::RunUseScript(script, m_invidFocused, [this] { Close(); });
}

void Inventory::CheckForScriptsRun() {
  if (m_nScriptCountLast == ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER) return;
  UpdateItemList(RemakeItems);
  UpdateGear();
  UpdateStats();
  // The count is stored after the refresh, so scripts counted during it do not cause another round
  // on the next frame.
  m_nScriptCountLast = ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER;
  Gulchward::AutoSave();
}

void Inventory::OnClose() {
  if (DialogServices::Instance().FIsTriggered(DialogServices::Window::InventoryPopup))
    DialogServices::Instance().ForceUntrigger(DialogServices::Window::InventoryPopup);
  // Closing marks the items as no longer new, and the button tray takes its inventory mark down on
  // its next step.
  MPlayer::instance().hasNewItems(false);
}

void Inventory::Close() {
  // The popup state and the new mark are settled before listeners of onClose are told.
  OnClose();
  onClose.Invoke();
}

void Inventory::Reflect(engine::Reflector& r) {
  r.Ref("portrait", portrait);
  r.Ref("statsText", statsText);
  r.Ref("itemHeading", itemHeading);
  r.Ref("styleDropdown", styleDropdown);
  r.Ref("orderDropdown", orderDropdown);
  r.Ref("noNamesItems", noNamesItems);
  r.Ref("twoColumnItems", twoColumnItems);
  r.Ref("oneColumnItems", oneColumnItems);
  r.Ref("inventoryDropZone", inventoryDropZone);
  r.Asset("itemPrefab", itemPrefab);
  r.Ref("gearParent", gearParent);
  r.Ref("gearDropZones", gearDropZones);
  r.Asset("gearPrefab", gearPrefab);
  r.Ref("focusedItemParent", focusedItemParent);
  r.Ref("focusedItemText", focusedItemText);
  r.Ref("focusedItemName", focusedItemName);
  r.Asset("useItemButtonPrefab", useItemButtonPrefab);
  r.Event("onClose", onClose);
  r.Asset("iconFrameNormal", iconFrameNormal);
  r.Asset("iconFrameSelected", iconFrameSelected);
  r.Ref("filtersAvailableObjects", filtersAvailableObjects);
  r.Ref("filtersVisibleObject", filtersVisibleObject);
  r.Ref("filtersHiddenObject", filtersHiddenObject);
  r.Ref("filterRoot", filterRoot);
  r.Field("filtersCanBeHidden", filtersCanBeHidden);
  r.Asset("filterButtonPrefab", filterButtonPrefab);
  r.Ref("mainFilterParent", mainFilterParent);
  r.Ref("subFilterParent", subFilterParent);
  r.Ref("subFilterVisibleObject", subFilterVisibleObject);
  r.Field("maxItemLoadEachFrame", maxItemLoadEachFrame);
  r.Handler("Close", &Inventory::Close);
  r.Handler("ToggleFiltersVisible", &Inventory::ToggleFiltersVisible);
  r.Handler("OnStyleChanged", &Inventory::OnStyleChanged);
  r.Handler("OnOrderChanged", &Inventory::OnOrderChanged);
}
