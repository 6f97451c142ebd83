#include "data/text/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace NumberText {

namespace {

// Decodes the code point starting at s[i] (UTF-8); returns its length, or 1 for a stray byte.
size_t DecodeAt(std::string_view s, size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + len > s.size()) len = 1;
  if (len == 1) {
    cp = c;
    return 1;
  }
  cp = c & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return len;
}

// The length of the UTF-8 sequence that ends at s[end-1].
size_t LastCodePoint(std::string_view s, size_t end, char32_t& cp) {
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  size_t len = DecodeAt(s, start, cp);
  if (start + len != end) {
    cp = static_cast<unsigned char>(s[end - 1]);
    return 1;
  }
  return len;
}

bool IsAsciiWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && IsAsciiWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiWhite(s.back())) s.remove_suffix(1);
  return s;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view s) {
  s = TrimAscii(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  // Parse the magnitude as unsigned so that the most negative value is accepted.
  using U = std::make_unsigned_t<T>;
  U magnitude = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  U limit = negative ? static_cast<U>(std::numeric_limits<T>::max()) + 1u : static_cast<U>(std::numeric_limits<T>::max());
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
}

// Accepts the float text rule and hands a cleaned copy to from_chars.
template <typename T>
std::optional<T> ParseReal(std::string_view s) {
  s = TrimAscii(s);
  std::string clean;
  clean.reserve(s.size());
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') clean.push_back('-');
    ++i;
  }
  bool digits = false;
  // Integer part, where ',' group separators may appear between digits.
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      clean.push_back(s[i]);
      digits = true;
    } else if (s[i] == ',' && digits) {
      continue;
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == '.') {
    clean.push_back('.');
    ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      clean.push_back(s[i]);
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    size_t expStart = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean.push_back(s[i]);
    if (i == expStart) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  T value{};
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec == std::errc::result_out_of_range && ptr == clean.data() + clean.size()) {
    // A number too small for T still parses: it rounds to a subnormal or to zero. One too large
    // for T does not parse.
    long double wide{};
    auto [wptr, wec] = std::from_chars(clean.data(), clean.data() + clean.size(), wide);
    if (wec == std::errc() && wptr == ptr && std::fabs(wide) < 1)
      return static_cast<T>(wide);
    if (wec == std::errc::result_out_of_range && wptr == ptr && clean.find("e-") != std::string::npos)
      return clean.front() == '-' ? -T(0) : T(0);
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != clean.data() + clean.size()) return std::nullopt;
  return value;
}

// Copies text to out and gives its length.
size_t Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

// Writes the general numeric form with the given number of significant digits (at most 17) to
// out, which has room for FORMAT_ROOM characters, and gives its length.
size_t WriteGeneral(double d, int precision, char* out) {
  if (std::isnan(d)) return Put(out, "NaN");
  if (std::isinf(d)) return Put(out, d > 0 ? "Infinity" : "-Infinity");
  if (d == 0) return Put(out, "0");
  static constexpr double POW10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                     1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  // An integer with no more digits than the precision is exact in the scientific form and prints
  // as itself, so its text comes straight from the integer.
  if (std::fabs(d) < POW10[precision] && d == std::trunc(d))
    return static_cast<size_t>(std::to_chars(out, out + FORMAT_ROOM, static_cast<int64_t>(d)).ptr - out);
  // The same for a number with a few decimals (2.5, 120.25): d * 10^k lands on an integer m of at
  // most precision digits. The product's rounding error is far below half a unit of the last of
  // at most 9 digits, so the rounded text of d is m with its point put back.
  if (precision <= 9 && std::fabs(d) >= 1e-4) {
    for (int k = 1; k < precision; ++k) {
      double m = d * POW10[k];
      if (std::fabs(m) >= POW10[precision]) break;
      if (m != std::trunc(m)) continue;
      char digits[24];
      char* o = out;
      if (m < 0) *o++ = '-';
      size_t cDigits = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(std::fabs(m))).ptr - digits);
      size_t cDecimals = static_cast<size_t>(k);
      // The first k that gives an integer leaves no trailing zero; trimming keeps the rule plain.
      while (cDecimals > 0 && digits[cDigits - 1] == '0') --cDigits, --cDecimals;
      if (cDecimals == 0) return static_cast<size_t>(o - out) + Put(o, std::string_view(digits, cDigits));
      if (cDigits <= cDecimals) {
        *o++ = '0';
        *o++ = '.';
        for (size_t z = cDigits; z < cDecimals; ++z) *o++ = '0';
        o += Put(o, std::string_view(digits, cDigits));
      } else {
        o += Put(o, std::string_view(digits, cDigits - cDecimals));
        *o++ = '.';
        o += Put(o, std::string_view(digits + cDigits - cDecimals, cDecimals));
      }
      return static_cast<size_t>(o - out);
    }
  }

  // The scientific form "-d.ddddde+XX" rounded to precision digits, then laid out again.
  char sci[48];
  const char* end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, precision - 1).ptr;
  const char* p = sci;
  bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  size_t cDigits = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') digits[cDigits++] = *p;
  while (cDigits > 1 && digits[cDigits - 1] == '0') --cDigits;
  ++p;  // the 'e'
  bool negativeExponent = *p == '-';
  ++p;  // its sign, always written
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negativeExponent) exponent = -exponent;

  char* o = out;
  if (negative) *o++ = '-';
  if (exponent >= precision || exponent < -4) {
    *o++ = digits[0];
    if (cDigits > 1) {
      *o++ = '.';
      o += Put(o, std::string_view(digits + 1, cDigits - 1));
    }
    *o++ = 'E';
    *o++ = exponent < 0 ? '-' : '+';
    int magnitude = std::abs(exponent);
    if (magnitude < 10) *o++ = '0';
    o = std::to_chars(o, o + 4, magnitude).ptr;
  } else if (exponent < 0) {
    *o++ = '0';
    *o++ = '.';
    for (int k = -exponent - 1; k > 0; --k) *o++ = '0';
    o += Put(o, std::string_view(digits, cDigits));
  } else {
    size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (cDigits <= intDigits) {
      o += Put(o, std::string_view(digits, cDigits));
      for (size_t k = cDigits; k < intDigits; ++k) *o++ = '0';
    } else {
      o += Put(o, std::string_view(digits, intDigits));
      *o++ = '.';
      o += Put(o, std::string_view(digits + intDigits, cDigits - intDigits));
    }
  }
  return static_cast<size_t>(o - out);
}

std::string FormatGeneral(double d, int precision) {
  char buf[FORMAT_ROOM];
  return std::string(buf, WriteGeneral(d, precision, buf));
}

}  // namespace

std::optional<int32_t> ParseInt(std::string_view s) { return ParseInteger<int32_t>(s); }
std::optional<int64_t> ParseLong(std::string_view s) { return ParseInteger<int64_t>(s); }
std::optional<float> ParseFloat(std::string_view s) { return ParseReal<float>(s); }
std::optional<double> ParseDouble(std::string_view s) { return ParseReal<double>(s); }

std::string FormatFloat(float f) { return FormatGeneral(static_cast<double>(f), 7); }
std::string FormatDouble(double d) { return FormatGeneral(d, 15); }

std::string FormatInt(int64_t n) {
  char buf[FORMAT_ROOM];
  return std::string(buf, FormatIntTo(n, buf));
}

size_t FormatFloatTo(float f, char* out) { return WriteGeneral(static_cast<double>(f), 7, out); }
size_t FormatIntTo(int64_t n, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + FORMAT_ROOM, n).ptr - out);
}

double RoundHalfEven(double d) {
  double r = std::round(d);
  if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d / 2.0);
  return r;
}

bool IsWhiteCodePoint(char32_t c) {
  switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
      return true;
    default:
      return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A);
  }
}

std::string_view TrimWhite(std::string_view s) {
  while (!s.empty()) {
    char32_t cp;
    size_t len = DecodeAt(s, 0, cp);
    if (!IsWhiteCodePoint(cp)) break;
    s.remove_prefix(len);
  }
  while (!s.empty()) {
    char32_t cp;
    size_t len = LastCodePoint(s, s.size(), cp);
    if (!IsWhiteCodePoint(cp)) break;
    s.remove_suffix(len);
  }
  return s;
}

}  // namespace NumberText
