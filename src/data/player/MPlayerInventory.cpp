// The player's inventory and gear: adding with stacking, acquisition scripts and the equip
// preference; removing; equipping, curses and the new-items flag.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "script/ScriptServices.h"

// Returns the id of the stack that was topped up, or of the last entry created; 0 means nothing
// was added. A stackable item makes one entry holding the full count, any other item makes one
// entry of quantity 1 per unit: 3 hats give three entries, and the third one's id comes back.
int32_t MPlayer::AddItem(MItem* item, int32_t count, TFN equip) {
  if (!item || count <= 0) return 0;
  if (item->cat() == "gear" && item->slot() == "hat") permaflags->SetInt(KEY_COLLECT_HAT_PREFIX + item->id, 1);
  const bool stackable = item->isStackable();
  if (stackable) {
    // Topping up an existing stack returns at once, so the acquisition script, the equip
    // preference and the new-items flag apply only to new entries.
    for (auto& [invid, entry] : items) {
      if (!entry || entry->id != item->id) continue;
      // The sum is made in 64 bits and then clamped, so a stack of 2147483647 plus 5 stays at
      // 2147483647 instead of overflowing.
      entry->quantity(static_cast<int32_t>(std::clamp<int64_t>(int64_t{entry->quantity()} + count, INT32_MIN, INT32_MAX)));
      entry->timestamp(MItem::timestampNew());
      return invid;
    }
  }
  m_fHasNewItems = true;
  int32_t last = 0;
  while (count > 0) {
    std::shared_ptr<MItem> copy = item->Clone();
    copy->timestamp(MItem::timestampNew());
    // Only a stackable item may keep the id it came with. Units of other items each need a fresh
    // id, or they would share one key in items.
    int32_t invid = item->invid() != MItem::INVID_INVALID && stackable ? item->invid() : MItem::invidNew();
    copy->invid(invid);
    int32_t qty = stackable ? count : 1;
    copy->quantity(qty);
    copy->isNew(true);
    items.Set(invid, copy);
    // The copy is stored before the script runs and before gear can refer to it, because
    // ItemGetGear resolves a worn id through items.
    OnAcquire(*copy);
    HandleEquipPreference(*copy, invid, equip);
    count -= qty;
    last = invid;
  }
  return last;
}

int32_t MPlayer::AddItem(const std::string& id, int32_t count, TFN equip) {
  MItem* item = ModelManager::GetItem(id);
  return item ? AddItem(item, count, equip) : 0;
}

void MPlayer::OnAcquire(MItem& item) {
  std::string script = item.GetStr("onacquire");
  if (script.empty()) script = item.GetStr("onaquire");
  if (script.empty()) script = item.GetStr("onacquiwe");
  if (!script.empty()) ScriptServices::Instance().RunAcquireScript(script, item);
}

// False never equips, Nil fills only an empty slot, and the remaining value also replaces what is
// worn. A cursed slot is left as it is in each case.
void MPlayer::HandleEquipPreference(MItem& item, int32_t invid, TFN equip) {
  if (equip == TFN::False || item.cat() != "gear") return;
  std::optional<std::string> slot = item.slot();
  if (!slot || slot->empty() || FIsSlotCursed(*slot)) return;
  if (equip == TFN::Nil) {
    if (const int32_t* worn = gear.Find(*slot); worn && *worn != 0) return;
  }
  EquipItem(*slot, invid);
}

void MPlayer::RemoveItem(int32_t invid, int32_t count) {
  if (count <= 0) return;
  std::shared_ptr<MItem>* found = items.Find(invid);
  if (!found || !*found) return;
  int32_t qty = (*found)->quantity();
  // A negative quantity is not a count that can be used up, so such an entry stays whole.
  if (qty < 0) return;
  if (qty > count) {
    (*found)->quantity(qty - count);
    return;
  }
  items.Remove(invid);
  // Gear stores only ids. Without this reset FHasGear would still report the slot as filled while
  // ItemGetGear finds no item.
  for (auto& [slot, worn] : gear) {
    if (worn == invid) {
      worn = 0;
      break;
    }
  }
}

// Ids are collected first because removing an entry while looping over items would disturb the
// loop; the direct removal inside the loop returns straight away. For count 2 and three matching
// unstackable entries, the first two go.
void MPlayer::RemoveItem(const std::string& id, int32_t count) {
  if (count <= 0) return;
  std::vector<int32_t> matches;
  for (const auto& [invid, entry] : items) {
    if (!entry || entry->id != id) continue;
    if (count == 1 || entry->isStackable()) {
      if (invid != 0) RemoveItem(invid, count);
      return;
    }
    matches.push_back(invid);
    if (static_cast<int32_t>(matches.size()) >= count) break;
  }
  for (int32_t invid : matches) RemoveItem(invid, 1);
}

int32_t MPlayer::CItem(const std::string& id) {
  int32_t total = 0;
  for (const auto& [invid, entry] : items)
    if (entry && entry->id == id) total += entry->GetInt("qty", 0);
  return total;
}

// Clearing the flag also clears the mark on each entry, while setting it marks none.
void MPlayer::hasNewItems(bool f) {
  if (f == m_fHasNewItems) return;
  m_fHasNewItems = f;
  if (!f)
    for (auto& [invid, entry] : items)
      if (entry) entry->isNew(false);
}

// Writes only to slots gear already has; an unknown slot name is ignored. The value 0 stands for
// an empty slot.
void MPlayer::EquipItem(const std::string& slot, int32_t invid) {
  if (int32_t* worn = gear.Find(slot)) *worn = invid;
}

void MPlayer::UnequipItem(const std::string& slot) {
  if (int32_t* worn = gear.Find(slot)) *worn = 0;
}

int32_t MPlayer::InvidGetGear(const std::string& slot) {
  const int32_t* worn = gear.Find(slot);
  return worn ? *worn : 0;
}

MItem* MPlayer::ItemGetGear(const std::string& slot) {
  int32_t invid = InvidGetGear(slot);
  if (invid == 0) return nullptr;
  std::shared_ptr<MItem>* found = items.Find(invid);
  return found ? found->get() : nullptr;
}

bool MPlayer::FHasGear(const std::string& slot) { return InvidGetGear(slot) != 0; }

bool MPlayer::FIsSlotCursed(const std::string& slot) { return GetBool(KEY_CURSED_SLOT_PREFIX + slot, false); }
