#include "engine/render/SpanRasterizer.h"

#include <algorithm>
#include <cstdlib>

namespace engine::span {

namespace {

// Positions carry one bit below the pixel, so that coverage is tested at pixel centres.
constexpr int kFixedBits = 1;
// Corners within this many pixels of the origin keep every product below in 32 bits, as the
// software renderer computes them.
constexpr int kReach = 8000;

struct Point {
  int x = 0, y = 0;
};

std::int64_t Cross(const Point& a, const Point& b, std::int64_t cx, std::int64_t cy) {
  return static_cast<std::int64_t>(b.x - a.x) * (cy - a.y) - static_cast<std::int64_t>(b.y - a.y) * (cx - a.x);
}

bool TopLeft(const Point& a, const Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The triangle as the software renderer sets it up.
struct Setup {
  Point d[3];  // picture corners, fixed point
  Point s[3];  // texel corners, after pulling the far edge in by one texel
  std::int64_t area = 0;
  bool clockwise = false;
};

bool Prepare(const Corner tri[3], int texWidth, int texHeight, Setup& out) {
  for (int k = 0; k < 3; ++k) {
    const float x = tri[k].x, y = tri[k].y;
    if (!(x > -kReach && x < kReach && y > -kReach && y < kReach)) return false;
    out.d[k] = {static_cast<int>(x) << kFixedBits, static_cast<int>(y) << kFixedBits};
    out.s[k] = {static_cast<int>(tri[k].u * static_cast<float>(texWidth)),
                static_cast<int>(tri[k].v * static_cast<float>(texHeight))};
  }
  // Interpolation reaches the largest texel coordinate itself, so that edge comes in by one.
  const int maxX = std::max({out.s[0].x, out.s[1].x, out.s[2].x}), minX = std::min({out.s[0].x, out.s[1].x, out.s[2].x});
  const int maxY = std::max({out.s[0].y, out.s[1].y, out.s[2].y}), minY = std::min({out.s[0].y, out.s[1].y, out.s[2].y});
  for (Point& p : out.s) {
    if (maxX > minX && p.x == maxX) --p.x;
    if (maxY > minY && p.y == maxY) --p.y;
    if (p.x < 0 || p.y < 0 || p.x >= texWidth || p.y >= texHeight) return false;
  }
  out.area = Cross(out.d[0], out.d[1], out.d[2].x, out.d[2].y);
  out.clockwise = out.area > 0;
  out.area = std::llabs(out.area);
  // The far texel corner times the area must stay within 32 bits, as there.
  constexpr std::int64_t kLimit = 0x7fffffff;
  if (out.area * std::max(out.s[2].x, out.s[2].y) > kLimit) return false;
  return true;
}

}  // namespace

void Dirty::Add(int ax0, int ay0, int ax1, int ay1) {
  if (ax1 <= ax0 || ay1 <= ay0) return;
  if (empty()) {
    x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    return;
  }
  x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
}

bool Supported(const Corner tri[3], int textureWidth, int textureHeight) {
  Setup setup;
  return textureWidth > 0 && textureHeight > 0 && Prepare(tri, textureWidth, textureHeight, setup);
}

namespace {

// One step of a quotient and remainder (0 <= r < m) by dq and dr (0 <= dr < m), without a branch
// the processor could guess wrong: the carry is a mask.
inline void Carry(std::int64_t& q, std::int64_t& r, std::int64_t dq, std::int64_t dr, std::int64_t m) {
  r += dr;
  const std::int64_t carry = -static_cast<std::int64_t>(r >= m);
  q += dq - carry;
  r -= m & carry;
}

// The texel position along a row: its numerators over the area (plus one half) at the row's first
// pixel, their steps to the next pixel, and the area's reciprocal. A numerator plus one half is
// exact in a double (whole numbers and halves below 2^32 inside the triangle), and times the
// reciprocal it is off by less than (q + 1) area 2^-52, far less than the half step 0.5 / area
// that keeps it clear of the next whole number: cut to an integer it gives the quotient exactly
// (numerators inside the triangle are never negative).
struct Stepper {
  double x = 0, y = 0, dx = 0, dy = 0, inv = 0;
  bool level = false;  // the texel row stays the same along a row
};

// Calls f(out, texel) for the n pixels of a row from `out` on, the texels as the stepper walks
// them. A row on one texel row (an upright picture, or a floor seen level) steps its column alone.
template <typename F>
inline void ForTexels(std::uint32_t* out, int n, const Stepper& step, const Texels& source, F&& f) {
  const double inv = step.inv, dx = step.dx;
  double x = step.x;
  if (step.level) {
    const std::uint32_t* row = source.texels + static_cast<std::int64_t>(step.y * inv) * source.pitch;
    for (int i = 0; i < n; ++i, ++out, x += dx) f(out, row[static_cast<std::int64_t>(x * inv)]);
    return;
  }
  double y = step.y;
  for (int i = 0; i < n; ++i, ++out, x += dx, y += step.dy)
    f(out, source.texels[static_cast<std::int64_t>(y * inv) * source.pitch + static_cast<std::int64_t>(x * inv)]);
}

// A quotient and remainder (0 <= r < m) of a numerator that grows by a fixed step, stepped
// without dividing.
struct Steps {
  std::int64_t q = 0, r = 0, dq = 0, dr = 0, m = 1;
  void Start(std::int64_t n, std::int64_t step, std::int64_t over) {
    m = over;
    q = FloorDiv(n, m), r = n - q * m;
    dq = FloorDiv(step, m), dr = step - dq * m;
  }
  void Forward() { Carry(q, r, dq, dr, m); }
};

// Calls span(y, x0, x1, stepper) for every row the triangle covers, x1 past the end, the stepper
// at x0's texel. Each edge's first column is stepped from row to row instead of divided out again.
template <typename Span>
void Rasterize(int targetWidth, int targetHeight, const Corner tri[3], int texWidth, int texHeight, Span&& span) {
  Setup t;
  if (!Prepare(tri, texWidth, texHeight, t) || t.area == 0) return;
  const Point *d0 = &t.d[0], *d1 = &t.d[1], *d2 = &t.d[2];

  // The bounding rectangle in whole pixels, inside the picture.
  const int minX = std::min({d0->x, d1->x, d2->x}), maxX = std::max({d0->x, d1->x, d2->x});
  const int minY = std::min({d0->y, d1->y, d2->y}), maxY = std::max({d0->y, d1->y, d2->y});
  int rx = minX >> kFixedBits, ry = minY >> kFixedBits;
  int rx1 = rx + ((maxX - minX) >> kFixedBits), ry1 = ry + ((maxY - minY) >> kFixedBits);
  rx = std::max(rx, 0), ry = std::max(ry, 0);
  rx1 = std::min(rx1, targetWidth), ry1 = std::min(ry1, targetHeight);
  if (rx1 <= rx || ry1 <= ry) return;

  // Edge functions at the first pixel centre and their steps per pixel across and down.
  std::int64_t stepX[3] = {static_cast<std::int64_t>(d1->y - d2->y) << kFixedBits,
                           static_cast<std::int64_t>(d2->y - d0->y) << kFixedBits,
                           static_cast<std::int64_t>(d0->y - d1->y) << kFixedBits};
  std::int64_t stepY[3] = {static_cast<std::int64_t>(d2->x - d1->x) << kFixedBits,
                           static_cast<std::int64_t>(d0->x - d2->x) << kFixedBits,
                           static_cast<std::int64_t>(d1->x - d0->x) << kFixedBits};
  const std::int64_t px = (static_cast<std::int64_t>(rx) << kFixedBits) + 1,
                     py = (static_cast<std::int64_t>(ry) << kFixedBits) + 1;
  std::int64_t row[3] = {Cross(*d1, *d2, px, py), Cross(*d2, *d0, px, py), Cross(*d0, *d1, px, py)};
  if (!t.clockwise)
    for (int k = 0; k < 3; ++k) stepX[k] = -stepX[k], stepY[k] = -stepY[k], row[k] = -row[k];
  // A pixel is inside when every edge function reaches its threshold (1 on edges that are not
  // top or left, so that shared edges are drawn once).
  const std::int64_t need[3] = {TopLeft(*d1, *d2, t.clockwise) ? 0 : 1, TopLeft(*d2, *d0, t.clockwise) ? 0 : 1,
                                TopLeft(*d0, *d1, t.clockwise) ? 0 : 1};
  // Column x is inside edge k when row + x * stepX reaches need: from the column
  // -floor((row - need) / stepX) on when stepX > 0, up to floor((row - need) / -stepX) when below.
  Steps bound[3];
  for (int k = 0; k < 3; ++k)
    if (stepX[k] != 0) bound[k].Start(row[k] - need[k], stepY[k], stepX[k] > 0 ? stepX[k] : -stepX[k]);

  // Texel position: (w0 (s0 - s2) + w1 (s1 - s2) + s2 area) / area.
  const std::int64_t area = t.area;
  const std::int64_t s20x = t.s[0].x - t.s[2].x, s21x = t.s[1].x - t.s[2].x;
  const std::int64_t s20y = t.s[0].y - t.s[2].y, s21y = t.s[1].y - t.s[2].y;
  const std::int64_t baseX = t.s[2].x * area, baseY = t.s[2].y * area;
  const std::int64_t dNx = stepX[0] * s20x + stepX[1] * s21x, dNy = stepX[0] * s20y + stepX[1] * s21y;
  Stepper step;
  step.dx = static_cast<double>(dNx), step.dy = static_cast<double>(dNy);
  step.inv = 1.0 / static_cast<double>(area);
  step.level = dNy == 0;

  const int width = rx1 - rx;
  for (int y = ry; y < ry1; ++y) {
    // The columns where all three edge functions reach their thresholds.
    std::int64_t lo = 0, hi = width - 1;
    for (int k = 0; k < 3; ++k) {
      if (stepX[k] > 0) lo = std::max(lo, -bound[k].q);
      else if (stepX[k] < 0) hi = std::min(hi, bound[k].q);
      else if (row[k] < need[k]) hi = -1;
    }
    if (lo <= hi) {
      const std::int64_t w0 = row[0] + lo * stepX[0], w1 = row[1] + lo * stepX[1];
      step.x = static_cast<double>(w0 * s20x + w1 * s21x + baseX) + 0.5;
      step.y = static_cast<double>(w0 * s20y + w1 * s21y + baseY) + 0.5;
      span(y, rx + static_cast<int>(lo), rx + static_cast<int>(hi) + 1, step);
    }
    for (int k = 0; k < 3; ++k) {
      row[k] += stepY[k];
      if (stepX[k] != 0) bound[k].Forward();
    }
  }
}

}  // namespace

void DrawTriangle(const Pixels& target, const Texels& source, const Corner tri[3], Tint tint, Dirty& dirty) {
  const bool white = tint.white();
  Rasterize(target.width, target.height, tri, source.width, source.height,
            [&](int y, int x0, int x1, const Stepper& step) {
              std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x0;
              if (white) {
                ForTexels(out, x1 - x0, step, source, [](std::uint32_t* o, std::uint32_t texel) { *o = texel; });
              } else {
                ForTexels(out, x1 - x0, step, source, [&](std::uint32_t* o, std::uint32_t texel) {
                  const std::uint32_t r = ((texel >> 16) & 0xff) * tint.r / 255, g = ((texel >> 8) & 0xff) * tint.g / 255,
                                      b = (texel & 0xff) * tint.b / 255;
                  *o = 0xff000000u | (r << 16) | (g << 8) | b;
                });
              }
              dirty.Add(x0, y, x1, y + 1);
            });
}

void BlendTriangle(const Pixels& target, const Texels& source, const Corner tri[3], Tint tint, Dirty& dirty) {
  const bool white = tint.white();
  Rasterize(target.width, target.height, tri, source.width, source.height,
            [&](int y, int x0, int x1, const Stepper& step) {
              std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x0;
              ForTexels(out, x1 - x0, step, source, [&](std::uint32_t* o, std::uint32_t texel) {
                const std::uint32_t alpha = white ? texel >> 24 : (texel >> 24) * tint.a / 255;
                if (alpha == 0) return;
                std::uint32_t r = (texel >> 16) & 0xff, g = (texel >> 8) & 0xff, b = texel & 0xff;
                if (!white) r = r * tint.r / 255, g = g * tint.g / 255, b = b * tint.b / 255;
                if (alpha < 255) {
                  // Tinted, then times its alpha, over what is there times 255 - alpha.
                  const std::uint32_t kept = 255 - alpha, there = *o;
                  r = r * alpha / 255 + ((there >> 16) & 0xff) * kept / 255;
                  g = g * alpha / 255 + ((there >> 8) & 0xff) * kept / 255;
                  b = b * alpha / 255 + (there & 0xff) * kept / 255;
                }
                *o = 0xff000000u | (r << 16) | (g << 8) | b;
              });
              dirty.Add(x0, y, x1, y + 1);
            });
}

}  // namespace engine::span
