/*
 * Parses comma-separated lines into filters, scores a category and slot against them, and turns
 * icon names into sprites. Lines go from FilterLines into LoadFilters or LoadSwitchFilters, and
 * the resulting lists serve IBestFilter and SpriteForItem. Two ways of comparing live side by
 * side: NMatch ignores case, reads an absent filter field as a wildcard and understands '|' lists,
 * while SpriteForItem compares exactly. Sprites named by data are loaded through
 * SpriteForIconName, which checks the name first. Nothing is remembered between calls.
 */
#include "menus/inventory/InventoryFilter.h"

#include <algorithm>

#include "app/assets/SpriteLoader.h"
#include "data/records/MBucket.h"
#include "data/records/MItem.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"

namespace InventoryDefs {

namespace {

// The game's culture is en-US: letters compare without case.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Equal lengths are checked first, which keeps both indexes in range. Only A to Z are folded;
// other bytes must be identical.
bool FEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}
// An empty part is never found. The loop adds to i instead of subtracting sizes, so a start past
// the end simply finds nothing.
size_t FindNoCase(std::string_view text, std::string_view part, size_t from) {
  if (part.empty() || part.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + part.size() <= text.size(); ++i)
    if (FEqualNoCase(text.substr(i, part.size()), part)) return i;
  return std::string_view::npos;
}

// Keeps empty fields: "a,,b" gives three parts and an empty text gives one empty part. The result
// therefore has at least one entry, which GetCategoryAndSlot relies on.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Only the exact lower-case word counts; "Any" or an empty field stays an ordinary value.
std::optional<std::string> AnyToNone(const std::string& field) {
  if (field == "any") return std::nullopt;
  return field;
}

}  // namespace

int FilterDesc::NMatch(const std::optional<std::string>& category, const std::optional<std::string>& slot,
                       const std::optional<std::string>& filterCategory,
                       const std::optional<std::string>& filterSlot) {
  // An item without a category fails any filter that names one.
  if (filterCategory && (!category || !FEqualNoCase(*filterCategory, *category))) return 0;
  if (!filterSlot) return 1;
  // Compares the whole field first, which also lets an empty slot match an empty filter slot
  // before the next line rejects empty slots.
  if (slot && FEqualNoCase(*filterSlot, *slot)) return 2;
  if (!slot || slot->empty()) return 0;
  // A whole entry of the '|' list: bounded by the text's ends or by '|'.
  const std::string& list = *filterSlot;
  // A hit inside a longer word is passed over and the search resumes one character on. Slot "ring"
  // in "earring|ring" is first found at 3, after an 'r', and refused; the next hit at 8 follows
  // '|' and ends at 12, the list's end, so the score is 2.
  for (size_t at = FindNoCase(list, *slot, 0); at != std::string_view::npos; at = FindNoCase(list, *slot, at + 1)) {
    size_t end = at + slot->size();
    if ((at == 0 || list[at - 1] == '|') && (end == list.size() || list[end] == '|')) return 2;
  }
  return 0;
}

// Writes the key that GetCategoryAndSlot reads back: no category with slot "ring" becomes
// "any,ring".
std::string FilterDesc::StrFromCategoryAndSlot(const std::optional<std::string>& category,
                                               const std::optional<std::string>& slot) {
  return category.value_or("any") + "," + slot.value_or("any");
}

void FilterDesc::GetCategoryAndSlot(const std::optional<std::string>& key, std::optional<std::string>& category,
                                    std::optional<std::string>& slot) {
  // Cleared first, so an absent key, or one without a comma, leaves no old value behind in the
  // caller's variables.
  category.reset();
  slot.reset();
  if (!key) return;
  std::vector<std::string> parts = Split(*key, ',');
  category = AnyToNone(parts[0]);
  if (parts.size() > 1) slot = AnyToNone(parts[1]);
}

std::vector<std::string> FilterLines() {
  // A bucket that exists but has no lines gives an empty list, not the default line.
  if (MBucket* bucket = ModelManager::GetBucket(FILTER_BUCKET)) return bucket->lines;
  return {DEFAULT_FILTER_LINE};
}

std::vector<FilterDesc> LoadFilters(const std::vector<std::string>& lines) {
  std::vector<FilterDesc> filters;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = Split(line, ',');
    // A comma inside a title makes a fifth field, so that line is dropped as well. Spaces around
    // fields are kept.
    if (fields.size() != 4) continue;
    FilterDesc fd;
    fd.category = AnyToNone(fields[0]);
    fd.slot = AnyToNone(fields[1]);
    fd.title = fields[2];
    fd.iconName = fields[3];
    fd.icon = SpriteForIconName(fd.iconName);
    filters.push_back(std::move(fd));
  }
  return filters;
}

std::vector<FilterDesc> LoadSwitchFilters(const std::vector<std::string>& lines) {
  // Category and slot stay absent, so this entry scores 1 for every item. A filter whose slot
  // matches scores 2 and still wins in IBestFilter, although this one comes first.
  FilterDesc fresh;
  fresh.title = NEW_FILTER_TITLE;
  fresh.iconName = NEW_FILTER_ICON;
  fresh.icon = SpriteForIconName(fresh.iconName);
  std::vector<FilterDesc> filters{fresh};
  for (FilterDesc& fd : LoadFilters(lines))
    if (fd.slot) filters.push_back(std::move(fd));
  return filters;
}

int IBestFilter(const std::vector<FilterDesc>& filters, const std::optional<std::string>& category,
                const std::optional<std::string>& slot) {
  int best = -1;
  int scoreBest = 0;
  for (size_t i = 0; i < filters.size(); ++i) {
    int score = filters[i].NMatch(category, slot);
    // Strictly greater, so the earlier filter wins a tie: scores 1, 2, 2 give index 1. Starting
    // from 0 keeps filters that do not match from being chosen.
    if (score > scoreBest) {
      scoreBest = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::shared_ptr<engine::Sprite> SpriteForIconName(const std::string& name) {
  // Icon names come from data and from saves: a name that climbs out of the sprite folders is
  // refused rather than handed to the loader.
  if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos || (!name.empty() && name[0] == '/') ||
      !engine::Assets::IsSafePath(std::string(SpriteLoader::SERVER_PATH_PREFIX) + name)) {
    engine::Log::Warning("Inventory icon [" + name + "] is not a sprite name inside the packs; it is not shown.");
    return nullptr;
  }
  return SpriteLoader::SpriteForName(name, -1);
}

std::shared_ptr<engine::Sprite> SpriteForItem(const std::vector<FilterDesc>& filters, MItem* item,
                                              std::shared_ptr<engine::Sprite> fallback) {
  if (!item) return fallback;
  // Returns at once, so an icon name that is refused gives no sprite instead of the fallback.
  if (item->HasKey("icon")) return SpriteForIconName(item->GetStr("icon"));
  std::optional<std::string> category = item->GetString("category");
  std::optional<std::string> slot = item->GetString("slot");
  // Starts below the lowest score, so the first filter replaces the fallback even at score 0. The
  // fallback survives only when the list is empty.
  int best = -1;
  std::shared_ptr<engine::Sprite> sprite = std::move(fallback);
  for (const FilterDesc& fd : filters) {
    // Slot outweighs category, 2 against 1. Absent equals absent here, so an item without a slot
    // gets the 2 from a filter for any slot, and a '|' list matches only as its whole text.
    int score = (fd.slot == slot ? 2 : 0) + (fd.category == category ? 1 : 0);
    if (score > best) {
      best = score;
      sprite = fd.icon;
    }
  }
  return sprite;
}

}  // namespace InventoryDefs
