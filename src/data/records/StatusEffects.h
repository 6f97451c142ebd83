#pragma once
// The display row of each status effect (script, sprite, grey level), from the bucket
// "statuseffects", for combat's status indicators.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/util/OrderedMap.h"

struct StatusEffectInfo {
  std::string id;
  std::string scriptName;
  std::string spriteName;
  float greylevel = 0.0f;
};

class StatusEffects {
 public:
  static constexpr const char* KEY_BUCKET_NAME = "statuseffects";

  static inline std::optional<OrderedMap<StatusEffectInfo>> s_mpStrSei;
  static inline int32_t s_nLoadCount = -1;

  // All rows, in the order of their ids' first appearance.
  static std::vector<StatusEffectInfo> effects();
  // The row of an effect id, or none.
  static const StatusEffectInfo* GetInfo(const std::string& id);

  static void Reset();

 private:
  static OrderedMap<StatusEffectInfo>& Table();
};
