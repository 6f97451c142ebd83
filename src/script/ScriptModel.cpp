#include "script/ScriptModel.h"

#include "data/MBucket.h"
#include "data/MData.h"

namespace {

// Until the record store and the player record are reachable from here, the default model has
// no records: every lookup gives none and every count 0.
class DefaultScriptModel final : public ScriptModel {
 public:
  MData* Player() override { return nullptr; }
  MData* DailyFlags(MData*) override { return nullptr; }
  MData* PermaFlags(MData*) override { return nullptr; }
  MData* Record(std::string_view, const std::string&) override { return nullptr; }
  MBucket* Bucket(const std::string&) override { return nullptr; }
  int32_t LoadCount() override { return 0; }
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
