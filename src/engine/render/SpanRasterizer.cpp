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

// The texel position along a row: quotient and remainder of its numerator over the area.
struct Stepper {
  std::int64_t qx, rx, qy, ry, dqx, drx, dqy, dry, area;
  void Next() {
    qx += dqx, rx += drx;
    if (rx >= area) rx -= area, ++qx;
    qy += dqy, ry += dry;
    if (ry >= area) ry -= area, ++qy;
  }
};

// Calls span(y, x0, x1, stepper) for every row the triangle covers, x1 past the end, the stepper
// at x0's texel.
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

  // Texel position: (w0 (s0 - s2) + w1 (s1 - s2) + s2 area) / area, stepped as quotient and
  // remainder.
  const std::int64_t area = t.area;
  const std::int64_t s20x = t.s[0].x - t.s[2].x, s21x = t.s[1].x - t.s[2].x;
  const std::int64_t s20y = t.s[0].y - t.s[2].y, s21y = t.s[1].y - t.s[2].y;
  const std::int64_t baseX = t.s[2].x * area, baseY = t.s[2].y * area;
  const std::int64_t dNx = stepX[0] * s20x + stepX[1] * s21x, dNy = stepX[0] * s20y + stepX[1] * s21y;
  Stepper step{};
  step.area = area;
  step.dqx = FloorDiv(dNx, area), step.drx = dNx - step.dqx * area;
  step.dqy = FloorDiv(dNy, area), step.dry = dNy - step.dqy * area;

  const int width = rx1 - rx;
  for (int y = ry; y < ry1; ++y, row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2]) {
    // The columns where all three edge functions reach their thresholds.
    std::int64_t lo = 0, hi = width - 1;
    for (int k = 0; k < 3 && lo <= hi; ++k) {
      const std::int64_t gap = need[k] - row[k];  // what x * step must reach
      if (stepX[k] > 0) {
        lo = std::max(lo, -FloorDiv(-gap, stepX[k]));
      } else if (stepX[k] < 0) {
        hi = std::min(hi, FloorDiv(-gap, -stepX[k]));
      } else if (gap > 0) {
        hi = -1;
      }
    }
    if (lo > hi) continue;
    const std::int64_t w0 = row[0] + lo * stepX[0], w1 = row[1] + lo * stepX[1];
    const std::int64_t nx = w0 * s20x + w1 * s21x + baseX, ny = w0 * s20y + w1 * s21y + baseY;
    step.qx = nx / area, step.rx = nx % area, step.qy = ny / area, step.ry = ny % area;
    span(y, rx + static_cast<int>(lo), rx + static_cast<int>(hi) + 1, step);
  }
}

}  // namespace

void DrawTriangle(const Pixels& target, const Texels& source, const Corner tri[3], Tint tint, Dirty& dirty) {
  const bool white = tint.white();
  Rasterize(target.width, target.height, tri, source.width, source.height,
            [&](int y, int x0, int x1, Stepper& step) {
              std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x0;
              if (white) {
                for (int x = x0; x < x1; ++x, step.Next()) *out++ = source.texels[step.qy * source.pitch + step.qx];
              } else {
                for (int x = x0; x < x1; ++x, step.Next()) {
                  const std::uint32_t texel = source.texels[step.qy * source.pitch + step.qx];
                  const std::uint32_t r = ((texel >> 16) & 0xff) * tint.r / 255, g = ((texel >> 8) & 0xff) * tint.g / 255,
                                      b = (texel & 0xff) * tint.b / 255;
                  *out++ = 0xff000000u | (r << 16) | (g << 8) | b;
                }
              }
              dirty.Add(x0, y, x1, y + 1);
            });
}

bool BlendTriangle(const Pixels& keep, const Pixels& add, const Texels& source, const Corner tri[3], Tint tint,
                   Dirty& dirty) {
  // Whether any pixel it covers was drawn already since the layers were last put in place.
  bool overlaps = false;
  Rasterize(keep.width, keep.height, tri, source.width, source.height, [&](int y, int x0, int x1, Stepper&) {
    const std::uint32_t* row = add.pixels + static_cast<std::ptrdiff_t>(y) * add.pitch;
    for (int x = x0; x < x1 && !overlaps; ++x) overlaps = (row[x] >> 24) != 0;
  });
  if (overlaps) return false;
  Rasterize(keep.width, keep.height, tri, source.width, source.height, [&](int y, int x0, int x1, Stepper& step) {
    std::uint32_t* k = keep.pixels + static_cast<std::ptrdiff_t>(y) * keep.pitch + x0;
    std::uint32_t* a = add.pixels + static_cast<std::ptrdiff_t>(y) * add.pitch + x0;
    for (int x = x0; x < x1; ++x, step.Next(), ++k, ++a) {
      const std::uint32_t texel = source.texels[step.qy * source.pitch + step.qx];
      // Tinted, then times its alpha, as the renderer blends a texel.
      const std::uint32_t alpha = (texel >> 24) * tint.a / 255, kept = 255 - alpha;
      std::uint32_t r = ((texel >> 16) & 0xff) * tint.r / 255, g = ((texel >> 8) & 0xff) * tint.g / 255,
                    b = (texel & 0xff) * tint.b / 255;
      if (alpha < 255) r = r * alpha / 255, g = g * alpha / 255, b = b * alpha / 255;
      *k = 0xff000000u | (kept << 16) | (kept << 8) | kept;
      *a = 0xff000000u | (r << 16) | (g << 8) | b;
    }
    dirty.Add(x0, y, x1, y + 1);
  });
  return true;
}

}  // namespace engine::span
