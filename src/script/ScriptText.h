#pragma once
// Character helpers shared by the script language: UTF-8 stepping, the Unicode classes (white space,
// decimal digits, letters) that its automata test, and the splitting of argument lists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ScriptText {

// Decodes the code point at s[i] and returns its byte length (1 for a stray byte).
size_t Decode(std::string_view s, size_t i, char32_t& cp);
// The start of the code point that ends at s[end - 1].
size_t PrevStart(std::string_view s, size_t end);

bool IsWhite(char32_t c);
bool IsDigit(char32_t c);
bool IsLetter(char32_t c);
inline bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }
// The value 0-9 of a decimal digit.
int DigitValue(char32_t c);

// White space trimmed at both ends.
std::string_view Trim(std::string_view s);

// Upper- and lower-case conversions by the en-US rules (whole text, or one code point).
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string ToUpperFirst(std::string_view s);
std::string ToLowerFirst(std::string_view s);

// Case-insensitive equality (full case folding).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Decimal text of a 32-bit integer.
std::string FormatInt(int32_t n);

// Pieces of an argument list, cut at the commas outside parentheses. With endAtClose, a ')' that
// closes nothing ends the list (closed tells whether one did); without it, such a ')' is ordinary
// text. The last piece is always there, even when empty.
struct ArgPieces {
  std::vector<std::string_view> pieces;
  bool closed = false;
};
ArgPieces SplitTopLevel(std::string_view text, bool endAtClose);

}  // namespace ScriptText
