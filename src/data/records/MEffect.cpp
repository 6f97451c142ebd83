/*
 * Builds an effect record from JSON, keeping the nested "code" object as a separate adjustment
 * set, and composes its description from the record's texts and that set.
 */
#include "data/records/MEffect.h"

#include <simdjson.h>

#include "data/store/DataJson.h"
#include "data/records/DescriptionText.h"
#include "script/ScriptServices.h"

MEffect::MEffect(std::string id, simdjson::dom::object json) : MData(EFFECT, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::object nested;
  // A missing or non-object "code" leaves the pointer null, which the readers check for.
  if (json["code"].get_object().get(nested) == simdjson::SUCCESS)
    code = std::make_unique<MStatAdjustments>(this->id + "[code]", DataJson::MapFromObject(nested));
}

MData* MEffect::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  // Takes the owning pointer itself because the lookup can create the set; code may therefore be
  // non-null yet have nothing to show.
  if (MData* set = MStatAdjustments::ResolveEnchantmentKey(code, key, strKeyOut)) return set;
  return MData::ResolveSubData(key, strKeyOut);
}

std::optional<std::string> MEffect::StrEnchantments(int32_t count) {
  if (!code) return std::nullopt;
  std::string text;
  code->Format(text, count);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string MEffect::StrFullDescriptionInternal(int32_t count, bool fName) {
  std::string text;
  if (fName) text = "<b>" + name() + "</b>";
  DescriptionText::AddParagraph(text, StrDescription());
  if (std::optional<std::string> ench = StrEnchantments(count)) DescriptionText::AddBlue(text, *ench);
  if (std::optional<std::string> blue = StrBlueText()) DescriptionText::AddBlue(text, *blue);
  // Expanded once over the assembled text, so templates in the name, description and adjustments
  // are all resolved.
  return ScriptServices::Instance().MadlibString(text);
}
