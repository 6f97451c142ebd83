#pragma once
// Shared vector, range, rectangle, colour and fading arithmetic.

#include "engine/Vector.h"

namespace ExtensionMethods {

// (x + y) / 2 of a two-component range.
float Midpoint(engine::Vector2 range);
// A uniform float between the range's components, from the engine's random source.
float Rand(engine::Vector2 range);
// The range with its smaller component first.
engine::Vector2 Sort(engine::Vector2 range);
// The vector turned by rad radians counter-clockwise.
engine::Vector2 Rotate(engine::Vector2 v, float rad);
// Each component rounded to the nearest whole number, halves to the even neighbour.
engine::Vector2 Snap(engine::Vector2 v);
engine::Vector3 Snap(engine::Vector3 v);
// Whether two rectangles overlap; rectangles that only touch do not.
bool FIsIntersecting(const engine::Rect& r0, const engine::Rect& r1);
engine::Color WithAlpha(engine::Color c, float alpha);
// gCur moved toward gTarget by at most dGMax, never past it.
float FadeTo(float gCur, float gTarget, float dGMax);

}  // namespace ExtensionMethods
