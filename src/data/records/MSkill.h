#pragma once
// A skill record with its levels, level 1 first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/store/JsonFwd.h"

#include "data/records/MData.h"
#include "data/records/MStatAdjustments.h"

class MSkill : public MData {
 public:
  class MLevel : public MData {
   public:
    std::unique_ptr<MStatAdjustments> enchantments;

    // The id is the text of the level's "level" field.
    MLevel(std::string id, simdjson::dom::object json);

    int32_t GetDelta(const std::string& key) { return enchantments ? enchantments->GetMadlibbedInt(key, 0) : 0; }
    std::optional<std::string> StrEnchantments();
    std::optional<std::string> StrBlueText() { return enchantments ? enchantments->StrBlueText() : std::nullopt; }
  };

  // The six stat skills.
  static constexpr const char* s_aStrStatIds[6] = {"muscle", "mysticality", "moxie", "glamour", "grit", "gumption"};

  std::vector<std::unique_ptr<MLevel>> levels;

  // From a game-data object; a "levels" value that is neither an array nor an object throws.
  MSkill(std::string id, simdjson::dom::object json);
  MSkill(std::string id, StringMap&& map) : MData(SKILL, std::move(id), std::move(map)) {}

  // Level n (1-based), or none.
  MLevel* Level(int32_t n) const;

  std::string classStat() { return GetStr("xptype", ""); }
  bool isStat() const;
  bool isCombat() { return GetBool("combat", false); }
  bool isPerk() { return GetBool("perk", false); }
  // The experience cost of level n, doubled outside the player's class; not positive means
  // the level cannot be bought.
  int32_t XpToUpgrade(int32_t n);
  int32_t GetDelta(const std::string& key, int32_t n);
  bool GetBoolAtLevel(int32_t n, const std::string& key, bool def, bool warn = false);
  int32_t GetIntAtLevel(int32_t n, const std::string& key, int32_t def, bool warn = false);
  std::optional<std::string> GetStringAtLevel(int32_t n, const std::string& key, const std::optional<std::string>& def,
                                              bool warn = false);
  std::optional<std::string> StrEnchantments(int32_t n);
  std::optional<std::string> StrBlueText(int32_t n);
  bool FIsNotOnCharacterSheet(int32_t n) { return GetBoolAtLevel(n, "notoncharsheet", false); }
  std::optional<std::string> StrIcon(int32_t n) { return GetStringAtLevel(n, "icon", std::nullopt); }
  std::string StrTooltipAtLevel(int32_t n, bool fShowLevel);

 private:
  static std::string StrInvalidLevel(int32_t n);
};
