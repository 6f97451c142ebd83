#pragma once
// A status-effect record with its adjustments ("code").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/store/JsonFwd.h"

#include "data/records/MData.h"
#include "data/records/MStatAdjustments.h"

class MEffect : public MData {
 public:
  std::unique_ptr<MStatAdjustments> code;

  MEffect(std::string id, simdjson::dom::object json);
  MEffect(std::string id, StringMap&& map) : MData(EFFECT, std::move(id), std::move(map)) {}

  // "enchantments." + key resolves into the effect's adjustments (made empty when missing).
  MData* ResolveSubData(const std::string& key, std::string& strKeyOut) override;

  // The adjustment of one stack for a key; the player multiplies it by the stack count.
  int32_t GetDelta(const std::string& key) { return code ? code->GetMadlibbedInt(key, 0) : 0; }
  std::string StrDescription() { return GetString("description", std::string(), true).value_or(""); }
  std::optional<std::string> StrEnchantments(int32_t count);
  std::optional<std::string> StrBlueText() { return code ? code->StrBlueText() : std::nullopt; }
  std::string StrFullDescription(int32_t count) { return StrFullDescriptionInternal(count, true); }
  std::string StrFullDescriptionNoName(int32_t count) { return StrFullDescriptionInternal(count, false); }
  std::string StrFullDescriptionInternal(int32_t count, bool fName);
};
