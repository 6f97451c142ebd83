// Materials: reading the file, and the vibrato tremble that stays within its amplitude, holds
// between its changes and differs between renderers.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Material.h"

using engine::Mat4;
using engine::Material;
using engine::Vec3;

// Parse turns JSON text into a material, with defaults for unusable values, and Tremble shifts a
// placement matrix by an offset that depends on the time and on a number passed in by the caller.
// The tests apply the result to the origin, so the point they get is the placement's position plus
// the offset. Repeating a call with the same arguments must give the same point.
TEST(Material, ReadsItsFieldsAndRefusesWhatIsNotAnObject) {
  auto m = Material::Parse(R"({"vibrato": 0.5, "rate": 4, "other": 1})", "wobbly");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "wobbly");
  EXPECT_EQ(m->vibratoAmplitude, 0.5f);
  EXPECT_EQ(m->vibratoRate, 4);
  // A negative rate is replaced by the default of 8 and a missing vibrato is 0, but the material
  // is still read.
  auto fallback = Material::Parse(R"({"rate": -1})", "plain");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->vibratoAmplitude, 0);
  EXPECT_EQ(fallback->vibratoRate, 8);
  EXPECT_FALSE(Material::Parse("[1, 2]", "list"));
  EXPECT_FALSE(Material::Parse("{\"vibrato\": ", "cut"));
}

TEST(Material, AmplitudesAndRatesAreHeldToFiniteRanges) {
  struct Case {
    const char* text;
    float amplitude, rate;
  };
  // 1e30 fits in a float but 1e300 does not, so the second row also checks that a value too large
  // for a float ends at the limit and not at infinity.
  const Case cases[] = {
      {R"({"vibrato": 1e30, "rate": 1e30})", Material::MAX_VIBRATO_AMPLITUDE, Material::MAX_VIBRATO_RATE},
      {R"({"vibrato": 1e300, "rate": 1e300})", Material::MAX_VIBRATO_AMPLITUDE, Material::MAX_VIBRATO_RATE},
      {R"({"vibrato": -3, "rate": 0})", 0, 8},  // a rate of 0 keeps the default
      {R"({"vibrato": 2, "rate": 60})", 2, 60},
  };
  Mat4 place = Mat4::TRS({10, 20, 30}, {}, Vec3::one());
  for (const Case& c : cases) {
    auto m = Material::Parse(c.text, "wild");
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(m->vibratoAmplitude, c.amplitude) << c.text;
    EXPECT_EQ(m->vibratoRate, c.rate) << c.text;
    // Large and negative times are included because time is multiplied by the rate: 1e9 seconds at
    // rate 60 is 6e10 ticks, more than a 32-bit integer holds.
    for (double t : {0.0, 1.5, 1e9, -7.25}) {
      Vec3 p = m->Tremble(place, t, 3).MultiplyPoint({});
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.text << " at " << t;
      EXPECT_LE(std::fabs(p.x - 10), c.amplitude) << c.text << " at " << t;
    }
  }
  // Fields set in code past their range tremble as at the range's end.
  Material wild;
  wild.vibratoAmplitude = 1e30f;
  wild.vibratoRate = 1e30f;
  Vec3 p = wild.Tremble(place, 12345.678, 3).MultiplyPoint({});
  EXPECT_LE(std::fabs(p.x - 10), Material::MAX_VIBRATO_AMPLITUDE);
}

TEST(Material, TrembleStaysWithinItsAmplitudeAndChangesAtItsRate) {
  Material m;
  m.vibratoAmplitude = 0.5f;
  m.vibratoRate = 4;
  Mat4 place = Mat4::TRS({10, 20, 30}, {}, Vec3::one());
  Material plain;
  plain.vibratoAmplitude = 0;
  Vec3 p0 = plain.Tremble(place, 1.3, 7).MultiplyPoint({});
  EXPECT_EQ(p0, Vec3(10, 20, 30));
  int moved = 0;
  for (int tick = 0; tick < 40; ++tick) {
    // At rate 4 a tick lasts 0.25 seconds. Starting 0.01 into it, adding 0.2 stays inside and
    // adding 0.25 reaches the next: for tick 3, 0.76 and 0.96 share a tick while 1.01 is in tick
    // 4.
    double t = tick / 4.0 + 0.01;
    Vec3 a = m.Tremble(place, t, 7).MultiplyPoint({});
    Vec3 b = m.Tremble(place, t + 0.2, 7).MultiplyPoint({});  // same tick
    EXPECT_EQ(a, b);
    EXPECT_LE(std::fabs(a.x - 10), 0.5f);
    EXPECT_LE(std::fabs(a.y - 20), 0.5f);
    EXPECT_EQ(a.z, 30);
    if (a != m.Tremble(place, t + 0.25, 7).MultiplyPoint({})) ++moved;
  }
  // Not all 40 have to differ, as two neighbouring ticks may happen to give the same offset.
  EXPECT_GT(moved, 30);
  EXPECT_NE(m.Tremble(place, 2.0, 7).MultiplyPoint({}), m.Tremble(place, 2.0, 8).MultiplyPoint({}));
}
