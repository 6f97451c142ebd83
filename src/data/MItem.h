#pragma once
// An item record: category, gear slot, values, damage, enchantments and, for a held item, its
// inventory id and timestamp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <simdjson.h>

#include "data/MData.h"
#include "data/MStatAdjustments.h"

class MItem : public MData {
 public:
  static constexpr int32_t INVID_INVALID = 0;
  static constexpr int32_t TIMESTAMP_INVALID = -1;

  static int32_t s_invidNext;
  static int32_t s_timestampNext;

  std::unique_ptr<MStatAdjustments> enchantments;

  MItem(std::string id, simdjson::dom::object json);
  MItem(std::string id, StringMap&& map);

  std::unique_ptr<MItem> Clone() const;

  // "enchantments." + key resolves into the enchantment set (made empty when missing).
  MData* ResolveSubData(const std::string& key, std::string& strKeyOut) override;
};
