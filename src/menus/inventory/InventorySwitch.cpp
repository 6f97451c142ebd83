/*
 * Runs an inventory screen driven by keys as well as the pointer, with a sorted list, filter tabs,
 * a panel for the focused item and equipping by button, double-click or drag. Changes are not
 * drawn at once: they set flags in m_uil, and LateUpdate turns these into a rebuild or a rescroll.
 * The list holds every item whatever tab is chosen, since a filter mostly decides where to scroll.
 * Rows are created a few per frame, and Update ignores keys until they all exist. Clicks, keys and
 * rescrolling meet in OnClickItem, which moves the focus.
 */
#include "menus/inventory/InventorySwitch.h"

#include <algorithm>
#include <unordered_set>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "data/keys/Key.h"
#include "data/player/MPlayer.h"
#include "data/records/MItem.h"
#include "data/records/MWaa.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/inventory/InventoryButtons.h"
#include "menus/inventory/InventoryGear.h"
#include "menus/inventory/InventoryItem.h"
#include "menus/states/MenuScreen.h"
#include "script/MCommand.h"
#include "script/MExpression.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"

namespace {

// Takes an object out of its parent at once and destroys it at the end of the frame, so that
// sibling positions, layouts and component searches no longer count it.
void DetachAndDestroy(engine::GameObject& go) {
  go.SetActive(false);
  go.transform().SetParent(nullptr, false);
  engine::Destroy(go);
}


InventoryItem* RowAt(engine::Transform* parent, int i) {
  // A missing child, or one that isn't a row, gives null, so callers can step over other objects
  // that share the parent.
  engine::Transform* child = parent ? parent->GetChild(i) : nullptr;
  return child ? child->gameObject().GetComponent<InventoryItem>() : nullptr;
}

InventoryFilterButtonSwitch* TabAt(engine::Transform* parent, int i) {
  engine::Transform* child = parent ? parent->GetChild(i) : nullptr;
  return child ? child->gameObject().GetComponent<InventoryFilterButtonSwitch>() : nullptr;
}

// The order an object name stands for, case ignored; None for any other name.
InventoryDefs::Order OrderFromName(const std::string& name) {
  std::string lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "atoz") return InventoryDefs::Order::AtoZ;
  if (lower == "sellvalue") return InventoryDefs::Order::SellValue;
  if (lower == "new") return InventoryDefs::Order::New;
  return InventoryDefs::Order::None;
}

}  // namespace

// --- Start -------------------------------------------------------------------------------------

void InventorySwitch::Start() {
  // Update compares the active group with this one and does nothing while another is active.
  m_ctrlgrp = ControlLegend::activeGroup();
  // The panel's own children are noted before the first SetFocusedItem call, which destroys every
  // child not in this list. Noted later, the buttons made for an item would be kept for good.
  if (engine::Transform* parent = focusedItemParent.get())
    for (engine::Transform* child : parent->children()) m_aXfmFocusedItemObjects.push_back(&child->gameObject());
  if (engine::Transform* parent = itemParent.get())
    m_scrollItems = parent->gameObject().GetComponentInParent<engine::ScrollRect>(true);

  LoadFilters(InventoryDefs::FilterLines());
  CreateFilterMenu(filterParent.get());
  UpdatePortrait();
  UpdateStats();
  UpdatePortrait();
  SetFocusedItem(nullptr, 0);

  MPlayer& player = MPlayer::instance();
  m_fSaveOptions = player.saveInventoryOptions();
  int32_t order = static_cast<int32_t>(Order::New);
  std::string key = DEFAULT_FILTER_STRING;
  if (m_fSaveOptions) {
    // SetOrder stores the order plus one, so one is taken off here: a stored 2 means order 1.
    order = player.GetInt(KEY_ORDER, 3) - 1;
    key = player.GetStr(KEY_FILTER, DEFAULT_FILTER_STRING);
  }
  // An altered save can hold any number here; an order outside the list would leave the list
  // unsorted and no toggle on, so it is brought into range.
  const int32_t orderKept = std::clamp<int32_t>(order, 0, static_cast<int32_t>(Order::Max) - 1);
  if (orderKept != order)
    engine::Log::Warning("Inventory order [" + std::to_string(order) + "] from the player record is out of range; using [" +
                         std::to_string(orderKept) + "]");

  if (engine::ToggleGroup* group = sortGroup.get()) {
    for (engine::Toggle* toggle : group->gameObject().GetComponentsInChildren<engine::Toggle>(true)) {
      const Order value = OrderFromName(toggle->gameObject().name());
      if (value == Order::None) {
        engine::Log::Warning("Inventory sort toggle [" + toggle->gameObject().name() + "] names no order");
        continue;
      }
      // The toggle is set before the handler is subscribed, so showing the kept order doesn't
      // count as a choice by the player.
      toggle->SetIsOn(static_cast<int32_t>(value) == orderKept);
      toggle->onValueChanged.Subscribe([this, value](bool on) {
        // Switching order turns one toggle off and another on; only the one turned on carries the
        // new order.
        if (on) SetOrder(value);
      });
    }
  }
  SetOrder(static_cast<Order>(orderKept));
  if (auto* rect = GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  SetFilter(key, true);
  // Scripts that ran before this point must not look like a change to CheckForScriptsRun, so the
  // count starts from here.
  m_nScriptCountLast = ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER;
}

void InventorySwitch::CreateFilterMenu(engine::Transform* parent) {
  m_mpFilterIndexItemIndex.clear();
  m_mpFilterIndexItemCount.clear();
  for (size_t i = 0; i < m_aryFd.size(); ++i) {
    if (filterButtonPrefab) {
      if (auto* tab = engine::Instantiate<InventoryFilterButtonSwitch>(*filterButtonPrefab, parent, false)) {
        tab->SetFilter(m_aryFd[i]);
        tab->SetIndex(static_cast<int>(i));
        tab->onClick.Subscribe([this](InventoryFilterButtonSwitch* t) { OnFilterButton(t); });
        m_mpStrFilterFbutton.emplace(m_aryFd[i].ToString(), tab);
      }
    }
    m_mpFilterIndexItemIndex.push_back(0);
    m_mpFilterIndexItemCount.push_back(0);
  }
  // The start positions get one entry more than there are filters, so three filters have four
  // starts but three counts. Rebuild fills the entries past the last filter in use with the total
  // number of rows.
  m_mpFilterIndexItemIndex.push_back(0);
}

InventoryFilterButtonSwitch* InventorySwitch::Tab(const std::string& key) const {
  auto it = m_mpStrFilterFbutton.find(key);
  return it == m_mpStrFilterFbutton.end() ? nullptr : it->second.get();
}

engine::ScrollRect* InventorySwitch::scrollItems() const { return m_scrollItems.get(); }

// --- Order and tabs ----------------------------------------------------------------------------

void InventorySwitch::SetOrder(Order order) {
  // Nothing is sorted here. The new order is stored and the list marked dirty, and the next
  // LateUpdate sorts it.
  if (order == m_order) return;
  m_order = order;
  if (m_fSaveOptions) MPlayer::instance().SetInt(KEY_ORDER, static_cast<int32_t>(order) + 1);
  UpdateItemList(Dirty);
}

void InventorySwitch::SetFilter(const std::string& key, bool fScroll) {
  // A key that matches no filter, such as one from an older choice, leaves the current filter as
  // it is.
  for (const FilterDesc& fd : m_aryFd)
    if (fd.ToString() == key) {
      SetFilter(fd, fScroll);
      return;
    }
}

void InventorySwitch::SetFilter(const std::optional<std::string>& category, const std::optional<std::string>& slot,
                                bool fScroll) {
  const int i = IfdFromCategoryAndSlot(category, slot);
  if (i >= 0) SetFilter(FilterDesc(m_aryFd[static_cast<size_t>(i)]), fScroll);
}

void InventorySwitch::SetFilter(const FilterDesc& fd, bool fScroll) {
  const std::string key = fd.ToString();
  if (m_strFilter && *m_strFilter == key) return;
  // Only entering or leaving the new-items filter changes the sorting, so other switches need no
  // rebuild. The flag is changed before UpdateItemList because that call focuses the item again,
  // and SetFocusedItem may come back here with the item's own filter. The writes below happen
  // after that inner call, so the filter asked for first is the one that stays.
  if (m_fFilterIsNew) {
    m_fFilterIsNew = false;
    UpdateItemList(Dirty);
  } else if (fd.title == NEW_FILTER_TITLE) {
    m_fFilterIsNew = true;
    UpdateItemList(Dirty);
  }
  m_strFilter = key;
  if (m_fSaveOptions) MPlayer::instance().SetString(KEY_FILTER, key);
  if (engine::Text* heading = itemHeading.get()) heading->SetText(fd.title);
  if (InventoryFilterButtonSwitch* tab = Tab(key)) {
    tab->Select();
    MoveFilterContextControls(tab);
  }
  // Choosing a tab scrolls to its rows. When the tab merely follows the focused item, fScroll is
  // false and the list doesn't jump.
  if (fScroll) m_uil |= ScrollToFilter;
}

void InventorySwitch::OnFilterButton(InventoryFilterButtonSwitch* tab) {
  if (!m_fSuppressSelectSounds) SoundPlayer::ButtonSelect();
  if (!tab) return;
  MoveFilterContextControls(tab);
  SetFilter(FilterDesc(tab->filter()), true);
}

void InventorySwitch::MoveFilterContextControls(InventoryFilterButtonSwitch* tab) {
  MenuScreen::MoveBeside(filterContextControls.get(), tab);
}

// --- The list ----------------------------------------------------------------------------------

void InventorySwitch::UpdateItemList(int32_t flags) {
  // Dirty is added whatever is passed, so even UpdateItemList(None) leads to a rebuild.
  m_uil |= flags | Dirty;
  // Focusing the item again renews the panel, including its equip button. The id is copied first
  // because clearing the focus sets m_invidFocused to 0. If the player no longer holds the item,
  // the panel stays empty.
  if (m_invidFocused != 0) {
    const int32_t invid = m_invidFocused;
    SetFocusedItem(nullptr, 0);
    if (std::shared_ptr<MItem>* held = MPlayer::instance().items.Find(invid)) SetFocusedItem(held->get(), invid);
  }
}

void InventorySwitch::LateUpdate() {
  // This comes before the flags are read, so changes made by a script are drawn in the same frame.
  CheckForScriptsRun();
  const int32_t flags = m_uil;
  // The flags are cleared before the work starts. Anything requested during the rebuild, for
  // instance by a row's click, is then kept for the next frame.
  m_uil = None;
  // While rows are still missing, a rebuild runs every frame without being asked for. It returns
  // before any scrolling, which waits for a later frame when the list is complete and not dirty.
  if ((flags & Dirty) || !m_fHaveFullyLoaded) {
    Rebuild(flags);
    return;
  }
  if (flags & ScrollToTop) {
    m_fNeedsRescroll = true;
    m_fRescrollToTop = true;
  }
  if (flags & ScrollToFilter) {
    m_fNeedsRescroll = true;
    m_fRescrollToFilter = true;
  }
  if (m_fNeedsRescroll) Rescroll();
}

InventorySwitch::ItemRec* InventorySwitch::RecordOf(int32_t invid) {
  // The pointer leads into the record list, so it must not be kept across MatchRecords, which
  // erases and adds entries.
  for (auto& entry : m_mpInvidIr)
    if (entry.first == invid) return &entry.second;
  return nullptr;
}

void InventorySwitch::MatchRecords() {
  MPlayer& player = MPlayer::instance();
  // Records of items the player no longer holds go first, and their rows are detached at once so
  // that they stop counting as siblings.
  std::erase_if(m_mpInvidIr, [&](std::pair<int32_t, ItemRec>& entry) {
    if (player.items.Contains(entry.first)) return false;
    if (InventoryItem* row = entry.second.ii.get()) DetachAndDestroy(row->gameObject());
    return true;
  });
  std::unordered_set<int32_t> have;
  have.reserve(m_mpInvidIr.size());
  for (const auto& entry : m_mpInvidIr) have.insert(entry.first);
  // The set already has the known ids, so insert succeeds only for new ones. Their records start
  // without a row, which Rebuild creates when its allowance permits.
  for (auto& [invid, item] : player.items)
    if (item && have.insert(invid).second)
      m_mpInvidIr.push_back({invid, ItemRec{IfdFromCategoryAndSlot(item->cat(), item->slot()), item, nullptr}});
}

void InventorySwitch::SortShown() {
  auto& shown = m_aryIrShown;
  auto newer = [](const ItemRec& a, const ItemRec& b) { return a.item->timestamp() > b.item->timestamp(); };
  // The new-items filter sorts by time alone, latest first, and mixes the categories.
  if (m_fFilterIsNew) {
    std::sort(shown.begin(), shown.end(), newer);
    return;
  }
  auto name = [](const ItemRec& ir) { return MCommand::MadlibString(ir.item->name()); };
  // Each order compares the filter index first and its own value second. This keeps the rows of
  // one filter together, which Rebuild needs to find where each filter starts. Items that compare
  // equal may come out in either order, as std::sort doesn't keep their sequence.
  switch (m_order) {
    case Order::AtoZ:
      std::sort(shown.begin(), shown.end(), [&](const ItemRec& a, const ItemRec& b) {
        if (a.filterIndex != b.filterIndex) return a.filterIndex < b.filterIndex;
        return MItem::NCmpAlphaSortNames(name(a), name(b)) < 0;
      });
      break;
    case Order::SellValue:
      std::sort(shown.begin(), shown.end(), [](const ItemRec& a, const ItemRec& b) {
        if (a.filterIndex != b.filterIndex) return a.filterIndex < b.filterIndex;
        return a.item->sellValue() > b.item->sellValue();
      });
      break;
    case Order::New:
      std::sort(shown.begin(), shown.end(), [&](const ItemRec& a, const ItemRec& b) {
        if (a.filterIndex != b.filterIndex) return a.filterIndex < b.filterIndex;
        return newer(a, b);
      });
      break;
    default:
      engine::Log::Error("Inventory order is [" + std::to_string(static_cast<int32_t>(m_order)) +
                         "], I don't know how to do that.");
  }
}

void InventorySwitch::Rebuild(int32_t flags) {
  m_fNeedsRescroll = true;
  if (flags & ScrollToFilter) m_fRescrollToFilter = true;
  if (flags & ScrollToTop) m_fRescrollToTop = true;
  m_fMadeRecords = true;
  engine::Transform* parent = itemParent.get();
  InventoryItem* selected = InventoryItem::selected();
  // The position is taken before MatchRecords, which may destroy the selected row. It is -1 when
  // nothing is selected or the selected row is not in this list.
  const int kSelected = selected && parent && selected->transform().parent() == parent ? selected->transform().GetSiblingIndex() : -1;
  const bool fWasFullyLoaded = m_fHaveFullyLoaded;
  // A list that is merely dirty is sorted and refreshed from the records it has; items are
  // compared with the player's only on RemakeItems or while loading.
  if ((flags & RemakeItems) || !m_fHaveFullyLoaded) MatchRecords();

  m_aryIrShown.clear();
  // These are copies of the records, so a row created below has to be stored in both places.
  for (auto& entry : m_mpInvidIr) m_aryIrShown.push_back(entry.second);
  SortShown();

  InventoryItem::DeselectAll();
  std::fill(m_mpFilterIndexItemCount.begin(), m_mpFilterIndexItemCount.end(), 0);
  // The allowance of new rows grows by one with each rebuild until it reaches the limit: starting
  // from 1 with a limit of 4, successive rebuilds allow 2, 3, 4 and 4.
  if (m_cItemLoadEachFrame < maxItemLoadEachFrame) ++m_cItemLoadEachFrame;

  MPlayer& player = MPlayer::instance();
  const int cFilters = static_cast<int>(m_mpFilterIndexItemCount.size());
  int32_t cMade = 0;
  int last = -1;
  size_t i = 0;
  for (; i < m_aryIrShown.size(); ++i) {
    ItemRec& ir = m_aryIrShown[i];
    const int32_t invid = ir.item->invid();
    InventoryItem* row = ir.ii.get();
    if (!row) {
      // Only new rows use up the allowance. Stopping here leaves i short of the end, which marks
      // the list as not fully loaded and brings LateUpdate back next frame for the rest.
      if (cMade >= m_cItemLoadEachFrame) break;
      row = IiCreate(invid, ir.item);
      if (!row) break;
      ir.ii = row;
      // Without this the next rebuild would copy a record that has no row and create a second one
      // for the same item.
      if (ItemRec* kept = RecordOf(invid)) kept->ii = row;
      ++cMade;
    } else {
      row->SetItem(ir.item);
      row->SetSprite(SpriteForItem(ir.item.get(), nullptr));
    }
    row->SetQuantity(ir.item->quantity());
    if (parent) row->transform().SetParent(parent, false);
    row->gameObject().SetActive(true);
    // A row's sibling index is made equal to its place in m_aryIrShown. Rescroll and ScrollMotion
    // rely on this to get from a row to its position.
    row->transform().SetSiblingIndex(static_cast<int>(i));
    // The tint is restored without a click, so the focus and its panel stay untouched.
    if (m_invidFocused != 0 && invid == m_invidFocused) row->Select();
    const bool fGear = ir.item->cat() == std::optional<std::string>("gear");
    row->SetEquipped(fGear && player.InvidGetGear(ir.item->slot().value_or("")) == invid);
    if (ir.filterIndex >= 0 && ir.filterIndex < cFilters) ++m_mpFilterIndexItemCount[static_cast<size_t>(ir.filterIndex)];
    // Each filter gets the position of the first row at or after it. For rows with filter indices
    // 0, 0, 2 and three filters, the starts are 0, 2, 2 and, from the loop below, 3; filter 1 has
    // no rows and shares the start of filter 2.
    while (last < ir.filterIndex && last + 1 < static_cast<int>(m_mpFilterIndexItemIndex.size())) {
      ++last;
      m_mpFilterIndexItemIndex[static_cast<size_t>(last)] = static_cast<int32_t>(i);
    }
  }
  for (size_t j = static_cast<size_t>(last + 1); j < m_mpFilterIndexItemIndex.size(); ++j)
    m_mpFilterIndexItemIndex[j] = static_cast<int32_t>(m_aryIrShown.size());

  // If the selected item has gone, the row now at its position takes over. When the last of five
  // rows was selected and vanishes, position 4 is brought down to 3. The click moves the focus
  // along with the selection. This is left out while the list is still loading.
  if (fWasFullyLoaded && !InventoryItem::selected() && parent && parent->childCount() > 0) {
    const int k = std::clamp(kSelected < 0 ? 0 : kSelected, 0, parent->childCount() - 1);
    if (InventoryItem* row = RowAt(parent, k)) {
      row->Select();
      row->HandleClick();
    }
  }

  if (engine::Transform* tabs = filterParent.get()) {
    // The legend may stand among the tabs, so it is moved to the end to keep it from taking
    // position 0, whose tab stays usable even without rows.
    if (ControlLegend* legend = filterContextControls.get()) legend->transform().SetAsLastSibling();
    for (int c = 0; c < tabs->childCount(); ++c)
      if (InventoryFilterButtonSwitch* tab = TabAt(tabs, c)) {
        const int index = tab->index();
        const bool fHasRows = index >= 0 && index < cFilters && m_mpFilterIndexItemCount[static_cast<size_t>(index)] > 0;
        tab->SetInteractable(c == 0 || fHasRows);
      }
  }

  // The loop reaches the end only if every shown item has its row.
  m_fHaveFullyLoaded = i == m_aryIrShown.size();
  if (engine::GameObject* loading = loadingObject.get()) {
    loading->SetActive(!m_fHaveFullyLoaded);
    if (engine::ScrollRect* scroll = m_scrollItems.get()) scroll->gameObject().SetActive(m_fHaveFullyLoaded);
  }
}

void InventorySwitch::Rescroll() {
  m_fNeedsRescroll = false;
  if (m_aryIrShown.empty()) {
    m_fRescrollToTop = m_fRescrollToFilter = false;
    return;
  }
  size_t p = 0;
  InventoryFilterButtonSwitch* tab = InventoryFilterButtonSwitch::selected();
  InventoryItem* selected = InventoryItem::selected();
  // A scroll to the filter wins over a scroll to the top. The start can equal the number of rows
  // when nothing follows the filter, and then no row is selected below.
  if (m_fRescrollToFilter && tab) {
    const int index = tab->index();
    if (index >= 0 && index < static_cast<int>(m_mpFilterIndexItemIndex.size()))
      p = static_cast<size_t>(m_mpFilterIndexItemIndex[static_cast<size_t>(index)]);
    m_fScrollFocusedItemToTop = true;
  } else if (!m_fRescrollToTop && selected) {
    p = static_cast<size_t>(std::max(0, selected->transform().GetSiblingIndex()));
    // Forgetting the previous focus makes ScrollMotion treat the same item as newly focused, so it
    // is brought back into view after the rows have moved.
    m_invidFocusedPrev = 0;
  }
  if (p < m_aryIrShown.size())
    if (InventoryItem* row = m_aryIrShown[p].ii.get()) {
      // The click here comes from the screen and not from the player, so its selection sound is
      // held back while OnClickItem runs.
      m_fSuppressSelectSounds = true;
      row->Select();
      row->HandleClick();
      m_fSuppressSelectSounds = false;
    }
  m_fRescrollToTop = m_fRescrollToFilter = false;
}

// --- Keys and scrolling ------------------------------------------------------------------------

void InventorySwitch::Update() {
  if (ClockState::IsPaused(ClockState::Clock::Dialog)) return;
  if (ControlLegend::activeGroup() != m_ctrlgrp) return;
  if (!m_fHaveFullyLoaded) return;
  ScrollMotion();
  if (InventoryItem::selected()) ReadKeys();
  if (InventoryFilterButtonSwitch::selected()) ReadTabKeys();
}

void InventorySwitch::ScrollMotion() {
  if (m_aryIrShown.empty()) return;
  InventoryItem* selected = InventoryItem::selected();
  int k = 0;
  if (selected) {
    k = selected->transform().GetSiblingIndex();
  } else if (InventoryItem* first = m_aryIrShown.front().ii.get()) {
    // The first row is only tinted, not clicked, so the focused item doesn't change.
    first->Select();
  }
  // A new focus starts a new motion from zero. The wish to put the row at the top is handed over
  // to this motion and cleared, so it holds for one focus change only.
  if (m_invidFocused != m_invidFocusedPrev) {
    m_invidFocusedPrev = m_invidFocused;
    m_fScrollingToFocusedItem = true;
    m_uScrollingToFocusedItem = 0;
    m_fScrollingFocusedItemToTop = m_fScrollFocusedItemToTop;
    m_fScrollFocusedItemToTop = false;
  }
  if (!m_fScrollingToFocusedItem) return;
  engine::ScrollRect* scroll = m_scrollItems.get();
  if (!scroll) {
    m_fScrollingToFocusedItem = false;
    return;
  }
  engine::RectTransform* view = scroll->viewRect();
  engine::RectTransform* content = scroll->content.get();
  if (!view || !content) {
    m_fScrollingToFocusedItem = false;
    return;
  }
  const float V = view->rect().height;
  // This is the distance the content can travel; at zero or less everything fits and the position
  // stays where it is.
  const float R = content->rect().height - V;
  float P = 0;
  if (auto* layout = content->GetComponent<engine::LayoutGroup>()) P = layout->padding().top + layout->padding().bottom;
  float h = 0;
  if (InventoryItem* first = m_aryIrShown.front().ii.get())
    if (auto* rect = first->GetComponent<engine::RectTransform>()) h = rect->rect().height;
  float low = 0, high = 1;
  // Position 1 is the top of the list and 0 the bottom. At low the row touches the top of the
  // view, at high its bottom edge, and in between it is fully visible. With rows 20 high, a view
  // of 100, content of 300, no padding and k = 8, low is 0.2 and high 0.6. All rows are taken to
  // be as high as the first.
  if (R > 0) {
    low = std::max((R - h * static_cast<float>(k)) / R, 0.0f);
    high = m_fScrollingFocusedItemToTop ? low : std::min((V + R - P - h * static_cast<float>(k + 1)) / R, 1.0f);
  }
  const float c = scroll->verticalNormalizedPosition();
  // The list moves no further than needed: with the range 0.2 to 0.6, a position of 1 goes to 0.6
  // and one of 0.4 stays.
  const float target = c < low ? low : c > high ? high : c;
  m_uScrollingToFocusedItem += ClockState::Dt(ClockState::Clock::Dialog) * autoScrollItemsSpeed;
  float y = target;
  // The current position is read again each frame, so the steps build on one another. From 1
  // towards 0.6, a progress of 0.5 gives 0.8, and the target itself is set once progress reaches
  // 1.
  if (m_uScrollingToFocusedItem < 1)
    y = c + (target - c) * std::clamp(m_uScrollingToFocusedItem, 0.0f, 1.0f);
  else
    m_fScrollingToFocusedItem = false;
  scroll->SetNormalizedPosition(engine::Vec2{0, y});
}

void InventorySwitch::ReadKeys() {
  const auto& keys = Controls::ui();
  engine::Transform* parent = itemParent.get();
  InventoryItem* selected = InventoryItem::selected();
  const bool fUp = keys.GetKeyDown(Key::UI_Up), fDown = keys.GetKeyDown(Key::UI_Down);
  // Pressing both keys in one frame cancels out.
  const int d = fUp && !fDown ? -1 : fDown && !fUp ? 1 : 0;
  const int n = parent ? parent->childCount() : 0;
  if (d != 0 && n >= 2 && selected) {
    const int k = selected->transform().GetSiblingIndex();
    for (int i = 1; i < n; ++i) {
      // The added n keeps the index from going negative, so moving up from row 0 of 5 gives 4.
      // Children that are not rows are skipped by trying the next one.
      InventoryItem* row = RowAt(parent, ((k + d * i) % n + n) % n);
      if (!row) continue;
      if (row != selected) {
        row->Select();
        // HandleClick raises the event without selecting, which is why Select is called first.
        row->HandleClick();
      }
      break;
    }
  }
  if (keys.GetKeyDown(Key::UI_Confirm)) {
    if (engine::Transform* panel = focusedItemParent.get()) {
      // Confirm acts as a press of the panel's button. A use button is preferred; otherwise the
      // equip button is sent the opposite of its present state.
      if (auto* use = panel->gameObject().GetComponentInChildren<InventoryUseItemButton>(true))
        use->onClick.Invoke(use->script);
      else if (auto* equip = panel->gameObject().GetComponentInChildren<InventoryEquipUnequipButton>(true))
        equip->onClick.Invoke(!equip->isEquipped());
    }
  }
  engine::ToggleGroup* group = sortGroup.get();
  if (keys.GetKeyDown(Key::UI_Sort) && group && group->gameObject().activeInHierarchy()) {
    std::vector<engine::Toggle*> toggles = group->gameObject().GetComponentsInChildren<engine::Toggle>(true);
    if (!toggles.empty()) {
      size_t target = 0;
      // The toggle after the one that is on comes next, and the last leads back to the first. If
      // none is on, the first is taken. Turning it on reaches SetOrder through the handler from
      // Start.
      for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i]->isOn()) {
          target = i + 1 < toggles.size() ? i + 1 : 0;
          break;
        }
      if (!toggles[target]->isOn()) toggles[target]->SetIsOn(true);
    }
  }
}

void InventorySwitch::ReadTabKeys() {
  engine::Transform* tabs = filterParent.get();
  InventoryFilterButtonSwitch* selected = InventoryFilterButtonSwitch::selected();
  if (!tabs || !selected || selected->transform().parent() != tabs) return;
  const int n = tabs->childCount();
  if (n < 2) return;
  const int s = selected->transform().GetSiblingIndex();
  const auto& keys = Controls::ui();
  // Returns false for a child that is no tab or can't be used, so the loops below go on to the
  // next. A usable tab is selected and clicked as if pressed.
  auto probe = [&](int j) {
    InventoryFilterButtonSwitch* tab = TabAt(tabs, (s + j) % n);
    if (!tab || !tab->interactable()) return false;
    tab->Select();
    tab->onClick.Invoke(tab);
    return true;
  };
  if (keys.GetKeyDown(Key::UI_ScrollUp)) {
    // Counting j down from n - 1 walks backwards without negative indices: from tab 0 of 5 it
    // tries 4, 3, 2 and 1. The selected tab itself is never tried.
    for (int j = n - 1; j >= 1; --j)
      if (probe(j)) return;
  } else if (keys.GetKeyDown(Key::UI_ScrollDown)) {
    for (int j = 1; j <= n - 1; ++j)
      if (probe(j)) return;
  }
}

// --- Focus, rows, gear -------------------------------------------------------------------------

void InventorySwitch::SetFocusedItem(MItem* item, int32_t invid) {
  if (engine::Transform* parent = focusedItemParent.get()) {
    // The children are copied first, since detaching one changes the parent's own list.
    std::vector<engine::Transform*> children = parent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      engine::GameObject* go = &(*it)->gameObject();
      const bool fKept = std::any_of(m_aXfmFocusedItemObjects.begin(), m_aXfmFocusedItemObjects.end(),
                                     [&](const engine::Ref<engine::GameObject>& kept) { return kept.get() == go; });
      if (!fKept) DetachAndDestroy(*go);
    }
  }
  m_invidFocused = invid;
  if (item) {
    if (engine::Text* text = focusedItemText.get()) text->SetText(item->StrFullDescriptionNoName());
    if (engine::Text* text = focusedItemName.get()) text->SetText(MCommand::MadlibString(item->name()));
    MPlayer& player = MPlayer::instance();
    const std::string script = item->GetStr("usescript");
    const std::string condition = item->GetStr("condition");
    const std::string slot = item->slot().value_or("");
    if (!script.empty()) {
      // An item with a use script gets a use button only if its condition is empty or evaluates to
      // something other than 0. If the condition fails there is no button at all, because the
      // equip branch is for items without a script.
      if ((condition.empty() || MExpression::Evaluate(condition) != 0) && useItemButtonPrefab)
        if (auto* button = engine::Instantiate<InventoryUseItemButton>(*useItemButtonPrefab, focusedItemParent.get(), false)) {
          button->SetCaption(item->GetStr("uselink", "Use"));
          button->script = script;
          button->onClick.Subscribe([this](const std::string& s) { OnClickUseItemButton(s); });
        }
    } else if (item->cat() == std::optional<std::string>("gear") && equipUnequipButtonPrefab) {
      if (auto* button = engine::Instantiate<InventoryEquipUnequipButton>(*equipUnequipButtonPrefab, focusedItemParent.get(), false)) {
        button->onClick.Subscribe([this](bool fEquip) { OnClickEquipUnequipButton(fEquip); });
        button->SetIsEquipped(player.ItemGetGear(slot) == item);
        button->SetIsCursed(player.FIsSlotCursed(slot));
      }
    }
    // The tab follows the focused item's category, except under the new-items filter, which would
    // otherwise be left with the first item clicked. An item with no record yet leaves the tab
    // alone.
    if (!m_fFilterIsNew)
      if (ItemRec* ir = RecordOf(invid); ir && ir->filterIndex >= 0 && ir->filterIndex < static_cast<int>(m_aryFd.size()))
        SetFilter(FilterDesc(m_aryFd[static_cast<size_t>(ir->filterIndex)]), false);
  } else {
    if (engine::Text* text = focusedItemText.get()) text->SetText("");
    if (engine::Text* text = focusedItemName.get()) text->SetText("");
  }
  // A description scrolled down for the previous item starts again at its top.
  if (engine::Transform* parent = focusedItemParent.get())
    if (auto* scroll = parent->gameObject().GetComponentInParent<engine::ScrollRect>(true)) scroll->SetVerticalNormalizedPosition(1);
}

void InventorySwitch::OnClickItem(InventoryItem* row) {
  // Looking the item up also clears its new mark, so being clicked, even by keys or a rescroll,
  // counts as being seen.
  MItem* item = InventoryDefs::SeenItemOfRow(row, "clicked");
  if (!item) return;
  if (!m_fSuppressSelectSounds) SoundPlayer::ButtonSelect();
  InventoryGear::DeselectAll();
  MenuScreen::MoveBeside(itemContextControls.get(), row);
  SetFocusedItem(item, row->invid);
}

void InventorySwitch::OnDoubleClickItem(InventoryItem* row) {
  SoundPlayer::ButtonClick();
  EquipItem(row);
}

void InventorySwitch::EquipItem(InventoryItem* row) {
  MItem* item = InventoryDefs::SeenItemOfRow(row, "double-clicked");
  if (!item) return;
  // A double-click or drop does nothing for items that can't be worn.
  if (item->cat() != std::optional<std::string>("gear")) return;
  EquipItem(item->slot().value_or(""), item->invid());
  UpdateItemList(None);
}

void InventorySwitch::EquipItem(const std::string& slot, int32_t invid) {
  MPlayer& player = MPlayer::instance();
  // A cursed slot keeps what it has, and since nothing changes no save is requested.
  if (player.FIsSlotCursed(slot)) return;
  player.EquipItem(slot, invid);
  UpdateStats();
  UpdatePortrait();
  m_fNeedToSave = true;
}

void InventorySwitch::UnequipItem(const std::string& slot) {
  MPlayer& player = MPlayer::instance();
  if (player.FIsSlotCursed(slot)) return;
  player.UnequipItem(slot);
  UpdateStats();
  UpdatePortrait();
  m_fNeedToSave = true;
}

void InventorySwitch::OnClickEquipUnequipButton(bool fEquip) {
  SoundPlayer::ButtonClick();
  // The item is looked up by its focused id and not through a row, so the button doesn't depend on
  // the state of the list.
  std::shared_ptr<MItem>* held = MPlayer::instance().items.Find(m_invidFocused);
  if (!held || !*held) return;
  MItem* item = held->get();
  const std::string slot = item->slot().value_or("");
  if (fEquip)
    EquipItem(slot, item->invid());
  else
    UnequipItem(slot);
  // Refocusing replaces the panel's buttons, including the one whose press is being handled. It is
  // destroyed only at the end of the frame, so it still exists while this handler finishes.
  UpdateItemList(None);
  UpdatePortrait();
}

void InventorySwitch::UpdatePortrait() {
  if (engine::GameObject* go = portrait.get()) (void)WaaServices::Instance().FConfigurePortrait(*go, &MPlayer::instance(), true, false);
}

void InventorySwitch::UpdateStats() {
  if (engine::Text* text = statsText.get()) text->SetText(MPlayer::instance().StrInventoryStats());
}

InventoryItem* InventorySwitch::IiCreate(int32_t invid, const std::shared_ptr<MItem>& item) {
  if (!itemPrefab) return nullptr;
  // The row is created without a parent; Rebuild places it in the list and sets its position. Its
  // handlers capture this screen, so the screen has to outlast any event the row raises.
  auto* row = engine::Instantiate<InventoryItem>(*itemPrefab);
  if (!row) return nullptr;
  row->SetItem(item);
  row->SetSprite(SpriteForItem(item.get(), nullptr));
  row->invid = invid;
  row->onClick.Subscribe([this](InventoryItem* r) { OnClickItem(r); });
  row->onDoubleClick.Subscribe([this](InventoryItem* r) { OnDoubleClickItem(r); });
  row->onDrag.Subscribe([this](engine::Vec2 p, InventoryItem* r) { OnDragItem(p, r); });
  row->onDrop.Subscribe([this](engine::Vec2 p, InventoryItem* r) { OnDropItem(p, r); });
  return row;
}

// --- Drag and drop -----------------------------------------------------------------------------

void InventorySwitch::SetDragState(DragState state, engine::Vec2 position, engine::GameObject* source) {
  // OnDragItem calls this for each movement, and the early return means that only the first one
  // makes a copy.
  if (state == m_dragstate) return;
  m_dragstate = state;
  if (engine::GameObject* copy = m_xfmDrag.get()) engine::Destroy(copy);
  m_xfmDrag = nullptr;
  if (!source) return;
  engine::GameObject* copy = InventoryDefs::MakeDragCopy(*source, transform());
  if (!copy) return;
  m_xfmDrag = copy;
  if (auto* rectCopy = copy->GetComponent<engine::RectTransform>())
    if (auto* rectSource = source->GetComponent<engine::RectTransform>()) {
      // With both anchors in the middle, the copy's position is measured from the screen's centre
      // and its size no longer depends on its parent, so it can take the size of the source.
      rectCopy->SetAnchors(engine::Vec2{0.5f, 0.5f}, engine::Vec2{0.5f, 0.5f});
      rectCopy->SetSizeDelta(rectSource->size());
    }
  m_dPosDrag = {0, 0, 0};
  PlaceDragCopy(position);
}

void InventorySwitch::PlaceDragCopy(engine::Vec2 position) {
  engine::GameObject* copy = m_xfmDrag.get();
  auto* screen = GetComponent<engine::RectTransform>();
  if (!copy || !screen) return;
  engine::Vec2 pointer = position;
  (void)screen->CanvasPointToLocal(position, pointer);
  const engine::Rect r = screen->rect();
  if (auto* rect = copy->GetComponent<engine::RectTransform>())
    rect->SetAnchoredPosition(engine::Vec2{pointer.x + m_dPosDrag.x - (r.x + r.width * 0.5f),
                                           pointer.y + m_dPosDrag.y - (r.y + r.height * 0.5f)});
}

void InventorySwitch::OnDragItem(engine::Vec2 position, InventoryItem* row) {
  if (!row) return;
  SetDragState(DragState::Item, position, &row->gameObject());
  PlaceDragCopy(position);
}

void InventorySwitch::OnDropItem(engine::Vec2 position, InventoryItem* row) {
  // The state is reset before anything else, so the copy goes away wherever the drop lands.
  SetDragState(DragState::None);
  if (!row) return;
  // Which zone was hit doesn't matter; the slot comes from the item itself.
  if (InventoryDefs::FInsideAnyZone(gearDropZones, position)) {
    SoundPlayer::ButtonClick();
    EquipItem(row);
  }
}

// --- Use scripts, refresh, closing -------------------------------------------------------------

void InventorySwitch::OnClickUseItemButton(const std::string& script) {
  // A popup script leaves this screen open, and CheckForScriptsRun then picks up what it changed.
  // For other scripts Close runs first, along with any pending save.
  InventoryDefs::RunUseScript(script, m_invidFocused, [this] { Close(); });
}

void InventorySwitch::CheckForScriptsRun() {
  if (m_nScriptCountLast == ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER) return;
  // The count tells only that some script has run, not what it did, so the items, portrait and
  // stats are all refreshed and a save is requested.
  UpdateItemList(RemakeItems);
  UpdatePortrait();
  UpdateStats();
  m_fNeedToSave = true;
  // The count is read again after the refresh, so a script run in the course of it doesn't set off
  // another one.
  m_nScriptCountLast = ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER;
}

void InventorySwitch::OnClose() {
  if (DialogServices::Instance().FIsTriggered(DialogServices::Window::InventoryPopup))
    DialogServices::Instance().ForceUntrigger(DialogServices::Window::InventoryPopup);
  MPlayer::instance().hasNewItems(false);
  if (!m_fNeedToSave) return;
  // Equipping and scripts only request a save, and closing carries it out once. With the flag
  // cleared, a second call doesn't save again.
  m_fNeedToSave = false;
  Gulchward::AutoSave();
}

void InventorySwitch::Close() {
  // The popup state, the new-items mark and the save are dealt with before listeners hear that the
  // screen has closed.
  OnClose();
  onClose.Invoke();
}

void InventorySwitch::Reflect(engine::Reflector& r) {
  r.Ref("portrait", portrait);
  r.Ref("statsText", statsText);
  r.Ref("itemHeading", itemHeading);
  r.Ref("itemParent", itemParent);
  r.Ref("inventoryDropZone", inventoryDropZone);
  r.Asset("itemPrefab", itemPrefab);
  r.Field("autoScrollItemsSpeed", autoScrollItemsSpeed);
  r.Ref("gearDropZones", gearDropZones);
  r.Ref("focusedItemParent", focusedItemParent);
  r.Ref("focusedItemText", focusedItemText);
  r.Ref("focusedItemName", focusedItemName);
  r.Asset("useItemButtonPrefab", useItemButtonPrefab);
  r.Asset("equipUnequipButtonPrefab", equipUnequipButtonPrefab);
  r.Ref("itemContextControls", itemContextControls);
  r.Event("onClose", onClose);
  r.Asset("iconFrameNormal", iconFrameNormal);
  r.Asset("iconFrameSelected", iconFrameSelected);
  r.Asset("filterButtonPrefab", filterButtonPrefab);
  r.Ref("filterParent", filterParent);
  r.Ref("filterContextControls", filterContextControls);
  r.Ref("sortGroup", sortGroup);
  r.Field("maxItemLoadEachFrame", maxItemLoadEachFrame);
  r.Ref("loadingObject", loadingObject);
  r.Handler("Close", &InventorySwitch::Close);
  r.Handler("RequestSave", &InventorySwitch::RequestSave);
}
