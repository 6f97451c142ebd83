#pragma once
// Opaque textured triangles drawn on the processor into a 32-bit pixel buffer, pixel for pixel as
// SDL's software renderer draws them when it copies texels straight through (vertices cut to
// whole pixels, coverage at pixel centres with its top-left rule, the same texel chosen for every
// pixel), but a row span at a time with the texel position stepped exactly instead of divided
// out at every pixel, which is where the software renderer spends most of a large triangle.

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

// What was drawn into so far, band by band of kRows rows, so that laying it afterwards follows
// the shape drawn (a wavy skyline, a sprite's outline) rather than its bounding rectangle.
struct Bands {
  static constexpr int kRows = 8;
  std::vector<Dirty> bands;
  bool any = false;
  // Every band empty, as many as a picture of that height has.
  void Reset(int height);
  // One row's columns x0 up to x1.
  void Add(int x0, int y, int x1);
};

// One bit a pixel: which pixels a batch has covered since its layers were last laid, so that a
// triangle over one of them is found with a few word tests a row instead of reading the layers.
struct Coverage {
  std::vector<std::uint64_t> bits;
  int words = 0;  // a row
  void Reset(int width, int height);
  bool Any(int x0, int y, int x1) const;
  void Set(int x0, int y, int x1);
  // Clears every mark.
  void Clear();
  Bands touched;  // where marks were set
};

// Whether a triangle is one this drawing gives exactly as the software renderer would: corners
// near enough to the picture that its integer arithmetic cannot overflow, and texture coordinates
// that stay inside the texture.
bool Supported(const Corner tri[3], int textureWidth, int textureHeight);

// Draws one triangle (Supported must hold) and widens `dirty` by what it covered.
// Opaque texels, so `tint` must be of full alpha.
void DrawTriangle(const Pixels& target, const Texels& source, const Corner tri[3], Tint tint, Dirty& dirty);

// The same triangle blended over a picture of full alpha, split into two layers that SDL's own
// copies then lay on it: `keep`, multiplied in, holds 255 - alpha of each texel; `add`, added
// after, holds the texel's colour times its alpha, in full opacity. Together they give exactly
// the software renderer's blend of that texel (colour times alpha, plus 255 - alpha of what is
// there, each in whole steps of 1/255). `keep` starts white and `add` transparent. False, drawing
// nothing, when the triangle covers a pixel drawn into them already: the layers must be laid
// first.
bool BlendTriangle(const Pixels& keep, const Pixels& add, const Texels& source, const Corner tri[3], Tint tint,
                   Dirty& dirty);

// The same blend split by what each texel does: a fully transparent one leaves the picture as it
// is and is not drawn at all; a fully opaque one replaces it, so its colour goes into `solid` (of
// full alpha there, transparent elsewhere), which a plain blending copy lays exactly; only texels
// between go into `keep` and `add` as above. `solid` starts transparent. Each pixel lands in one
// layer at most, so the layers may be laid in any order. The pixels drawn before are those marked
// in `covered`, where the triangle marks every pixel it covers, whatever its texel. False,
// drawing nothing, when it covers a marked pixel: the layers must be laid first.
bool BlendTriangleSplit(const Pixels& solid, const Pixels& keep, const Pixels& add, const Texels& source,
                        const Corner tri[3], Tint tint, Bands& solidDirty, Bands& blendDirty, Coverage& covered);

}  // namespace engine::span
