// Vector, range and rectangle maths and fading.

#include <gtest/gtest.h>

#include <cmath>

#include "world/ExtensionMethodsMath.h"

using engine::Rect;
using engine::Vector2;
using engine::Vector3;
namespace EM = ExtensionMethods;

// Checks the maths helpers with fixed inputs, without a scene or state shared between tests.
// Snapping, fading, overlap, ranges, rotation and colour are pure value calls here; the random
// helper is sampled against its bounds instead.
TEST(ExtensionMethodsMath, SnapRoundsHalvesToEven) {
  // Rounding halves away from zero would turn 0.5 into 1; here it goes to 0, while 1.5 goes to 2.
  Vector3 s = EM::Snap(Vector3(0.5f, 1.5f, -0.5f));
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 2.0f);
  EXPECT_EQ(s.z, 0.0f);  // negative zero compares equal
  EXPECT_EQ(EM::Snap(Vector2(2.4f, -2.6f)), Vector2(2.0f, -3.0f));
  EXPECT_EQ(EM::Snap(Vector2(2.5f, 3.5f)), Vector2(2.0f, 4.0f));
  EXPECT_EQ(EM::Snap(Vector2(-2.5f, -3.5f)), Vector2(-2.0f, -4.0f));
}

TEST(ExtensionMethodsMath, FadeToNeverOvershoots) {
  struct Case { float cur, target, d, want; };
  // The step carries no sign, as the target gives the direction: 0.9 plus 0.25 would be 1.15 and
  // stops at 1, and 0.1 less 0.25 stops at 0.
  for (Case c : {Case{0.9f, 1.0f, 0.25f, 1.0f}, Case{1.0f, 0.0f, 0.25f, 0.75f}, Case{0.5f, 0.5f, 1.0f, 0.5f},
                 Case{0.1f, 0.0f, 0.25f, 0.0f}, Case{0.0f, 1.0f, 0.25f, 0.25f}})
    EXPECT_FLOAT_EQ(EM::FadeTo(c.cur, c.target, c.d), c.want) << c.cur << " -> " << c.target;
}

TEST(ExtensionMethodsMath, RectanglesThatOnlyTouchDoNotIntersect) {
  Rect a{0, 0, 10, 10};
  EXPECT_FALSE(EM::FIsIntersecting(a, Rect{10, 0, 5, 5}));
  // An overlap of 0.1 along x is enough, because the y ranges overlap too.
  EXPECT_TRUE(EM::FIsIntersecting(a, Rect{9.9f, 0, 5, 5}));
  EXPECT_FALSE(EM::FIsIntersecting(a, Rect{0, 10, 5, 5}));
  EXPECT_TRUE(EM::FIsIntersecting(Rect{2, 2, 1, 1}, a));  // contained
  EXPECT_FALSE(EM::FIsIntersecting(a, Rect{-5, 0, 5, 5}));
}

TEST(ExtensionMethodsMath, RangesRotationAndColour) {
  EXPECT_FLOAT_EQ(EM::Midpoint(Vector2(2, 6)), 4.0f);
  EXPECT_EQ(EM::Sort(Vector2(5, -1)), Vector2(-1, 5));
  EXPECT_EQ(EM::Sort(Vector2(-1, 5)), Vector2(-1, 5));
  // A positive angle turns +x towards +y. The float angle is not exactly a quarter turn, hence the
  // tolerance.
  Vector2 r = EM::Rotate(Vector2(1, 0), static_cast<float>(M_PI / 2));
  EXPECT_NEAR(r.x, 0.0f, 1e-6);
  EXPECT_NEAR(r.y, 1.0f, 1e-6);
  engine::Color c = EM::WithAlpha(engine::Color{0.1f, 0.2f, 0.3f, 1.0f}, 0.5f);
  EXPECT_EQ(c, (engine::Color{0.1f, 0.2f, 0.3f, 0.5f}));
  for (int i = 0; i < 100; ++i) {
    float f = EM::Rand(Vector2(3, 4));
    EXPECT_GE(f, 3.0f);
    EXPECT_LE(f, 4.0f);
  }
}
