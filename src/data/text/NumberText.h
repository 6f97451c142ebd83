#pragma once
// Locale-free number text, as the game data writes it (en-US): integers, floats and trimming.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NumberText {

// Integer parse: optional surrounding white space, an optional sign, decimal digits, 32-bit range.
std::optional<int32_t> ParseInt(std::string_view s);
// 64-bit variant of the same rule.
std::optional<int64_t> ParseLong(std::string_view s);

// Float parse: optional surrounding white space, sign, digits with '.', exponent, ',' group separators.
std::optional<float> ParseFloat(std::string_view s);
std::optional<double> ParseDouble(std::string_view s);

// General form with at most 7 significant digits ("1", "0.5", "1E+07", "1E-05").
std::string FormatFloat(float f);
// General form with at most 15 significant digits, for doubles.
std::string FormatDouble(double d);

std::string FormatInt(int64_t n);

// FormatFloat's and FormatInt's texts written to out, which has room for FORMAT_ROOM characters,
// without making a string; the length written.
constexpr size_t FORMAT_ROOM = 32;
size_t FormatFloatTo(float f, char* out);
size_t FormatIntTo(int64_t n, char* out);

// Rounds to the nearest integer, halves to even.
double RoundHalfEven(double d);

// Trims Unicode white space at both ends of UTF-8 text.
std::string_view TrimWhite(std::string_view s);
bool IsWhiteCodePoint(char32_t c);

}  // namespace NumberText
