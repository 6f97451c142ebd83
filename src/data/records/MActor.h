#pragma once
// A combatant record: combat stats and scripts. The player's actor falls back to the player record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/records/MData.h"

class MActor : public MData {
 public:
  static constexpr const char* ACTORID_KEY = "actorid";
  static constexpr const char* PREFIX_PREVIOUS_ACTION_TARGET_KEY = "lasttarget_";

  // True for the actor that stands for the player in a fight; not stored in the map.
  bool isPlayer = false;

  MActor(std::string id, StringMap&& map);

  // A clone of the stored actor with a unique "actorid", or none for an unknown id.
  static std::unique_ptr<MActor> CreateInstance(const std::string& id);
  std::unique_ptr<MActor> Clone() const;

  MData* ResolveSubData(const std::string& key, std::string& strKeyOut) override;
  bool HasKey(const std::string& key) override;
  std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& def = std::nullopt,
                                       bool warnIfNotFound = false) override;
  int32_t GetInt(const std::string& key, int32_t def = 0, bool warnIfNotFound = false) override;

  std::optional<std::string> actorid() { return GetString(ACTORID_KEY, std::nullopt, true); }
  bool isPlayerControlled() { return GetBool("playercontrolled", false); }
  bool isAnimate() { return GetBool("animate", false); }
  bool isCover() { return GetBool("cover", false); }
  bool isCorpse() { return GetBool("corpse", false); }
  void isCorpse(bool value) { SetBool("corpse", value); }
  int32_t hp() { return GetInt("hp", 0); }
  void hp(int32_t n) { SetInt("hp", n); }
  int32_t maxhp() { return GetInt("maxhp", 0); }
  void maxhp(int32_t n) { SetInt("maxhp", n); }
  int32_t ap() { return GetInt("ap", 0); }
  void ap(int32_t n) { SetInt("ap", n); }
  int32_t maxap() { return GetInt("maxap", 1); }
  void maxap(int32_t n) { SetInt("maxap", n); }
  int32_t muscle() { return GetInt("muscle", 1); }
  void muscle(int32_t n) { SetInt("muscle", n); }
  int32_t mysticality() { return GetInt("mysticality", 1); }
  void mysticality(int32_t n) { SetInt("mysticality", n); }
  int32_t moxie() { return GetInt("moxie", 1); }
  void moxie(int32_t n) { SetInt("moxie", n); }
  int32_t speed() { return GetInt("speed", 0); }
  std::optional<std::string> initscript() { return GetString("initscript", std::nullopt); }

  int32_t GetPreviousTarget(const std::string& action) { return GetInt(PREFIX_PREVIOUS_ACTION_TARGET_KEY + action, -1); }
  void SetPreviousTarget(const std::string& action, int32_t gridpos) {
    SetInt(PREFIX_PREVIOUS_ACTION_TARGET_KEY + action, gridpos);
  }

 private:
  MData* PlayerRecord() const;
};
