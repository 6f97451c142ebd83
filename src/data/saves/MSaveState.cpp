#include "data/saves/MSaveState.h"

#include <limits>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The value of the first text field named key, found the way a pattern "any text on one line,
// then the quoted key, optional white space, a colon, optional white space and a quoted text
// without quotes" finds it: the first line that holds such a field gives its last one. One
// forward scan, so a long or hostile save text costs linear time.
std::optional<std::string> FieldValue(const std::string& text, const std::string& key) {
  const std::string quoted = "\"" + key + "\"";
  std::optional<std::string> found;
  size_t foundLine = std::numeric_limits<size_t>::max();
  size_t line = 0, lineScanned = 0;
  for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
    for (; lineScanned < at; ++lineScanned)
      if (text[lineScanned] == '\n') ++line;
    if (line > foundLine) break;
    size_t p = at + quoted.size();
    while (p < text.size() && IsWhite(text[p])) ++p;
    if (p >= text.size() || text[p] != ':') continue;
    ++p;
    while (p < text.size() && IsWhite(text[p])) ++p;
    if (p >= text.size() || text[p] != '"') continue;
    size_t close = text.find('"', p + 1);
    if (close == std::string::npos) continue;
    found = text.substr(p + 1, close - p - 1);
    foundLine = line;
  }
  return found;
}

}  // namespace

MSaveState::MSaveState(std::string id, const std::string& text) : MData(SAVESTATE, std::move(id)) {
  savedata = ReplaceAll(ReplaceAll(text, "\\\"", "\""), "\\\\", "\\");
  SetString("name", FieldValue(savedata, "firstname").value_or("Firstname") + " " +
                        FieldValue(savedata, "lastname").value_or("Lastname"));
}
