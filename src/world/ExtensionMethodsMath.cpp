/*
 * Provides small pure helpers for ranges, vectors, rectangles, colours and fades; Rand alone draws
 * on shared state, the engine's random source.
 */
#include "world/ExtensionMethodsMath.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"

namespace ExtensionMethods {

namespace {
// Round to nearest with ties to even, independent of the current rounding mode.
float RoundEven(float f) {
  float r = std::round(f);  // ties away from zero
  // Halving first picks the even neighbour: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
  // round(1.75) = 4.
  if (std::fabs(f - std::trunc(f)) == 0.5f) r = 2.0f * std::round(f * 0.5f);
  return r;
}
}  // namespace

float Midpoint(engine::Vector2 range) { return (range.x + range.y) * 0.5f; }

float Rand(engine::Vector2 range) { return engine::Random::Range(range.x, range.y); }

engine::Vector2 Sort(engine::Vector2 range) {
  return {std::min(range.x, range.y), std::max(range.x, range.y)};
}

engine::Vector2 Rotate(engine::Vector2 v, float rad) {
  float c = std::cos(rad), s = std::sin(rad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

engine::Vector2 Snap(engine::Vector2 v) { return {RoundEven(v.x), RoundEven(v.y)}; }

engine::Vector3 Snap(engine::Vector3 v) { return {RoundEven(v.x), RoundEven(v.y), RoundEven(v.z)}; }

bool FIsIntersecting(const engine::Rect& r0, const engine::Rect& r1) {
  // Expects widths and heights that are not negative. The strict comparisons exclude shared edges:
  // spans 0 to 2 and 2 to 4 do not overlap.
  return r0.x < r1.x + r1.width && r1.x < r0.x + r0.width && r0.y < r1.y + r1.height &&
         r1.y < r0.y + r0.height;
}

engine::Color WithAlpha(engine::Color c, float alpha) {
  c.a = alpha;
  return c;
}

// dGMax must not be negative, or the value moves away from the target. From 0.9 towards 1 with a
// step of 0.25, the result is 1.
float FadeTo(float gCur, float gTarget, float dGMax) {
  if (gCur < gTarget) return std::min(gCur + dGMax, gTarget);
  if (gCur > gTarget) return std::max(gCur - dGMax, gTarget);
  return gCur;
}

}  // namespace ExtensionMethods
