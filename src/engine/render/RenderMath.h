#pragma once
// The renderer's use of the engine's value types (vectors, matrices, colours, rectangles), with
// the few helpers it needs on top. World space: x right, y up, z away from the viewer.

#include "engine/Rect.h"
#include "engine/core/Math.h"

namespace engine {

// A colour read back from a picture, 8 bits per channel.
struct Pixel {
  unsigned char r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Pixel&) const = default;
};

namespace render {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kClear{0, 0, 0, 0};

constexpr Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
constexpr Color FromBytes(int r, int g, int b, int a = 255) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

inline Vec3 Column(const Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }
inline Vec3 Translation(const Mat4& m) { return Column(m, 3); }
// Translation * rotation (Euler degrees) * scale.
inline Mat4 TRS(Vec3 position, Vec3 eulerDegrees, Vec3 scale = {1, 1, 1}) {
  return Mat4::TRS(position, Quat::Euler(eulerDegrees), scale);
}

}  // namespace render
}  // namespace engine
