/*
 * Builds a skill and its levels from JSON and answers questions about a given level. The
 * constructors copy the fields into MData maps and give a level its own enchantment set when it
 * has one. Level turns a 1-based number into a pointer, and the per-level methods go through it,
 * so each must handle null. Lookups by key prefer the level's enchantments and fall back to the
 * skill; StrTooltipAtLevel combines these pieces into display text.
 */
#include "data/records/MSkill.h"

#include <simdjson.h>

#include "data/store/DataJson.h"
#include "data/records/DescriptionText.h"
#include "data/player/MPlayer.h"
#include "script/ScriptServices.h"
#include "data/text/NumberText.h"

MSkill::MLevel::MLevel(std::string id, simdjson::dom::object json)
    : MData(SKILL_LEVEL, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::object nested;
  // A missing, non-object or empty value leaves the pointer null, so null is the one sign of a
  // level without enchantments.
  if (json["enchantments"].get_object().get(nested) == simdjson::SUCCESS && nested.size() > 0)
    enchantments = std::make_unique<MStatAdjustments>("enchantments", DataJson::MapFromObject(nested));
}

MSkill::MSkill(std::string id, simdjson::dom::object json) : MData(SKILL, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::element levelsValue;
  if (json["levels"].get(levelsValue) == simdjson::SUCCESS) {
    // Entries that are not objects or lack "level" are skipped. That field only supplies the id;
    // the position in the vector sets the number used by Level, so a skipped entry moves later
    // ones down by one.
    auto addLevel = [this](simdjson::dom::element entry) {
      simdjson::dom::object levelObject;
      if (entry.get_object().get(levelObject) != simdjson::SUCCESS) return;
      simdjson::dom::element levelField;
      if (levelObject["level"].get(levelField) != simdjson::SUCCESS) return;
      levels.push_back(std::make_unique<MLevel>(DataJson::StringOf(levelField).value_or(""), levelObject));
    };
    simdjson::dom::array array;
    simdjson::dom::object object;
    if (levelsValue.get_array().get(array) == simdjson::SUCCESS) {
      for (simdjson::dom::element entry : array) addLevel(entry);
    } else if (levelsValue.get_object().get(object) == simdjson::SUCCESS) {
      // In the object form the field names are ignored and document order decides the level
      // numbers.
      for (auto field : object) addLevel(field.value);
    } else {
      throw DataParseError("The levels of skill [" + this->id + "] are neither an array nor an object");
    }
  }
  // Must run after the levels are read: a "nopreview" on level 1 is raised to the skill, where
  // StrTooltipAtLevel looks for it.
  MLevel* first = Level(1);
  if (first && first->enchantments && first->enchantments->GetBool("nopreview", false)) SetInt("nopreview", 1);
}

// The pointer stays owned by the skill. With three levels, n = 1 to 3 map to indexes 0 to 2, and
// 0, 4 or a negative n give null.
MSkill::MLevel* MSkill::Level(int32_t n) const {
  if (n <= 0 || n > static_cast<int32_t>(levels.size())) return nullptr;
  return levels[static_cast<size_t>(n - 1)].get();
}

std::optional<std::string> MSkill::MLevel::StrEnchantments() {
  if (!enchantments) return std::nullopt;
  std::string text;
  enchantments->Format(text, 1);
  // A set whose keys are all hidden formats to nothing and is reported as none.
  if (text.empty()) return std::nullopt;
  return text;
}

std::string MSkill::StrInvalidLevel(int32_t n) { return "<invalid level: " + NumberText::FormatInt(n) + ">"; }

bool MSkill::isStat() const {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  // The comparison ignores ASCII case, as the stat ids are stored in lower case.
  std::string mine = lower(id);
  for (const char* stat : s_aStrStatIds)
    if (mine == stat) return true;
  return false;
}

int32_t MSkill::XpToUpgrade(int32_t n) {
  MLevel* level = Level(n);
  if (!level) return 0;
  int32_t cost = level->GetInt("cost", INT32_MIN, true);
  // Shifting as unsigned avoids signed overflow. A cost of 50 becomes 100, and the INT32_MIN
  // default becomes 0, which is still not positive and so still means not for sale.
  if (classStat() != MPlayer::instance().classStat()) cost = static_cast<int32_t>(static_cast<uint32_t>(cost) << 1);
  return cost;
}

int32_t MSkill::GetDelta(const std::string& key, int32_t n) {
  MLevel* level = Level(n);
  if (!level || !level->enchantments) return 0;
  return level->enchantments->GetMadlibbedInt(key, 0);
}

// The level's value wins only if its enchantments hold the key; a plain field of the level is not
// consulted. An invalid n falls through to the skill's own value. The int and string versions
// follow the same rule.
bool MSkill::GetBoolAtLevel(int32_t n, const std::string& key, bool def, bool warn) {
  MLevel* level = Level(n);
  if (level && level->enchantments && level->enchantments->HasKey(key)) return level->enchantments->GetBool(key, def, warn);
  return GetBool(key, def, warn);
}

int32_t MSkill::GetIntAtLevel(int32_t n, const std::string& key, int32_t def, bool warn) {
  MLevel* level = Level(n);
  if (level && level->enchantments && level->enchantments->HasKey(key)) return level->enchantments->GetInt(key, def, warn);
  return GetInt(key, def, warn);
}

std::optional<std::string> MSkill::GetStringAtLevel(int32_t n, const std::string& key,
                                                    const std::optional<std::string>& def, bool warn) {
  MLevel* level = Level(n);
  if (level && level->enchantments && level->enchantments->HasKey(key))
    return level->enchantments->GetString(key, def, warn);
  return GetString(key, def, warn);
}

std::optional<std::string> MSkill::StrEnchantments(int32_t n) {
  MLevel* level = Level(n);
  // An invalid level yields a visible marker such as "<invalid level: 9>", not an empty optional,
  // so callers cannot detect it by testing for a value.
  if (!level) return StrInvalidLevel(n);
  return level->StrEnchantments();
}

std::optional<std::string> MSkill::StrBlueText(int32_t n) {
  MLevel* level = Level(n);
  if (!level) return StrInvalidLevel(n);
  return level->StrBlueText();
}

std::string MSkill::StrTooltipAtLevel(int32_t n, bool fShowLevel) {
  using DescriptionText::AddBlue;
  using DescriptionText::AddParagraph;
  std::string text;
  std::optional<std::string> levelName = GetStringAtLevel(n, "name", std::nullopt);
  if (levelName && !levelName->empty()) text = "<b>" + *levelName + "</b>";
  if (fShowLevel) {
    // The line break is needed only after a name; without one the text starts with the level.
    if (!text.empty()) text += "\n";
    text += "Level " + NumberText::FormatInt(n);
  }
  std::optional<std::string> description = GetString("description", std::nullopt);
  if (description && !description->empty()) AddParagraph(text, *description);
  // This hides only the enchantment lines; the blue text below is still added.
  if (!GetBool("nopreview", false)) {
    std::optional<std::string> ench = StrEnchantments(n);
    if (ench && !ench->empty()) AddBlue(text, *ench);
  }
  if (std::optional<std::string> blue = StrBlueText(n)) AddBlue(text, *blue);
  // Runs last, over the joined text, so that the name, description and enchantment lines are all
  // processed together.
  return ScriptServices::Instance().MadlibString(text);
}
