// The text of numbers as the records hold them: the general form with 7 significant digits for
// floats and 15 for doubles, pinned by a table and checked against printf's "%.7G" and "%.15G",
// which define the same form (but for zero's sign and the names of the non-finite values).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "data/text/NumberText.h"

namespace {

// Reference text from printf: %G drops trailing zeros and turns to an exponent when it is below -4
// or not below the precision. With 15 digits the longest text, such as -4.94065645841247E-324,
// takes 22 characters, so the buffer has ample room.
std::string PrintfGeneral(double d, int precision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", precision, d);
  return buf;
}

// memcpy carries the bits over without breaking the aliasing rules, so any 32-bit pattern can be
// tried, subnormal numbers included.
float FloatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

double DoubleFromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

TEST(NumberFormat, FloatTextsAsTheRecordsHoldThem) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    const char* text;
  };
  // Some literals are rounded before they are formatted. 16777217 has no float and becomes
  // 16777216, hence 1.677722E+07; 9999999.5 lies halfway between two floats and becomes 10000000;
  // 99999.995 becomes 99999.9921875, whose seven digits are 99999.99.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {-1.0f, "-1"},
      {100.0f, "100"},
      {65536.0f, "65536"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {-9999999.0f, "-9999999"},
      {10000000.0f, "1E+07"},
      {12345678.0f, "1.234568E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {16777217.0f, "1.677722E+07"},
      {123456789.0f, "1.234568E+08"},
      {1e20f, "1E+20"},
      {9999999.5f, "1E+07"},
      {2.5f, "2.5"},
      {-2.5f, "-2.5"},
      {120.5f, "120.5"},
      {0.5f, "0.5"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {123.456f, "123.456"},
      {-0.001f, "-0.001"},
      {1.0f / 3.0f, "0.3333333"},
      {-2.0f / 3.0f, "-0.6666667"},
      {0.99999994f, "0.9999999"},
      {99999.995f, "99999.99"},
      {9.9999999f, "10"},
      {1.0000001f, "1"},
      {7.0000005f, "7"},
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {0.00001f, "1E-05"},
      {1.5e-5f, "1.5E-05"},
      {2.5e-7f, "2.5E-07"},
      {1e-10f, "1E-10"},
      {3.4028235e38f, "3.402823E+38"},
      {-3.4028235e38f, "-3.402823E+38"},
      {1.17549435e-38f, "1.175494E-38"},
      {1.4e-45f, "1.401298E-45"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  // Texts are compared, not numbers, so NaN, which equals nothing, and -0, which equals 0, can
  // have rows of their own.
  for (const Case& c : cases) EXPECT_EQ(NumberText::FormatFloat(c.value), c.text) << c.value;
}

TEST(NumberFormat, DoubleTextsAsTheRecordsHoldThem) {
  struct Case {
    double value;
    const char* text;
  };
  // The step to an exponent comes at 1e15: 999999999999999 still fits in fifteen digits. The
  // sixteen digits of 1234567890123456 are rounded to 1.23456789012346E+15.
  const Case cases[] = {
      {0.0, "0"},
      {-1.0, "-1"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {0.0001, "0.0001"},
      {1e-5, "1E-05"},
      {1e300, "1E+300"},
      {-1e-300, "-1E-300"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText::FormatDouble(c.value), c.text) << c.value;
}

TEST(NumberFormat, AgreesWithPrintfGeneralForm) {
  // The fixed seed makes each run try the same numbers, so a failure can be repeated.
  std::mt19937_64 rng(20261227);
  int checked = 0;
  auto check = [&checked](float f) {
    if (!std::isfinite(f) || f == 0) return;
    // A failed ASSERT leaves just this lambda: the loops go on, but the number is not counted.
    ASSERT_EQ(NumberText::FormatFloat(f), PrintfGeneral(static_cast<double>(f), 7)) << static_cast<double>(f);
    ++checked;
  };
  auto checkDouble = [&checked](double d) {
    if (!std::isfinite(d) || d == 0) return;
    ASSERT_EQ(NumberText::FormatDouble(d), PrintfGeneral(d, 15)) << d;
    ++checked;
  };
  for (int i = 0; i < 40000; ++i) {
    // Any bit pattern, then the kinds of numbers game data hold: integers and short decimals.
    check(FloatFromBits(static_cast<uint32_t>(rng())));
    checkDouble(DoubleFromBits(rng()));
    // n runs from -20000000 to 20000000, so it passes both the seven-digit limit and 2^24, above
    // which a float no longer holds each integer.
    int64_t n = static_cast<int64_t>(rng() % 40000001) - 20000000;
    check(static_cast<float>(n));
    check(static_cast<float>(n) / 100.0f);
    check(static_cast<float>(n) / 1000.0f);
    check(static_cast<float>(n) * 1e-9f);
    checkDouble(static_cast<double>(n) / 100.0);
    checkDouble(static_cast<double>(n) * 123456789.0);
  }
  // Around each power of ten and its multiples, where digits roll over.
  for (int e = -44; e <= 38; ++e) {
    for (int m = 1; m < 100; ++m) {
      float f = static_cast<float>(m * std::pow(10.0, e));
      check(f);
      // The neighbouring floats show a rounding that goes the wrong way: one step below 1 is
      // 0.99999994, which must give 0.9999999 and not 1.
      check(std::nextafter(f, 0.0f));
      check(std::nextafter(f, std::numeric_limits<float>::infinity()));
      checkDouble(m * std::pow(10.0, e));
    }
  }
  // Guards against a test that skips nearly everything: 40000 rounds of 8 checks and 83 x 99 x 4
  // around the powers make 352868 at most, which leaves room for the values passed over.
  EXPECT_GT(checked, 300000);
}
