#pragma once
// What the script language reads from the records it does not own: the player record with its
// flag records, content records of the store, the loaded area, achievements and translations.
// The game installs nothing and gets the null model, which reads the real records; tests
// install their own model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ServiceSlot.h"

class MData;
class MBucket;

class ScriptModel : public engine::ServiceSlot<ScriptModel> {
 public:
  virtual ~ScriptModel() = default;

  // The player record and its daily and permanent flag records (none when absent).
  virtual MData* Player() = 0;
  virtual MData* DailyFlags(MData* player) = 0;
  virtual MData* PermaFlags(MData* player) = 0;

  // A content record by kind ("skill", "item", "effect", "waa") and id, or none.
  virtual MData* Record(std::string_view type, const std::string& id) = 0;
  virtual MBucket* Bucket(const std::string& id) = 0;
  // The record store's load count; caches rebuild when it changes.
  virtual int32_t LoadCount() = 0;

  // The loaded area's record and an element record of it (none without an area object or record).
  virtual MData* LoadedWaa() = 0;
  virtual MData* LoadedWaaElement(const std::string& id) = 0;

  // Player queries of the expression functions.
  virtual int32_t NSkillLevel(const std::string& skill) = 0;
  virtual int32_t CItem(const std::string& item) = 0;
  virtual bool FHasGear(const std::string& slot) = 0;
  virtual int32_t CEffectStacks(const std::string& effect) = 0;
  virtual int32_t CStoreItem(const std::string& store, const std::string& item) = 0;

  virtual bool FHasAchievement(const std::string& name) = 0;
  // The text in an in-game language; none leaves it unchanged.
  virtual std::optional<std::string> Translate(const std::string& text, const std::string& language) = 0;

  // In force until a test installs another: the model over the real records.
  static ScriptModel& Null();
};
