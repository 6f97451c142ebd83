#include "script/ScriptModel.h"

#include "data/DataHooks.h"
#include "data/MBucket.h"
#include "data/MData.h"
#include "data/MEffect.h"
#include "data/MItem.h"
#include "data/MSkill.h"
#include "data/MWaa.h"
#include "data/ModelManager.h"

namespace {

// Reads the record store. The player record comes through the data layer's player hook; its
// flag records, inventory, gear, effects, skills and stores, the loaded area, achievements and
// translations are answered as absent until their subsystems are reachable from here.
class DefaultScriptModel final : public ScriptModel {
 public:
  MData* Player() override { return PlayerRecordHook::Get(); }
  MData* DailyFlags(MData*) override { return nullptr; }
  MData* PermaFlags(MData*) override { return nullptr; }
  MData* Record(std::string_view type, const std::string& id) override {
    if (type == "skill") return ModelManager::GetSkill(id);
    if (type == "item") return ModelManager::GetItem(id);
    if (type == "effect") return ModelManager::GetEffect(id);
    if (type == "waa") return ModelManager::GetWaa(id);
    return nullptr;
  }
  MBucket* Bucket(const std::string& id) override { return ModelManager::GetBucket(id); }
  int32_t LoadCount() override { return ModelManager::Instance().loadCount; }
  MData* LoadedWaa() override { return nullptr; }
  MData* LoadedWaaElement(const std::string&) override { return nullptr; }
  int32_t NSkillLevel(const std::string&) override { return 0; }
  int32_t CItem(const std::string&) override { return 0; }
  bool FHasGear(const std::string&) override { return false; }
  int32_t CEffectStacks(const std::string&) override { return 0; }
  int32_t CStoreItem(const std::string&, const std::string&) override { return 0; }
  bool FHasAchievement(const std::string&) override { return false; }
  std::optional<std::string> Translate(const std::string&, const std::string&) override { return std::nullopt; }
};

}  // namespace

ScriptModel& ScriptModel::Default() {
  static DefaultScriptModel model;
  return model;
}
