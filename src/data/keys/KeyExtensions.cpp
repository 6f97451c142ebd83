/*
 * Turns key and key-code names into spaced display texts. Names are cut at underscores where
 * needed, and the pieces go through SplitCaps, which walks the UTF-8 text one code point at a
 * time.
 */
#include "data/keys/KeyExtensions.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace KeyExtensions {

std::string SplitCaps(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  // Digits and other characters leave this flag alone. In UIScroll it is still false at the S, so
  // no space goes in.
  bool lowerSinceUpper = false;
  // Letters of every script count: upper and lower case are the Unicode categories Lu and Ll.
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c >= 0 && u_isupper(c)) {
      if (lowerSinceUpper) out.push_back(' ');
      lowerSinceUpper = false;
    } else if (c >= 0 && u_islower(c)) {
      lowerSinceUpper = true;
    }
    // Copies the source bytes instead of encoding c again, so a malformed sequence, for which c is
    // negative, passes through unchanged.
    out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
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
    // For the last piece underscore is npos, and the huge length is cut to the end of the name.
    parts.push_back(SplitCaps(name.substr(start, underscore - start)));
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  return true;
}

}  // namespace KeyExtensions
