/*
 * Builds, copies and resolves keys for item records. The flat fields go into the base map and the
 * nested "enchantments" object into its own record, which stays null until the JSON or a prefixed
 * key calls for it.
 */
#include "data/MItem.h"

#include "data/DataJson.h"
#include "data/ExtensionMethods.h"

// Both counters start above their invalid markers, 0 and -1.
int32_t MItem::s_invidNext = 1;
int32_t MItem::s_timestampNext = 1;

MItem::MItem(std::string id, simdjson::dom::object json) : MData(ITEM, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::object nested;
  if (json["enchantments"].get_object().get(nested) == simdjson::SUCCESS)
    enchantments = std::make_unique<MStatAdjustments>("enchantments", DataJson::MapFromObject(nested));
}

MItem::MItem(std::string id, StringMap&& map) : MData(ITEM, std::move(id), std::move(map)) {}

std::unique_ptr<MItem> MItem::Clone() const {
  auto clone = std::make_unique<MItem>(id, ExtensionMethods::Clone(data));
  // The clone owns its own enchantment set, since a unique_ptr cannot be shared; the counters are
  // not advanced.
  if (enchantments) clone->enchantments = enchantments->Clone();
  return clone;
}

MData* MItem::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  static constexpr std::string_view PREFIX = "enchantments.";
  if (key.starts_with(PREFIX)) {
    if (!enchantments) enchantments = std::make_unique<MStatAdjustments>();
    strKeyOut = key.substr(PREFIX.size());
    return enchantments.get();
  }
  return MData::ResolveSubData(key, strKeyOut);
}
