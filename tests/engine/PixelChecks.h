#pragma once
// Pixels in picture tests: whether two colours are within a tolerance on each channel, and a
// pixel as text for failure messages.

#include <string>

#include "engine/render/RenderMath.h"

namespace pixelcheck {

inline bool Near(engine::Pixel a, engine::Pixel b, int tolerance) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

inline std::string Rgb(engine::Pixel p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

inline std::string Rgba(engine::Pixel p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a) + ")";
}

}  // namespace pixelcheck
