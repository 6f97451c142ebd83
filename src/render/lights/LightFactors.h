#pragma once
// Pictures of factors that the darkness overlay multiplies the world by: pixels as 0xAARRGGBB,
// each colour channel a factor out of 255, alpha untouched.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lightfactors {

// A channel times k / 255, rounded down, as a modulate or black blend works it out.
inline std::uint32_t Times(std::uint32_t c, std::uint32_t k) {
  const std::uint32_t t = c * k;
  return (t + 1 + (t >> 8)) >> 8;
}

// Every colour channel of the pixel times k / 255.
inline std::uint32_t Scale(std::uint32_t p, std::uint32_t k) {
  return (p & 0xff000000u) | (Times((p >> 16) & 255u, k) << 16) | (Times((p >> 8) & 255u, k) << 8) |
         Times(p & 255u, k);
}

inline void ScaleRun(std::uint32_t* p, int count, std::uint32_t k) {
  if (k >= 255) return;
  for (int i = 0; i < count; ++i) p[i] = Scale(p[i], k);
}

// What is left of a pixel under black of opacity a (0..1): 255 minus the opacity in whole steps.
inline std::uint32_t KeepOf(float a) {
  const float b = a * 255.0f + 0.5f;
  return 255u - (b >= 255.0f ? 255u : b > 0.0f ? static_cast<std::uint32_t>(b) : 0u);
}

}  // namespace lightfactors
