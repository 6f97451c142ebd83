#pragma once
// The inventory's filter table and the shared vocabulary of both inventory screens: a filter
// (category and slot, each absent for "any", with a title and an icon), its key text
// "category,slot", the match score of an item against it, the best filter of a list, the list
// styles and orders, and the icon an item shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}
class MItem;

namespace InventoryDefs {

enum class Style : int32_t { None = -1, OneColumn = 0, TwoColumn = 1, NoNames = 2, Max = 3 };
enum class Order : int32_t { None = -1, AtoZ = 0, SellValue = 1, New = 2, Max = 3 };

struct FilterDesc {
  std::optional<std::string> category;  // none for "any"
  std::optional<std::string> slot;      // none for "any"; may be a '|' list
  std::string title;
  std::string iconName;
  std::shared_ptr<engine::Sprite> icon;  // may be none

  // 0: no match; 1: the category matches and the filter has no slot; 2: the slot matches too.
  // Text compares ignore case; a '|' slot list matches whole entries only.
  static int NMatch(const std::optional<std::string>& category, const std::optional<std::string>& slot,
                    const std::optional<std::string>& filterCategory, const std::optional<std::string>& filterSlot);
  int NMatch(const std::optional<std::string>& itemCategory, const std::optional<std::string>& itemSlot) const {
    return NMatch(itemCategory, itemSlot, category, slot);
  }
  static bool FIsMatch(const std::optional<std::string>& category, const std::optional<std::string>& slot,
                       const std::optional<std::string>& filterCategory, const std::optional<std::string>& filterSlot) {
    return NMatch(category, slot, filterCategory, filterSlot) > 0;
  }
  static std::string StrFromCategoryAndSlot(const std::optional<std::string>& category,
                                            const std::optional<std::string>& slot);
  static void GetCategoryAndSlot(const std::optional<std::string>& key, std::optional<std::string>& category,
                                 std::optional<std::string>& slot);
  std::string ToString() const { return StrFromCategoryAndSlot(category, slot); }
};

constexpr const char* FILTER_BUCKET = "player_inventory_filters";
constexpr const char* DEFAULT_FILTER_LINE = "any,any,DEFAULT,icon_asterisk";
constexpr const char* NEW_FILTER_TITLE = "Newest Stuff";
constexpr const char* NEW_FILTER_ICON = "icon_new";

// The bucket's lines, or the one default line when the game data has no such bucket.
std::vector<std::string> FilterLines();
// The filters of the lines of four fields, in order; other lines are skipped. Icons are loaded.
std::vector<FilterDesc> LoadFilters(const std::vector<std::string>& lines);
// The controller screen's tabs: the pseudo-filter "Newest Stuff" (any category, any slot) first,
// then the filters of the lines that name a slot, in order.
std::vector<FilterDesc> LoadSwitchFilters(const std::vector<std::string>& lines);
// Index of the first filter with the highest score above 0, or -1.
int IBestFilter(const std::vector<FilterDesc>& filters, const std::optional<std::string>& category,
                const std::optional<std::string>& slot);
// The item's own "icon" when it has that key, else the icon of the filter that fits its category
// and slot best (exact compares); the default without an item or filters. An icon name that
// would reach outside the packs gives no sprite and a log line.
std::shared_ptr<engine::Sprite> SpriteForItem(const std::vector<FilterDesc>& filters, MItem* item,
                                              std::shared_ptr<engine::Sprite> fallback);
// The sprite of an icon name from data or a save, only from inside the packs.
std::shared_ptr<engine::Sprite> SpriteForIconName(const std::string& name);

}  // namespace InventoryDefs
