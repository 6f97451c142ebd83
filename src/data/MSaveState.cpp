/*
 * Unescapes the text of a save and searches it for the player's names without parsing the JSON,
 * then stores them joined as "name".
 */
#include "data/MSaveState.h"

#include <regex>

namespace {

std::string FirstCapture(const std::string& text, const std::regex& re, const char* fallback) {
  std::smatch match;
  if (std::regex_search(text, match, re)) return match[1].str();
  return fallback;
}

}  // namespace

MSaveState::MSaveState(std::string id, const std::string& text) : MData(SAVESTATE, std::move(id)) {
  // The patterns below look for bare quotes, so escaped ones must be unescaped first.
  savedata = ReplaceAll(ReplaceAll(text, "\\\"", "\""), "\\\\", "\\");
  static const std::regex RE_FIRSTNAME("\"firstname\"\\s*:\\s*\"([^\"]*)\"");
  static const std::regex RE_LASTNAME("\"lastname\"\\s*:\\s*\"([^\"]*)\"");
  // Each missing name falls back on its own.
  SetString("name", FirstCapture(savedata, RE_FIRSTNAME, "Firstname") + " " + FirstCapture(savedata, RE_LASTNAME, "Lastname"));
}
