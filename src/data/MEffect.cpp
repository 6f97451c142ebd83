/*
 * Builds an effect from JSON, keeping its nested "code" object as a separate adjustments record,
 * and sends "enchantments." keys to that record.
 */
#include "data/MEffect.h"

#include "data/DataJson.h"

MEffect::MEffect(std::string id, simdjson::dom::object json) : MData(EFFECT, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::object nested;
  // The id parameter was moved into the base, so the name below must come from this->id.
  if (json["code"].get_object().get(nested) == simdjson::SUCCESS)
    code = std::make_unique<MStatAdjustments>(this->id + "[code]", DataJson::MapFromObject(nested));
}

MData* MEffect::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  static constexpr std::string_view PREFIX = "enchantments.";
  if (key.starts_with(PREFIX)) {
    if (!code) code = std::make_unique<MStatAdjustments>();
    strKeyOut = key.substr(PREFIX.size());
    return code.get();
  }
  return MData::ResolveSubData(key, strKeyOut);
}
