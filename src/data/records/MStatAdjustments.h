#pragma once
// A set of stat adjustments (the "enchantments" of the game data) carried by items, skill levels
// and effects: adjustment key to integer text, plus the optional text "bluetext".

#include <memory>
#include <optional>
#include <string>

#include "data/records/MData.h"

class MStatAdjustments : public MData {
 public:
  MStatAdjustments() : MData(STAT_ADJUSTMENTS, "enchantments") {}
  MStatAdjustments(std::string id, StringMap&& map) : MData(STAT_ADJUSTMENTS, std::move(id), std::move(map)) {}

  std::unique_ptr<MStatAdjustments> Clone() const;
  std::optional<std::string> StrBlueText() { return GetString("bluetext", std::nullopt); }

  // Appends the display lines of the adjustments, each value multiplied by nCount.
  void Format(std::string& builder, int32_t nCount);

  // For the records that carry a set: "enchantments." + key resolves to key in set (made empty
  // when missing); any other key gives nullptr.
  static MData* ResolveEnchantmentKey(std::unique_ptr<MStatAdjustments>& set, const std::string& key,
                                      std::string& strKeyOut);
};
