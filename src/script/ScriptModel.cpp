#include "script/ScriptModel.h"

#include "app/AppServices.h"
#include "data/text/MLanguage.h"
#include "data/player/MPlayer.h"
#include "data/records/MBucket.h"
#include "data/records/MData.h"
#include "data/records/MEffect.h"
#include "data/records/MItem.h"
#include "data/records/MSkill.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "data/player/Store.h"
#include "world/WaaServices.h"

namespace {

// Reads the record store, the player record, the store stock and the loaded area's record.
class DefaultScriptModel final : public ScriptModel {
 public:
  MData* Player() override { return &MPlayer::instance(); }
  MData* DailyFlags(MData* player) override {
    auto* p = MPlayer::FromRecord(player);
    return p ? p->dailyflags.get() : nullptr;
  }
  MData* PermaFlags(MData* player) override {
    auto* p = MPlayer::FromRecord(player);
    return p ? p->permaflags.get() : nullptr;
  }
  MData* Record(std::string_view type, const std::string& id) override {
    if (type == "skill") return ModelManager::GetSkill(id);
    if (type == "item") return ModelManager::GetItem(id);
    if (type == "effect") return ModelManager::GetEffect(id);
    if (type == "waa") return ModelManager::GetWaa(id);
    return nullptr;
  }
  MBucket* Bucket(const std::string& id) override { return ModelManager::GetBucket(id); }
  int32_t LoadCount() override { return ModelManager::Instance().loadCount; }
  MData* LoadedWaa() override { return WaaServices::Instance().LoadedWaa(); }
  MData* LoadedWaaElement(const std::string& id) override {
    MWaa* waa = WaaServices::Instance().LoadedWaa();
    return waa ? waa->ElementForId(id) : nullptr;
  }
  int32_t NSkillLevel(const std::string& skill) override { return MPlayer::instance().NSkillLevel(skill); }
  int32_t CItem(const std::string& item) override { return MPlayer::instance().CItem(item); }
  bool FHasGear(const std::string& slot) override { return MPlayer::instance().FHasGear(slot); }
  int32_t CEffectStacks(const std::string& effect) override {
    const int32_t* stacks = MPlayer::instance().effects.Find(effect);
    return stacks ? *stacks : 0;
  }
  int32_t CStoreItem(const std::string& store, const std::string& item) override { return Store::CItem(store, item); }
  bool FHasAchievement(const std::string& name) override { return AppServices::Instance().FHasAchievement(name); }
  std::optional<std::string> Translate(const std::string& text, const std::string& language) override {
    return MLanguage::TranslateString(language, text);
  }
};

}  // namespace

ScriptModel& ScriptModel::Null() {
  static DefaultScriptModel model;
  return model;
}
