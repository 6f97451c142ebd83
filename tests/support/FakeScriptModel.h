/*
 * Feeds script evaluation from plain maps and records that the test fills in directly. Keys with a
 * known prefix are redirected by ResolveSubData, which returns the record to use and writes the
 * rest of the key to out. Queries about something the test never set give null, 0 or false.
 * Records are held by raw pointer and must outlive their use here, while buckets are owned.
 */
#pragma once
// A script model over records held by the test: a player with daily and permanent flags, content
// records by kind, buckets, an optional loaded area and the player queries as plain maps.

#include <map>
#include <memory>
#include <string>

#include "data/records/MBucket.h"
#include "data/records/MData.h"
#include "script/ScriptModel.h"

// An item whose "enchantments." keys land in its enchantment set.
class FakeItem : public MData {
 public:
  MData enchantments{MData::STAT_ADJUSTMENTS, "enchantments"};
  explicit FakeItem(std::string id) : MData(MData::ITEM, std::move(id)) {}
  // The prefix is 13 characters long, so "enchantments.fire" returns the enchantment set with out
  // as "fire". Other keys stay on the item unchanged.
  MData* ResolveSubData(const std::string& key, std::string& out) override {
    if (key.starts_with("enchantments.")) {
      out = key.substr(13);
      return &enchantments;
    }
    out = key;
    return this;
  }
};

// A player whose "gear." + slot + "." keys land in the item worn in that slot.
class FakePlayer : public MData {
 public:
  std::map<std::string, MData*> gear;
  FakePlayer() : MData(MData::PLAYER, "PLAYER") {}
  MData* ResolveSubData(const std::string& key, std::string& out) override {
    if (key.starts_with("gear.")) {
      // The search starts at 5, just past "gear.". For "gear.hat.armor" the dot is found at 8, the
      // slot is the 3 characters "hat", and out becomes "armor".
      size_t dot = key.find('.', 5);
      if (dot != std::string::npos) {
        auto it = gear.find(key.substr(5, dot - 5));
        if (it != gear.end() && it->second) {
          out = key.substr(dot + 1);
          return it->second;
        }
      }
    }
    // Also reached by a gear key with no second dot or with nothing worn in the slot: the whole
    // key, prefix included, is then looked up on the player.
    out = key;
    return this;
  }
};

class FakeScriptModel : public ScriptModel {
 public:
  FakePlayer player;
  MData daily{MData::FLAGS, "dailyflags"};
  MData perma{MData::FLAGS, "permaflags"};
  std::map<std::string, std::map<std::string, MData*>> records;  // kind -> id -> record
  std::map<std::string, std::unique_ptr<MBucket>> buckets;
  MData* loadedWaa = nullptr;
  std::map<std::string, MData*> loadedElements;
  std::map<std::string, int> skills, items, effects, stores;
  std::map<std::string, bool> gearSlots, achievements;
  int32_t loadCount = 1;

  // Turned off for the permanent flags only; the daily record keeps the default of MData.
  FakeScriptModel() { perma.removeZeroes = false; }

  void AddBucket(const std::string& id, std::vector<std::string> lines) {
    // Adding an id again destroys the earlier bucket, so pointers that Bucket gave out for it must
    // not be used afterwards.
    buckets[id] = std::make_unique<MBucket>(id, std::move(lines));
  }

  MData* Player() override { return &player; }
  // The argument is ignored here and in PermaFlags: there is one record of each sort, whichever
  // player is passed.
  MData* DailyFlags(MData*) override { return &daily; }
  MData* PermaFlags(MData*) override { return &perma; }
  // An unknown kind and an unknown id both give null, and neither lookup adds to the maps.
  MData* Record(std::string_view type, const std::string& id) override {
    auto kind = records.find(std::string(type));
    if (kind == records.end()) return nullptr;
    auto it = kind->second.find(id);
    return it == kind->second.end() ? nullptr : it->second;
  }
  MBucket* Bucket(const std::string& id) override {
    auto it = buckets.find(id);
    return it == buckets.end() ? nullptr : it->second.get();
  }
  int32_t LoadCount() override { return loadCount; }
  MData* LoadedWaa() override { return loadedWaa; }
  MData* LoadedWaaElement(const std::string& id) override {
    auto it = loadedElements.find(id);
    return it == loadedElements.end() ? nullptr : it->second;
  }
  int32_t NSkillLevel(const std::string& id) override { return Lookup(skills, id); }
  int32_t CItem(const std::string& id) override { return Lookup(items, id); }
  // The count check comes first because operator[] would insert a false entry for a missing slot.
  bool FHasGear(const std::string& slot) override { return gearSlots.count(slot) && gearSlots[slot]; }
  int32_t CEffectStacks(const std::string& id) override { return Lookup(effects, id); }
  // Store and item share one map under a joined key: the test sets stores["general/rope"] to stock
  // rope in general.
  int32_t CStoreItem(const std::string& store, const std::string& item) override { return Lookup(stores, store + "/" + item); }
  bool FHasAchievement(const std::string& name) override { return achievements.count(name) && achievements[name]; }
  // Only "pig" translates, by appending "ay": "hello" becomes "helloay". Other languages give no
  // value.
  std::optional<std::string> Translate(const std::string& text, const std::string& language) override {
    if (language == "pig") return text + "ay";
    return std::nullopt;
  }

 private:
  static int Lookup(const std::map<std::string, int>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
  }
};
