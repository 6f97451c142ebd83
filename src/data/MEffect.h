#pragma once
// A status-effect record with its adjustments ("code").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <simdjson.h>

#include "data/MData.h"
#include "data/MStatAdjustments.h"

class MEffect : public MData {
 public:
  std::unique_ptr<MStatAdjustments> code;

  MEffect(std::string id, simdjson::dom::object json);
  MEffect(std::string id, StringMap&& map) : MData(EFFECT, std::move(id), std::move(map)) {}

  // "enchantments." + key resolves into the effect's adjustments (made empty when missing).
  MData* ResolveSubData(const std::string& key, std::string& strKeyOut) override;
};
