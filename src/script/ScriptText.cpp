/*
 * Steps through UTF-8 text, classifies and converts its characters, and cuts argument lists into
 * views of the caller's text. ASCII is settled by plain range tests, and ICU or NumberText is
 * asked about the rest. Decode is the base: PrevStart checks its backward step with it, and
 * ConvertFirst uses it to find where the first character ends.
 */
#include "script/ScriptText.h"

#include <charconv>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "data/text/NumberText.h"

namespace ScriptText {

// The caller must keep i below s.size(). A malformed or cut-off sequence yields the byte itself
// with length 1, so a loop that adds the result moves on.
size_t Decode(std::string_view s, size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes. A stray
  // continuation byte falls through to 1.
  size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (len == 1 || i + len > s.size()) {
    cp = c;
    return 1;
  }
  // The mask drops the length bits. For C3 A9 it is 0x1F, leaving 3, and the loop then makes (3 <<
  // 6) | 0x29 = 0xE9.
  char32_t value = c & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    unsigned char cont = static_cast<unsigned char>(s[i + k]);
    if ((cont & 0xC0) != 0x80) {
      cp = c;
      return 1;
    }
    value = (value << 6) | (cont & 0x3F);
  }
  cp = value;
  return len;
}

// end must be at least 1.
size_t PrevStart(std::string_view s, size_t end) {
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  char32_t cp;
  // The sequence found must reach exactly to end; otherwise the last byte counts as a character of
  // its own.
  if (start + Decode(s, start, cp) != end) return end - 1;
  return start;
}

bool IsWhite(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return NumberText::IsWhiteCodePoint(c);
}

bool IsDigit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_isdigit(static_cast<UChar32>(c));
}

bool IsLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_isalpha(static_cast<UChar32>(c));
}

// Test with IsDigit first, as the ASCII branch subtracts '0' without a check.
int DigitValue(char32_t c) {
  if (c < 0x80) return static_cast<int>(c - '0');
  int v = u_charDigitValue(static_cast<UChar32>(c));
  return v < 0 ? 0 : v;
}

std::string_view Trim(std::string_view s) { return NumberText::TrimWhite(s); }

// "a,(b,c)" gives "a" and "(b,c)".
ArgPieces SplitTopLevel(std::string_view text, bool endAtClose) {
  ArgPieces out;
  int depth = 0;
  size_t start = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (endAtClose && depth == 0) {
        out.closed = true;
        break;
      }
      --depth;
    } else if (c == ',' && depth <= 0) {
      out.pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.pieces.push_back(text.substr(start, i - start));
  return out;
}

namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string Convert(std::string_view s, bool upper) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  // The fixed US locale keeps the machine's locale out of the result. The length may change, as
  // "ß" becomes "SS".
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  if (upper)
    u.toUpper(icu::Locale::getUS());
  else
    u.toLower(icu::Locale::getUS());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string ConvertFirst(std::string_view s, bool upper) {
  if (s.empty()) return std::string();
  char32_t cp;
  size_t len = Decode(s, 0, cp);
  return Convert(s.substr(0, len), upper) + std::string(s.substr(len));
}

}  // namespace

std::string ToUpper(std::string_view s) { return Convert(s, true); }
std::string ToLower(std::string_view s) { return Convert(s, false); }
std::string ToUpperFirst(std::string_view s) { return ConvertFirst(s, true); }
std::string ToLowerFirst(std::string_view s) { return ConvertFirst(s, false); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  }
  // Byte lengths settle nothing here: the three-byte Kelvin sign folds to "k".
  icu::UnicodeString ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
  icu::UnicodeString ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
  return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

std::string FormatInt(int32_t n) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char buf[16];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;
  return std::string(buf, ptr);
}

}  // namespace ScriptText
