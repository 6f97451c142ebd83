/*
 * Runs the store screen: two item lists, the selected item's details, and trades between the
 * player and the current store. Work is split between two steps. Trades and sort changes set
 * flags, and LateUpdate then refills the records, makes or moves the tiles and restores the
 * selection. The selected tile is state shared through NpcStoreItem, whose selection event leads
 * back to HandleSelectItem. Start must read the stored sort orders before it wires the sort
 * toggles. Update takes keys once loading has finished, and closing clears the sold items before
 * the close event goes out.
 */
#include "menus/store/NpcStore.h"

#include <algorithm>
#include <climits>

#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "data/player/MPlayer.h"
#include "data/player/Store.h"
#include "data/records/MItem.h"
#include "data/util/TFN.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/inventory/InventoryFilter.h"
#include "menus/store/NpcStoreItem.h"
#include "script/MCommand.h"
#include "ui/DialogServices.h"

namespace {

// Silent when no sound player exists, so trades work without one.
void Play(UISound sound) {
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlayUISound(sound);
}

// Changes ASCII letters alone, so the result does not depend on the locale and other bytes pass
// through as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Puts n in place of each "{0}". The search goes on behind the inserted digits, so "You have {0}
// of these." with 3 gives "You have 3 of these." and a format without the mark comes back
// unchanged.
std::string Format(const std::string& format, int32_t n) {
  std::string out = format;
  const std::string value = std::to_string(n);
  for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + value.size()))
    out.replace(at, 3, value);
  return out;
}

// Looks for the item in every gear slot. The test against INVID_INVALID keeps an item without a
// valid id from matching a slot that holds that same value.
bool FEquipped(int32_t invid) {
  for (const auto& [slot, worn] : MPlayer::instance().gear)
    if (worn == invid && invid != MItem::INVID_INVALID) return true;
  return false;
}

}  // namespace

// --- Prices and sorting ------------------------------------------------------------------------

int32_t NpcStore::MeatDiscount(int32_t meatBase, int32_t discount) {
  // In 64 bits: a large price times a large discount does not fit in 32.
  const int64_t b = meatBase;
  // Adding 99 before the division rounds the reduction up, in the buyer's favour: 5 Meat at 10
  // percent is (50 + 99) / 100 = 1 off, so the price is 4. A price of 1 with a 1 percent discount
  // already becomes 0.
  const int64_t reduction = (b * discount + 99) / 100;
  if (b < reduction) return 0;
  // The upper bound matters for a negative discount, which raises the price and could otherwise
  // pass the 32-bit range.
  return static_cast<int32_t>(std::clamp<int64_t>(b - reduction, 0, INT32_MAX));
}

// Matches in either letter case. An unknown name also returns Name, so the caller has to look at
// fKnown to tell the two apart.
NpcStore::SortOrder NpcStore::SortOrderFromName(const std::string& name, bool& fKnown) {
  const std::string lower = Lower(name);
  fKnown = true;
  if (lower == "name") return SortOrder::Name;
  if (lower == "meat") return SortOrder::Meat;
  if (lower == "new") return SortOrder::New;
  fKnown = false;
  return SortOrder::Name;
}

// Each order has its own tie-breaks: equal names put the newer item first, while equal prices go
// by name and then put the older item first. Records that still tie keep the order they came in,
// because the sort is stable.
void NpcStore::SortItems(std::vector<std::shared_ptr<ItemRec>>& records, SortOrder order) {
  auto before = [order](const std::shared_ptr<ItemRec>& r0, const std::shared_ptr<ItemRec>& r1) {
    switch (order) {
      case SortOrder::Name: {
        int n = MItem::NCmpAlphaSortNames(r0->title, r1->title);
        if (n != 0) return n < 0;
        return r0->timestamp > r1->timestamp;
      }
      case SortOrder::New:
        return r0->timestamp > r1->timestamp;
      case SortOrder::Meat: {
        // Highest price first.
        if (r0->meat != r1->meat) return r0->meat > r1->meat;
        int n = MItem::NCmpAlphaSortNames(r0->title, r1->title);
        if (n != 0) return n < 0;
        return r0->timestamp < r1->timestamp;
      }
      default:
        // Treats all records as equal, so an order without a case leaves the list as it was.
        return false;
    }
  };
  std::stable_sort(records.begin(), records.end(), before);
}

void NpcStore::SortPlayerItems() { SortItems(m_aryIrPlayer, m_sortPlayerCur); }
void NpcStore::SortStoreItems() { SortItems(m_aryIrStore, m_sortStoreCur); }

// --- Start -------------------------------------------------------------------------------------

void NpcStore::Awake() {
  // The event is static and shared by the tiles, so the token is kept for OnDestroy. The listener
  // captures this screen and must not outlive it.
  m_selectToken = NpcStoreItem::onItemSelected().Subscribe([this](NpcStoreItem* tile) { HandleSelectItem(tile); });
}

void NpcStore::OnDestroy() {
  if (m_selectToken) NpcStoreItem::onItemSelected().Unsubscribe(m_selectToken);
  // Zero stands for not subscribed, so a second call does nothing.
  m_selectToken = 0;
}

void NpcStore::Start() {
  MPlayer& player = MPlayer::instance();
  // Remembers the legend group that is active as the screen starts. Update compares against it and
  // ignores keys while another group is active.
  m_ctrlgrp = ControlLegend::activeGroup();
  // Read once per screen. Nsi works the discount into each stock tile's price, so a later change
  // of the value does not reach this screen.
  m_storeDiscount = player.GetInt("storepricereduction", 0);

  auto sortFromFlags = [&](const char* key) {
    const int32_t stored = player.permaflags->GetInt(key, 0);
    // Valid orders run from 0 to Max - 1, that is 0 to 2: a stored 7 becomes 2 (New) and a stored
    // -1 becomes 0 (Name).
    const int32_t kept = std::clamp<int32_t>(stored, 0, static_cast<int32_t>(SortOrder::Max) - 1);
    // An edited flags file can hold any number; an order outside the list would sort nothing.
    if (kept != stored)
      engine::Log::Warning("Store sort order [" + std::to_string(stored) + "] in [" + key +
                           "] is out of range; using [" + std::to_string(kept) + "]");
    return static_cast<SortOrder>(kept);
  };
  m_sortPlayerCur = sortFromFlags(KEY_STORE_PLAYER_SORT_ORDER);
  m_sortStoreCur = sortFromFlags(KEY_STORE_STOCK_SORT_ORDER);
  // Wiring comes after both orders are loaded, since it switches on the toggle that matches the
  // current order.
  WireSortGroup(playerSortGroup.get(), false);
  WireSortGroup(storeSortGroup.get(), true);

  // Called for its log line; the screen goes on with an empty stock.
  if (!Store::current()) CurrentStore();
  NpcStoreItem::DeselectAll();
  // Asks for the first fill with nothing to select; the lists themselves are built in the next
  // LateUpdate.
  PopulateLists(0, -1, false);
  HandleSelectItem(nullptr);
  UpdateMeat();
}

// Ties each toggle to a sort order through its object's name, so renaming a toggle in the template
// cuts it off from sorting. Inactive toggles are wired too.
void NpcStore::WireSortGroup(engine::ToggleGroup* group, bool fStore) {
  if (!group) return;
  const SortOrder current = fStore ? m_sortStoreCur : m_sortPlayerCur;
  for (engine::Toggle* toggle : group->GetComponentsInChildren<engine::Toggle>(true)) {
    bool fKnown = false;
    const SortOrder order = SortOrderFromName(toggle->gameObject().name(), fKnown);
    if (!fKnown) {
      engine::Log::Warning("Store sort toggle [" + toggle->gameObject().name() + "] names no sort order");
      continue;
    }
    // Switched before the listener exists, so this sorts nothing.
    toggle->SetIsOn(order == current);
    toggle->onValueChanged.Subscribe([this, order, fStore](bool on) {
      // Switching orders also turns the previous toggle off; ignoring that change keeps it from
      // being taken as a choice.
      if (!on) return;
      if (fStore)
        HandleSortStore(order);
      else
        HandleSortPlayer(order);
    });
  }
}

Store* NpcStore::CurrentStore() {
  Store* store = Store::current();
  if (!store && !m_fToldNoStore) {
    m_fToldNoStore = true;
    engine::Log::Warning("The store screen opened without a current store: no stock is shown and trades are refused");
  }
  return store;
}

// --- Sort changes ------------------------------------------------------------------------------

void NpcStore::HandleSortPlayer(SortOrder order) {
  SoundPlayer::ButtonSelect();
  m_sortPlayerCur = order;
  MPlayer::instance().permaflags->SetInt(KEY_STORE_PLAYER_SORT_ORDER, static_cast<int32_t>(order));
  // The order has to be stored first, because SortPlayerItems reads it from the member.
  SortPlayerItems();
  // The records have moved but the tiles have not: the next loading pass gives them their new
  // sibling positions without refilling the lists.
  m_fLoadingItems = true;
}

void NpcStore::HandleSortStore(SortOrder order) {
  SoundPlayer::ButtonSelect();
  m_sortStoreCur = order;
  MPlayer::instance().permaflags->SetInt(KEY_STORE_STOCK_SORT_ORDER, static_cast<int32_t>(order));
  SortStoreItems();
  m_fLoadingItems = true;
}

// --- The lists ---------------------------------------------------------------------------------

void NpcStore::PopulateLists(int32_t invidSelect, int32_t iNsiSelect, bool fSelectInStore) {
  // Only notes the request, so several calls before the next LateUpdate cost one rebuild and the
  // last selection wins. An invid of 0 and an index of -1 both mean none.
  m_fRecheckItems = true;
  m_invidSelect = invidSelect;
  m_iNsiSelect = iNsiSelect;
  m_fSelectInStore = fSelectInStore;
}

// Brings one side level with its source in two passes: first records whose item is gone are
// dropped, then the list is built anew from the source. Surviving records keep their tiles.
// Without a store the source is null, so every stock record is dropped and the list stays empty.
void NpcStore::RefillSide(bool fStore) {
  auto& map = fStore ? m_mpInvidIrStore : m_mpInvidIrPlayer;
  auto& list = fStore ? m_aryIrStore : m_aryIrPlayer;
  Store* store = fStore ? Store::current() : nullptr;
  InsertionMap<int32_t, std::shared_ptr<MItem>>* items = fStore ? (store ? &store->items : nullptr) : &MPlayer::instance().items;
  for (auto it = map.begin(); it != map.end();) {
    if (items && items->Contains(it->first)) {
      ++it;
      continue;
    }
    // The tile goes to the pool before its record is erased, since the record holds the list's
    // link to it.
    if (NpcStoreItem* tile = it->second->nsi.get()) FreeItem(tile);
    it = map.erase(it);
  }
  list.clear();
  if (!items) return;
  for (auto& [invid, item] : *items) {
    if (!item) continue;
    // Items that sell for less than 1 Meat are not offered for sale.
    if (!fStore && item->sellValue() < 1) continue;
    std::shared_ptr<ItemRec>& rec = map[invid];
    if (!rec) {
      rec = std::make_shared<ItemRec>();
      // Price, title and timestamp are taken once, when the record is made, and serve as sort
      // keys. The stock price here is the one before the discount; the tile shows the discounted
      // one.
      rec->meat = fStore ? item->buyValue() : item->sellValue();
      rec->title = MCommand::MadlibString(item->name());
      rec->timestamp = item->timestamp();
    }
    // Set on every refill, so a kept record follows the item object its source holds now.
    rec->item = item;
    list.push_back(rec);
  }
  SortItems(list, fStore ? m_sortStoreCur : m_sortPlayerCur);
}

void NpcStore::LateUpdate() {
  // Kept in a local because the flag itself is cleared at the end, after the selection has been
  // restored.
  const bool fRebuild = m_fRecheckItems;
  if (fRebuild) {
    RefillSide(false);
    RefillSide(true);
    m_fLoadingItems = true;
  }
  NpcStoreItem* candidate = nullptr;
  if (fRebuild || m_fLoadingItems) {
    // The allowance grows by one per loading frame up to the limit, so loading starts gently. It
    // is not reset between loads.
    if (m_cItemLoadEachFrame < maxItemLoadEachFrame) ++m_cItemLoadEachFrame;
    // Also limits the frame to one more than the children already under the two parents: with both
    // empty, placed is 1 and a single tile is made even if the allowance is higher.
    int32_t placed = 1;
    for (engine::Transform* parent : {storeItemParent.get(), playerItemParent.get()})
      if (parent) placed += parent->childCount();
    int32_t budget = std::min(m_cItemLoadEachFrame, placed);
    bool fDone = true;
    // The stock is filled first, and both sides share the one budget.
    for (bool fStore : {true, false}) {
      auto& list = fStore ? m_aryIrStore : m_aryIrPlayer;
      for (size_t i = 0; i < list.size(); ++i) {
        ItemRec& rec = *list[i];
        NpcStoreItem* tile = rec.nsi.get();
        if (!tile) {
          // Stops at the first record without a tile. Earlier tiles are already up to date, and
          // the rest of this side follows in a later frame.
          if (budget <= 0) {
            fDone = false;
            break;
          }
          tile = Nsi(rec.item, fStore);
          if (!tile) {
            fDone = false;
            break;
          }
          --budget;
          rec.nsi = tile;
          if (!fStore) tile->isEquipped = FEquipped(rec.item->invid());
        }
        tile->SetQuantity(rec.item->quantity());
        // Refreshed on each pass for kept tiles too, because worn gear can change while the record
        // stays.
        if (!fStore) tile->isEquipped = FEquipped(rec.item->invid());
        // Keeps the tiles in list order; HandleBuySell reads this index back as the place to
        // select after a sale.
        tile->transform().SetSiblingIndex(static_cast<int>(i));
        if (fRebuild && fStore == m_fSelectInStore && m_invidSelect != 0 && rec.item->invid() == m_invidSelect)
          candidate = tile;
      }
    }
    if (fDone) {
      m_fLoadingItems = false;
      // Layout is forced now so that the scrolling below measures the tiles' new places and not
      // the old ones. On a rebuild frame the selection code further down does the scrolling.
      if (!fRebuild) {
        for (engine::Transform* parent : {storeItemParent.get(), playerItemParent.get()})
          if (auto* rect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr)
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
        if (NpcStoreItem* tile = NpcStoreItem::selected()) EnsureVisibleInScrollArea(tile);
      }
    }
  }
  for (auto& go : loadingObjects)
    if (engine::GameObject* o = go.get()) o->SetActive(m_fLoadingItems);
  for (auto& go : loadedObjects)
    if (engine::GameObject* o = go.get()) o->SetActive(!m_fLoadingItems);
  if (fRebuild) {
    auto& list = m_fSelectInStore ? m_aryIrStore : m_aryIrPlayer;
    // The wanted item is no longer listed or has no tile yet, so the tile at its old place is
    // tried. Selling the last of five tiles (index 4) leaves four, and the index becomes 3, the
    // new last one.
    if (!candidate && m_iNsiSelect >= 0 && !list.empty()) {
      m_iNsiSelect = std::min<int32_t>(m_iNsiSelect, static_cast<int32_t>(list.size()) - 1);
      candidate = list[static_cast<size_t>(m_iNsiSelect)]->nsi.get();
    }
    m_invidSelect = 0;
    m_iNsiSelect = -1;
    // While this is set HandleSelectItem plays no select sound, so a selection restored by the
    // rebuild is silent.
    m_fAutoSelect = true;
    if (candidate) {
      // A tile that stays selected raises no selection event: its price, button and count are
      // shown again here, since the trade changed the Meat and the holdings they depend on.
      if (candidate->isSelected())
        HandleSelectItem(candidate);
      else
        candidate->Select();
      UpdateSelectedItemCountLabel(candidate);
    } else {
      // The highlight and the description agree: a tile still selected from before is let go.
      NpcStoreItem::DeselectAll();
      HandleSelectItem(nullptr);
    }
    m_fAutoSelect = false;
    m_fRecheckItems = false;
  }
}

// Gives a tile filled for the item, from the pool if possible. Every property is set again,
// because a pooled tile may come from the other list. Returns null when no tile can be made, and
// LateUpdate then stays in its loading state.
NpcStoreItem* NpcStore::Nsi(const std::shared_ptr<MItem>& item, bool fIsStore) {
  NpcStoreItem* tile = nullptr;
  // Refs whose tile no longer exists are thrown away until a live one turns up.
  while (!tile && !m_aryNsiCache.empty()) {
    tile = m_aryNsiCache.back().get();
    m_aryNsiCache.pop_back();
  }
  if (tile) {
    tile->gameObject().SetActive(true);
  } else {
    if (!itemPrefab) {
      // LateUpdate asks again while loading, so the flag keeps the log to one line.
      if (!m_fToldNoTemplate)
        engine::Log::Error("The store screen has no tile template (itemPrefab): its lists stay empty");
      m_fToldNoTemplate = true;
      return nullptr;
    }
    tile = engine::Instantiate<NpcStoreItem>(*itemPrefab);
    if (!tile) return nullptr;
  }
  tile->isStoreItem = fIsStore;
  tile->SetTitle(MCommand::MadlibString(item->name()));
  // This is the amount shown and also the amount charged or paid, as both trade paths use the
  // tile's price. The discount applies to buying alone.
  tile->SetMeat(fIsStore ? MeatDiscount(item->buyValue()) : item->sellValue());
  tile->SetIcon(item->HasKey("icon") ? InventoryDefs::SpriteForIconName(item->GetStr("icon")) : nullptr);
  tile->SetItem(item);
  tile->SetQuantity(item->quantity());
  if (engine::Transform* parent = fIsStore ? storeItemParent.get() : playerItemParent.get())
    tile->transform().SetParent(parent, false);
  return tile;
}

// Empties a tile and stores it for Nsi. A selected tile is deselected first, so the selection
// never points into the pool.
void NpcStore::FreeItem(NpcStoreItem* tile) {
  if (!tile) return;
  if (tile->isSelected()) NpcStoreItem::DeselectAll();
  tile->gameObject().SetActive(false);
  tile->SetItem(nullptr);
  tile->isEquipped = false;
  // Parked under the screen itself, so pooled tiles count neither as list children in LateUpdate's
  // budget nor in the sibling order.
  tile->transform().SetParent(&transform(), false);
  m_aryNsiCache.push_back(tile);
}

// Stock first; the player's side is tried when the stock has nothing to select.
bool NpcStore::FTrySelectDefaultItem() { return FTrySelectDefaultItem(true) || FTrySelectDefaultItem(false); }

bool NpcStore::FTrySelectDefaultItem(bool fStore) {
  auto& list = fStore ? m_aryIrStore : m_aryIrPlayer;
  if (list.empty()) return false;
  NpcStoreItem* tile = list.front()->nsi.get();
  // The first record may still be waiting for its tile.
  if (!tile) return false;
  tile->Select();
  return true;
}

// --- The selection -----------------------------------------------------------------------------

void NpcStore::HandleSelectItem(NpcStoreItem* tile) {
  // No tile and a tile without an item are treated alike: the details are cleared.
  MItem* item = tile ? tile->item() : nullptr;
  engine::Text* description = selectedItemDescription.get();
  if (item) {
    if (!m_fAutoSelect) SoundPlayer::ButtonSelect();
    const bool fStore = tile->isStoreItem;
    if (description) {
      description->SetText(fStore ? item->StrFullDescriptionStore() : item->StrFullDescriptionStoreNoSellValue());
      // Back to the top, so a long description read before does not leave the new one scrolled
      // down.
      if (auto* scroll = description->GetComponentInParent<engine::ScrollRect>(true)) scroll->SetVerticalNormalizedPosition(1);
    }
    if (engine::Text* text = transactButtonText.get()) text->SetText(fStore ? buyText : sellText);
    if (engine::Text* text = transactButtonMeatText.get()) text->SetText(std::to_string(tile->meat()));
    if (engine::Text* text = transactTitleText.get()) text->SetText(fStore ? buyTitle : sellTitle);
    if (engine::Button* button = transactButton.get()) {
      button->gameObject().SetActive(true);
      // Only a purchase can be blocked by price. HandleBuySell checks again, since the confirm key
      // does not go through this button.
      button->SetInteractable(!(fStore && tile->meat() > MPlayer::instance().meat()));
    }
    if (engine::GameObject* label = equippedLabel.get()) label->SetActive(tile->isEquipped);
    // The sort legend is enabled just on the selected side, the side that the sort key acts on.
    if (ControlLegend* legend = playerSortControlLegend.get()) legend->SetEnableSelf(!fStore);
    if (ControlLegend* legend = storeSortControlLegend.get()) legend->SetEnableSelf(fStore);
    if (engine::GameObject* legend = selectedItemControlLegend.get()) {
      // Hung on the tile so that it moves with it when the list scrolls or is sorted.
      legend->transform().SetParent(&tile->transform(), false);
      legend->SetActive(true);
    }
    EnsureVisibleInScrollArea(tile);
  } else {
    if (engine::Button* button = transactButton.get()) button->gameObject().SetActive(false);
    if (description) description->SetText(noItemSelectedText);
    if (engine::GameObject* label = equippedLabel.get()) label->SetActive(false);
    if (ControlLegend* legend = playerSortControlLegend.get()) legend->SetEnableSelf(false);
    if (ControlLegend* legend = storeSortControlLegend.get()) legend->SetEnableSelf(false);
    if (engine::GameObject* legend = selectedItemControlLegend.get()) {
      legend->SetActive(false);
      // Taken off the tile, which may be on its way to the pool.
      legend->transform().SetParent(playerItemParent.get(), false);
    }
  }
  UpdateSelectedItemCountLabel(tile);
}

void NpcStore::UpdateSelectedItemCountLabel(NpcStoreItem* tile) {
  engine::Text* label = countLabel.get();
  if (!label) return;
  MItem* item = tile ? tile->item() : nullptr;
  // Counts by the item's id, not its invid, because the stock's entry and the player's are
  // separate. Player tiles give 0, which hides the label.
  const int32_t n = item && tile->isStoreItem ? MPlayer::instance().CItem(item->id) : 0;
  if (n <= 0) {
    label->gameObject().SetActive(false);
    return;
  }
  label->gameObject().SetActive(true);
  label->SetText(Format(n == 1 ? countLabelFormatSingle : countLabelFormatMultiple, n));
}

void NpcStore::EnsureVisibleInScrollArea(NpcStoreItem* tile) {
  if (!tile) return;
  engine::ScrollRect* scroll = nullptr;
  // Takes the nearest scroll area above the tile that has both a viewport and content.
  for (engine::Transform* t = tile->transform().parent(); t && !scroll; t = t->parent())
    if (auto* s = t->gameObject().GetComponent<engine::ScrollRect>(); s && s->viewRect() && s->content.get()) scroll = s;
  auto* rect = tile->GetComponent<engine::RectTransform>();
  if (!scroll || !rect) return;
  engine::RectTransform* view = scroll->viewRect();
  const engine::Rect content = scroll->contentBounds();
  const engine::Rect viewBounds = scroll->viewBounds();
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  const engine::Vec3 lo = view->transform().InverseTransformPoint(c[0]);
  const engine::Vec3 hi = view->transform().InverseTransformPoint(c[2]);
  engine::Vec2 p = scroll->normalizedPosition();
  // The tile's distance from the content's low edge, measured in the viewport's space; min and abs
  // make the result independent of which corner comes first.
  const float start[2] = {std::min(lo.x, hi.x) - content.x, std::min(lo.y, hi.y) - content.y};
  const float size[2] = {std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
  const float contentSize[2] = {content.width, content.height};
  const float viewSize[2] = {viewBounds.width, viewBounds.height};
  float* pos[2] = {&p.x, &p.y};
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = contentSize[axis] - viewSize[axis];
    // Content that fits needs no scrolling on this axis, and skipping it avoids a division by
    // zero.
    if (excess <= 0) continue;
    // The range of positions that show the whole tile. With content 1000, view 400 and a tile of
    // 100 at 700, excess is 600 and lowest is 400 / 600 = 0.67, while highest is 1.17. A position
    // of 0.2 moves to 0.67, and one already inside the range stays. For a tile larger than the
    // view, highest wins and its low edge is lined up.
    const float lowest = (start[axis] + size[axis] - viewSize[axis]) / excess;
    const float highest = start[axis] / excess;
    *pos[axis] = std::clamp(std::min(std::max(*pos[axis], lowest), highest), 0.0f, 1.0f);
  }
  scroll->SetNormalizedPosition(p);
}

void NpcStore::UpdateMeat() {
  if (engine::Text* text = yourMeatText.get()) text->SetText(std::to_string(MPlayer::instance().meat()));
}

// --- Trading -----------------------------------------------------------------------------------

void NpcStore::HandleBuySell() {
  NpcStoreItem* tile = NpcStoreItem::selected();
  if (!tile || !tile->item()) return;
  const std::shared_ptr<MItem> item = tile->itemShared();  // the trade may drop it from its list
  const int32_t invid = item->invid();
  const bool fStore = tile->isStoreItem;
  // Worked out before the trade changes the quantity. A stack of 2 or more, or one with a negative
  // quantity, still has something left after one purchase, so it can stay selected.
  const bool fReselect = (item->quantity() < 0 || item->quantity() >= 2) && item->isStackable();
  Store* store = Store::current();
  // Checked before any Meat or item moves.
  if (!store) {
    engine::Log::Warning("No current store: the " + std::string(fStore ? "purchase" : "sale") + " of [" + item->id +
                         "] is refused");
    return;
  }
  MPlayer& player = MPlayer::instance();
  if (fStore) {
    // Payment comes first; when it fails, the purchase ends with stock and inventory untouched.
    if (!player.FTrySubtractMeat(tile->meat())) {
      DialogServices::Instance().PushConfirm("Not enough Meat", "You don't have enough Meat to buy that.", "Dang", "", nullptr);
      return;
    }
    Play(UISound::STOREBUYITEM);
    store->RemoveItem(invid, 1);
    player.AddItem(item.get(), 1, TFN::Nil);
    // Passes no index, so buying the last piece clears the selection and does not jump to a
    // neighbour.
    PostBuySell(invid, -1, fStore, fReselect);
    return;
  }
  // Read before the sale, while the tile still has its place in the list.
  const int32_t iNsi = tile->transform().GetSiblingIndex();
  if (tile->isEquipped) {
    // The answer may come after the screen or the tile is gone, so the callback holds refs and
    // tests them again before it sells.
    engine::Ref<NpcStore> self = this;
    engine::Ref<NpcStoreItem> ref = tile;
    DialogServices::Instance().PushConfirm(
        "Really sell this?", "This item is currently equipped. Are you sure you want to sell it?", "Yes", "No",
        [self, ref, invid, iNsi, fStore](bool fYes) {
          NpcStore* screen = self.get();
          NpcStoreItem* t = ref.get();
          if (!fYes || !screen || !t || !t->item()) return;
          screen->Sell(t);
          screen->PostBuySell(invid, iNsi, fStore, true);
        });
    return;
  }
  Sell(tile);
  // Selects the same item if some of it is left, otherwise the tile now at its old place.
  PostBuySell(invid, iNsi, fStore, true);
}

// Moves one piece to the store and pays the tile's price. The store is looked up again because a
// confirmed sale arrives later than HandleBuySell's own check. The local pointer keeps the item
// alive between RemoveItem and AddItem.
void NpcStore::Sell(NpcStoreItem* tile) {
  const std::shared_ptr<MItem> item = tile->itemShared();
  Store* store = Store::current();
  if (!item) return;
  if (!store) {
    engine::Log::Warning("No current store: the sale of [" + item->id + "] is refused");
    return;
  }
  Play(UISound::STORESELLITEM);
  MPlayer& player = MPlayer::instance();
  player.RemoveItem(item->invid(), 1);
  player.AddMeat(tile->meat());
  store->AddItem(item.get(), 1, -1);
}

// Shared end of both trades. The lists are left to the next LateUpdate, while the Meat label is
// updated at once.
void NpcStore::PostBuySell(int32_t invid, int32_t iNsi, bool fStore, bool fReselect) {
  if (fReselect)
    PopulateLists(invid, iNsi, fStore);
  else
    PopulateLists(0, -1, fStore);
  UpdateMeat();
}

// --- Keys and closing --------------------------------------------------------------------------

void NpcStore::Update() {
  // Keys are ignored while tiles are still being made or moved, while another legend group is
  // active, and while the dialog clock is paused.
  if (m_fLoadingItems || ControlLegend::activeGroup() != m_ctrlgrp || ClockState::IsPaused(ClockState::Clock::Dialog))
    return;
  const auto& keys = Controls::ui();
  if (keys.GetKeyDown(Key::Menus_CloseMenu)) {
    Close();
    // Leaves at once, so a key pressed in the same frame cannot trade or navigate on a closing
    // screen.
    return;
  }
  // Gives the keys a tile to start from whenever nothing is selected.
  if (!NpcStoreItem::selected()) FTrySelectDefaultItem();
  if (keys.GetKeyDown(Key::UI_Up)) NpcStoreItem::Navigate(NpcStoreItem::Direction::Up);
  if (keys.GetKeyDown(Key::UI_Down)) NpcStoreItem::Navigate(NpcStoreItem::Direction::Down);
  if (keys.GetKeyDown(Key::UI_Right)) NpcStoreItem::Navigate(NpcStoreItem::Direction::Right);
  if (keys.GetKeyDown(Key::UI_Left)) NpcStoreItem::Navigate(NpcStoreItem::Direction::Left);
  if (keys.GetKeyDown(Key::UI_Confirm)) HandleBuySell();
  if (keys.GetKeyDown(Key::UI_Sort))
    if (NpcStoreItem* tile = NpcStoreItem::selected()) CycleSort(tile);
}

// Turns on the next toggle of the selected side and lets its listener do the sorting and saving,
// so the key and a click take the same path.
void NpcStore::CycleSort(NpcStoreItem* tile) {
  const bool fStore = tile->isStoreItem;
  engine::ToggleGroup* group = fStore ? storeSortGroup.get() : playerSortGroup.get();
  if (!group) return;
  std::vector<engine::Toggle*> toggles = group->GetComponentsInChildren<engine::Toggle>(true);
  if (toggles.empty()) return;
  // Stays 0 when no toggle is on. With three toggles, 0 leads to 1 and 2 wraps round to 0.
  size_t next = 0;
  for (size_t i = 0; i < toggles.size(); ++i)
    if (toggles[i]->isOn()) {
      next = i + 1 < toggles.size() ? i + 1 : 0;
      break;
    }
  // True for a group with a single toggle that is on: there is no other order to switch to.
  if (toggles[next]->isOn()) return;
  toggles[next]->SetIsOn(true);
  // Comes after the switch, so it picks the first tile of the new order.
  FTrySelectDefaultItem(fStore);
}

void NpcStore::CleanUpStock() {
  // Does nothing without a current store, so it can be called on every way out, and more than
  // once.
  if (Store* store = Store::current()) store->CleanUpStock();
}

void NpcStore::Close() {
  // Done before the event, because StoreState answers it by popping itself, which destroys the
  // screen. Nothing here should use the screen after the event.
  CleanUpStock();
  onClose.Invoke();
}

// Ties the template's names to the members. The strings must match the template data, so renaming
// a member is free but changing its string is not.
void NpcStore::Reflect(engine::Reflector& r) {
  r.Asset("itemPrefab", itemPrefab);
  r.Ref("playerItemParent", playerItemParent);
  r.Ref("storeItemParent", storeItemParent);
  r.Ref("selectedItemDescription", selectedItemDescription);
  r.Field("noItemSelectedText", noItemSelectedText);
  r.Ref("transactButton", transactButton);
  r.Ref("transactButtonText", transactButtonText);
  r.Ref("transactButtonMeatText", transactButtonMeatText);
  r.Field("sellText", sellText);
  r.Field("buyText", buyText);
  r.Ref("transactTitleText", transactTitleText);
  r.Field("sellTitle", sellTitle);
  r.Field("buyTitle", buyTitle);
  r.Ref("yourMeatText", yourMeatText);
  r.Ref("equippedLabel", equippedLabel);
  r.Ref("countLabel", countLabel);
  r.Field("countLabelFormatSingle", countLabelFormatSingle);
  r.Field("countLabelFormatMultiple", countLabelFormatMultiple);
  r.Ref("playerSortGroup", playerSortGroup);
  r.Ref("storeSortGroup", storeSortGroup);
  r.Ref("playerSortControlLegend", playerSortControlLegend);
  r.Ref("storeSortControlLegend", storeSortControlLegend);
  r.Ref("selectedItemControlLegend", selectedItemControlLegend);
  r.Ref("loadingObjects", loadingObjects);
  r.Ref("loadedObjects", loadedObjects);
  r.Field("maxItemLoadEachFrame", maxItemLoadEachFrame);
  r.Event("onClose", onClose);
  // Handlers are reached by name from the template, so their strings are part of its data as well.
  r.Handler("Close", &NpcStore::Close);
  r.Handler("HandleBuySell", &NpcStore::HandleBuySell);
}
