#pragma once
// Textured triangles drawn on the processor into a 32-bit pixel buffer, pixel for pixel as
// SDL's software renderer draws them when it copies texels straight through (vertices cut to
// whole pixels, coverage at pixel centres with its top-left rule, the same texel chosen for every
// pixel), but a row span at a time with the texel position stepped along the row and found with
// one exact multiplication instead of two divisions at every pixel, which is where the software
// renderer spends most of a large triangle.

#include <cstdint>
#include <vector>

namespace engine::span {

struct Pixels {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;  // in pixels
  int width = 0, height = 0;
};

struct Texels {
  const std::uint32_t* texels = nullptr;
  int pitch = 0;  // in texels
  int width = 0, height = 0;
};

// A corner: its picture position in pixels and its texture coordinates (0..1).
struct Corner {
  float x = 0, y = 0, u = 0, v = 0;
};

// One colour for the whole triangle, multiplied into every texel as the software renderer does.
struct Tint {
  std::uint32_t r = 255, g = 255, b = 255, a = 255;
  bool white() const { return (r & g & b & a) == 255; }
};

// The rows and columns drawn into so far (x1, y1 past the end); empty while x1 <= x0.
struct Dirty {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void Add(int ax0, int ay0, int ax1, int ay1);
};

// Whether a triangle is one this drawing gives exactly as the software renderer would: corners
// near enough to the picture that its integer arithmetic cannot overflow, and texture coordinates
// that stay inside the texture.
bool Supported(const Corner tri[3], int textureWidth, int textureHeight);

// Draws one triangle (Supported must hold) and widens `dirty` by what it covered.
// Opaque texels, so `tint` must be of full alpha.
void DrawTriangle(const Pixels& target, const Texels& source, const Corner tri[3], Tint tint, Dirty& dirty);

// The same triangle blended into a picture of full alpha where it lies, texel by texel exactly as
// the software renderer blends it: a fully transparent texel leaves the pixel as it is, a fully
// opaque one replaces it, and one between gives colour times alpha plus 255 - alpha of what is
// there, each in whole steps of 1/255 (tinted first).
void BlendTriangle(const Pixels& target, const Texels& source, const Corner tri[3], Tint tint, Dirty& dirty);

}  // namespace engine::span
