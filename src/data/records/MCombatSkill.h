#pragma once
// A combat-skill entry of the game data, kept as a plain map.

#include "data/records/MData.h"

class MCombatSkill : public MData {
 public:
  MCombatSkill(std::string id, StringMap&& map) : MData(COMBAT_SKILL, std::move(id), std::move(map)) {}
};
