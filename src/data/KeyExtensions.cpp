/*
 * Makes readable labels from key names by cutting them at underscores and putting blanks between
 * their capitalised words. Str keeps the part after the last underscore, FTrySplitMenus returns
 * every part, and both space the result with SplitCaps.
 */
#include "data/KeyExtensions.h"

namespace KeyExtensions {

namespace {
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
}  // namespace

std::string SplitCaps(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  bool lowerSinceUpper = false;
  for (char c : text) {
    if (IsUpper(c)) {
      // A capital gets a blank only if a lower-case letter came since the previous capital:
      // "PageUp" becomes "Page Up", but "URLBar" stays whole.
      if (lowerSinceUpper) out.push_back(' ');
      lowerSinceUpper = false;
    } else if (IsLower(c)) {
      lowerSinceUpper = true;
    }
    out.push_back(c);
  }
  return out;
}

std::optional<std::string> StrSplitCaps(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return SplitCaps(*text);
}

std::string Str(Key key) {
  std::string_view name = KeyNames::Name(key);
  size_t underscore = name.rfind('_');
  if (underscore != std::string_view::npos) name = name.substr(underscore + 1);
  return SplitCaps(name);
}

std::string Str(engine::KeyCode keyCode) { return SplitCaps(engine::KeyCodes::Name(keyCode)); }

bool FTrySplitMenus(Key key, std::vector<std::string>& parts) {
  parts.clear();
  if (key == Key::None) return false;
  std::string_view name = KeyNames::Name(key);
  if (name.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t underscore = name.find('_', start);
    // For the last part underscore is npos; the count is then still past the end, and substr cuts
    // it to what remains.
    parts.push_back(SplitCaps(name.substr(start, underscore - start)));
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  return true;
}

}  // namespace KeyExtensions
