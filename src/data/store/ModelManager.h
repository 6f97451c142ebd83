#pragma once
// The record store: one map per record kind, from id to record, filled from the game-data files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/store/JsonFwd.h"

#include "data/records/MActor.h"
#include "data/records/MBucket.h"
#include "data/records/MCombatSkill.h"
#include "data/records/MEffect.h"
#include "data/records/MItem.h"
#include "data/records/MParticleSystem.h"
#include "data/records/MProjectile.h"
#include "data/saves/MSaveState.h"
#include "data/records/MSkill.h"
#include "data/records/MWaa.h"
#include "data/util/OrderedMap.h"

class MScript;

class ModelManager {
 public:
  OrderedMap<std::unique_ptr<MActor>> actors;
  OrderedMap<std::unique_ptr<MBucket>> buckets;
  OrderedMap<std::unique_ptr<MCombatSkill>> combat_skills;
  OrderedMap<std::unique_ptr<MEffect>> effects;
  OrderedMap<std::unique_ptr<MItem>> items;
  OrderedMap<std::unique_ptr<MParticleSystem>> particles;
  OrderedMap<std::unique_ptr<MProjectile>> projectiles;
  OrderedMap<std::unique_ptr<MSaveState>> savestates;
  OrderedMap<std::shared_ptr<MScript>> scripts;
  OrderedMap<std::unique_ptr<MSkill>> skills;
  OrderedMap<std::unique_ptr<MWaa>> waas;
  bool m_fOverwriteOk = false;
  // Data files parsed so far in this run; caches of derived tables rebuild when it changes.
  int32_t loadCount = 0;

  static ModelManager& Instance();
  // Drops the single store, for tests.
  static void ResetInstance();

  static MScript* GetScript(const std::string& id);
  static MWaa* GetWaa(const std::string& id);
  static MEffect* GetEffect(const std::string& id);
  static MItem* GetItem(const std::string& id);
  static MSkill* GetSkill(const std::string& id);
  static MBucket* GetBucket(const std::string& id);
  static MParticleSystem* GetPsys(const std::string& id);
  static MProjectile* GetProjectile(const std::string& id);
  static MActor* GetActor(const std::string& id);
  static MSaveState* GetSaveState(const std::string& id);
  static bool IsEffect(const std::string& id) { return GetEffect(id) != nullptr; }
  static bool IsItem(const std::string& id) { return GetItem(id) != nullptr; }
  // "item" and "skill" namespaces of the script language; none for other types.
  static MData* GetNamespace(const std::string& type, const std::string& id);

  // Purge, then drop the enchantment description table so it is rebuilt from the new data.
  void Clear();
  // Empties all eleven maps; loadCount stays.
  void Purge();
  // Parses text as a data file. Throws DataParseError on invalid JSON, a repeated id (while
  // overwriting is off) or a value of the wrong kind; records stored before that stay.
  void Parse(std::string_view text, bool fOverwriteOk);
  void ParseJson(simdjson::dom::element document);
  void IncrementLoadCount() { ++loadCount; }
  static bool FIsObject(simdjson::dom::element json);

  // Reads the "scripts" section through the script language's reader (ScriptSectionHook).
  void ParseScripts(simdjson::dom::element section);
  // Stores a script under the overwrite rule of every section (throws on a repeated id). A reader
  // going through a section names the id it stores next, so that its lookup is ready in time.
  void StoreScript(const std::string& id, std::shared_ptr<MScript> script, std::string_view nextId = {});

  // Sprite names used by the areas, for preloading.
  std::vector<std::string> spriteNames() const;

 private:
  template <typename T>
  void Store(OrderedMap<T>& map, std::string_view section, std::string_view id, T record);

  static std::unique_ptr<ModelManager> s_instance;
};
