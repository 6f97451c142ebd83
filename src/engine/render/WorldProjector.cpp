/*
 * Takes world triangles through camera space to picture pixels. AddTriangles converts the corners,
 * AddCameraTriangle rejects what cannot show and cuts the rest into a grid where perspective calls
 * for it, and EmitClipped clips each piece at the near plane, projects it and appends the result.
 * Clipping comes before projection, so that only points at or beyond the near plane are projected.
 * The counts returned are of triangles appended, which may be more or fewer than came in.
 */
#include "engine/render/WorldProjector.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

template <typename T>
T Lerp(const T& a, const T& b, float t);

template <>
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}
template <>
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
  return a + (b - a) * t;
}
template <>
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

int WorldProjector::SubdivisionsFor(const Vec3 c[3]) const {
  if (m_camera.projection != CameraView::Projection::Perspective) return 1;
  // Held at the near plane, since what lies nearer is clipped off later and a tiny or negative
  // depth would spoil the divisions below.
  float zMin = std::max(std::min({c[0].z, c[1].z, c[2].z}), m_camera.nearClipPlane);
  float zMax = std::max({c[0].z, c[1].z, c[2].z});
  if (zMax <= zMin * 1.001f) return 1;
  float edge = std::max({(c[1] - c[0]).Length(), (c[2] - c[1]).Length(), (c[0] - c[2]).Length()});
  // The affine error of a piece spanning depth ratio r and e pixels is about e (r - 1) / 4; cutting
  // each edge n times divides both e and (r - 1) by n. Keep it near a pixel.
  float extentPixels = edge * m_scale / zMin;
  float error = extentPixels * (zMax / zMin - 1.0f) / 4.0f;
  if (!Finite(error)) return MAX_SUBDIVISIONS;
  // The error falls with the square of n, hence the root. With extentPixels 400 and depths from 10
  // to 12 the error is 400 * 0.2 / 4 = 20, its root 4.47 and n 5, which leaves 20 / 25 = 0.8 of a
  // pixel.
  int n = static_cast<int>(std::ceil(std::sqrt(std::max(error, 0.0f))));
  return std::clamp(n, 1, MAX_SUBDIVISIONS);
}

int WorldProjector::AddTriangles(const WorldVertex* vertices, std::size_t vertexCount, const int* indices,
                                 std::size_t indexCount, std::vector<ScreenVertex>& out) const {
  int added = 0;
  // One or two indices left over at the end are ignored.
  for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
    CamVertex tri[3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      int index = indices[i + k];
      if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
        ok = false;
        break;
      }
      const WorldVertex& w = vertices[index];
      tri[k] = {m_camera.WorldToCameraPoint(w.position), w.uv, w.color};
    }
    if (ok) {
      // Compared exactly and in world space: under a tilted camera the corners of a flat triangle
      // have different camera depths.
      const float z = vertices[indices[i]].position.z;
      const bool upright = vertices[indices[i + 1]].position.z == z && vertices[indices[i + 2]].position.z == z;
      added += AddCameraTriangle(tri, upright, out);
    }
  }
  return added;
}

int WorldProjector::AddQuad(const WorldVertex corners[4], std::vector<ScreenVertex>& out) const {
  static const int quad[6] = {0, 1, 2, 0, 2, 3};
  return AddTriangles(corners, 4, quad, 6, out);
}

int WorldProjector::AddCameraTriangle(const CamVertex tri[3], bool upright, std::vector<ScreenVertex>& out) const {
  const float nearZ = m_camera.nearClipPlane, farZ = m_camera.farClipPlane;
  // Wholly behind the near plane or beyond the far plane: nothing to draw.
  if (tri[0].p.z < nearZ && tri[1].p.z < nearZ && tri[2].p.z < nearZ) return 0;
  if (tri[0].p.z > farZ && tri[1].p.z > farZ && tri[2].p.z > farZ) return 0;
  // A NaN depth fails both comparisons above and so gets this far; x and y have not been looked at
  // yet.
  for (int k = 0; k < 3; ++k)
    if (!Finite(tri[k].p.x) || !Finite(tri[k].p.y) || !Finite(tri[k].p.z)) return 0;

  Vec3 cam[3] = {tri[0].p, tri[1].p, tri[2].p};
  int n = upright ? 1 : SubdivisionsFor(cam);
  if (n <= 1) return EmitClipped(tri, out);

  // A barycentric grid: point (i, j) is tri[0] + (tri[1]-tri[0]) i/n + (tri[2]-tri[0]) j/n.
  auto at = [&](int i, int j) {
    float a = static_cast<float>(i) / n, b = static_cast<float>(j) / n;
    CamVertex v;
    v.p = tri[0].p + (tri[1].p - tri[0].p) * a + (tri[2].p - tri[0].p) * b;
    v.uv = tri[0].uv + (tri[1].uv - tri[0].uv) * a + (tri[2].uv - tri[0].uv) * b;
    // Colour: the barycentric mix of the three corners, written from the first corner so that
    // corners of one colour give exactly that colour (an opaque one stays exactly opaque).
    const Color& c0 = tri[0].color;
    const Color& c1 = tri[1].color;
    const Color& c2 = tri[2].color;
    v.color = {c0.r + (c1.r - c0.r) * a + (c2.r - c0.r) * b, c0.g + (c1.g - c0.g) * a + (c2.g - c0.g) * b,
               c0.b + (c1.b - c0.b) * a + (c2.b - c0.b) * b, c0.a + (c1.a - c0.a) * a + (c2.a - c0.a) * b};
    return v;
  };
  int added = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i + j < n; ++i) {
      CamVertex up[3] = {at(i, j), at(i + 1, j), at(i, j + 1)};
      added += EmitClipped(up, out);
      // The last cell of each row is only half inside the triangle, so it has no second piece. For
      // n = 2 that gives three upward pieces and one downward, n * n = 4 in all.
      if (i + j + 1 < n) {
        CamVertex down[3] = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        added += EmitClipped(down, out);
      }
    }
  return added;
}

int WorldProjector::EmitClipped(const CamVertex tri[3], std::vector<ScreenVertex>& out) const {
  const float nearZ = m_camera.nearClipPlane;
  // Sutherland-Hodgman against z >= near; attributes are linear in camera space.
  CamVertex poly[4];
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    const CamVertex& a = tri[k];
    const CamVertex& b = tri[(k + 1) % 3];
    bool aIn = a.p.z >= nearZ, bIn = b.p.z >= nearZ;
    if (aIn) poly[count++] = a;
    if (aIn != bIn) {
      // The two ends lie on different sides of the plane, so the divisor cannot be zero. With the
      // near plane at 1 and depths 0.5 and 3, t is 0.5 / 2.5 = 0.2.
      float t = (nearZ - a.p.z) / (b.p.z - a.p.z);
      CamVertex c{Lerp(a.p, b.p, t), Lerp(a.uv, b.uv, t), Lerp(a.color, b.color, t)};
      // Set outright, as rounding in Lerp could leave the point slightly off the plane.
      c.p.z = nearZ;
      poly[count++] = c;
    }
  }
  if (count < 3) return 0;

  const float height = static_cast<float>(m_camera.pixelHeight());
  const float width = static_cast<float>(m_camera.pixelWidth());
  ScreenVertex screen[4];
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
  for (int k = 0; k < count; ++k) {
    Vec3 s = m_camera.CameraToScreenPoint(poly[k].p, m_scale);
    if (!Finite(s.x) || !Finite(s.y)) return 0;
    screen[k] = {s.x, height - s.y, poly[k].color, poly[k].uv.x, poly[k].uv.y};
    minX = std::min(minX, screen[k].x), maxX = std::max(maxX, screen[k].x);
    minY = std::min(minY, screen[k].y), maxY = std::max(maxY, screen[k].y);
  }
  // Only a polygon whose box lies wholly off the picture is dropped; one partly over the edge is
  // kept whole, with corners outside the picture.
  if (maxX < 0 || maxY < 0 || minX > width || minY > height) return 0;

  int added = 0;
  for (int k = 1; k + 1 < count; ++k) {
    const ScreenVertex& a = screen[0];
    const ScreenVertex& b = screen[k];
    const ScreenVertex& c = screen[k + 1];
    float area2 = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // The absolute value keeps both windings, so a mirrored or back-facing triangle is still
    // appended.
    if (std::fabs(area2) < 1e-4f) continue;  // edge-on or degenerate
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    ++added;
  }
  return added;
}

}  // namespace engine
