/*
 * Typed getters over a projectile record, each looking up its key through MData on every call and
 * passing the default for it, so nothing is cached here.
 */
#pragma once
// A projectile record: something thrown or shot in combat.

#include <cstdint>
#include <optional>
#include <string>

#include "data/records/MData.h"

class MProjectile : public MData {
 public:
  MProjectile(std::string id, StringMap&& map) : MData(PROJECTILE, std::move(id), std::move(map)) {}

  int32_t speed() { return GetInt("speed", 400); }
  // The key is all lower case, unlike the method name; the same goes for the two prefab keys.
  int32_t arcHeight() { return GetInt("archeight", 0); }
  int32_t tumbleRate() { return GetInt("tumble", 0); }
  std::optional<std::string> sprite() { return GetString("sprite", std::nullopt); }
  std::optional<std::string> flyPrefab() { return GetString("flyprefab", std::nullopt); }
  std::optional<std::string> hitPrefab() { return GetString("hitprefab", std::nullopt); }
  float alpha() { return GetFloat("alpha", 1.0f); }
};
