#pragma once
// A skill record with its levels, level 1 first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <simdjson.h>

#include "data/MData.h"
#include "data/MStatAdjustments.h"

class MSkill : public MData {
 public:
  class MLevel : public MData {
   public:
    std::unique_ptr<MStatAdjustments> enchantments;

    // The id is the text of the level's "level" field.
    MLevel(std::string id, simdjson::dom::object json);
  };

  // The six stat skills.
  static constexpr const char* s_aStrStatIds[6] = {"muscle", "mysticality", "moxie", "glamour", "grit", "gumption"};

  std::vector<std::unique_ptr<MLevel>> levels;

  // From a game-data object; a "levels" value that is neither an array nor an object throws.
  MSkill(std::string id, simdjson::dom::object json);
  MSkill(std::string id, StringMap&& map) : MData(SKILL, std::move(id), std::move(map)) {}

  // Level n (1-based), or none.
  MLevel* Level(int32_t n) const;
};
