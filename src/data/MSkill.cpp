/*
 * Builds a skill and its levels from JSON, accepting the levels as an array or as an object whose
 * keys are ignored. Level numbers come from the order of the stored entries, not from their
 * "level" fields.
 */
#include "data/MSkill.h"

#include "data/DataJson.h"

MSkill::MLevel::MLevel(std::string id, simdjson::dom::object json)
    : MData(SKILL_LEVEL, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::object nested;
  // An empty object leaves enchantments null, so users of a level must check the pointer.
  if (json["enchantments"].get_object().get(nested) == simdjson::SUCCESS && nested.size() > 0)
    enchantments = std::make_unique<MStatAdjustments>("enchantments", DataJson::MapFromObject(nested));
}

MSkill::MSkill(std::string id, simdjson::dom::object json) : MData(SKILL, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::element levelsValue;
  if (json["levels"].get(levelsValue) == simdjson::SUCCESS) {
    auto addLevel = [this](simdjson::dom::element entry) {
      simdjson::dom::object levelObject;
      if (entry.get_object().get(levelObject) != simdjson::SUCCESS) return;
      simdjson::dom::element levelField;
      // An entry that is not an object or lacks "level" is skipped, and those after it move down
      // one number.
      if (levelObject["level"].get(levelField) != simdjson::SUCCESS) return;
      // A "level" that is not a string gives an empty id.
      levels.push_back(std::make_unique<MLevel>(DataJson::StringOf(levelField).value_or(""), levelObject));
    };
    simdjson::dom::array array;
    simdjson::dom::object object;
    if (levelsValue.get_array().get(array) == simdjson::SUCCESS) {
      for (simdjson::dom::element entry : array) addLevel(entry);
    } else if (levelsValue.get_object().get(object) == simdjson::SUCCESS) {
      for (auto field : object) addLevel(field.value);
    } else {
      throw DataParseError("The levels of skill [" + this->id + "] are neither an array nor an object");
    }
  }
  // This needs the filled list: a "nopreview" set in level 1's enchantments is copied up to the
  // skill itself.
  MLevel* first = Level(1);
  if (first && first->enchantments && first->enchantments->GetBool("nopreview", false)) SetInt("nopreview", 1);
}

MSkill::MLevel* MSkill::Level(int32_t n) const {
  // With three levels, 1 to 3 are valid; 0, negatives and 4 give null.
  if (n <= 0 || n > static_cast<int32_t>(levels.size())) return nullptr;
  return levels[static_cast<size_t>(n - 1)].get();
}
