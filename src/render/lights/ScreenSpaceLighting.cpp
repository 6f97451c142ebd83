/*
 * Darkens the view with a grid of tiles in front of a camera, whose vertex opacities are cut
 * around the lights. Step builds the grid when its measures change, resets the colours and applies
 * the lights. The result is then either left to the mesh or, for a black grid the overlay accepts,
 * marked as taken in. Measure stores the grid's place on screen, which MultiplyInto needs to
 * multiply the same darkness into a picture of factors, so it must succeed first.
 */
#include "render/lights/ScreenSpaceLighting.h"

#include <algorithm>
#include <cmath>

#include "data/records/MWaa.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "render/lights/LightFactors.h"
#include "render/lights/LightSource.h"
#include "render/lights/UILighting.h"
#include "world/WaaServices.h"

using engine::Vec3;

namespace {
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

bool ScreenSpaceLighting::Measure(engine::Camera& camera) {
  if (m_aPos.empty() || m_columns <= 0) return false;
  const int n = m_columns, rows = static_cast<int>(m_aPos.size()) / (4 * n);
  if (rows <= 0) return false;
  const engine::Transform& t = transform();
  auto at = [&](size_t i) { return camera.WorldToScreenPoint(t.TransformPoint(m_aPos[i])); };
  // Corners 0, 1 and 3 belong to the first tile; s2 is the far corner of the last one. With 2 rows
  // of 3 tiles that is vertex 5 * 4 + 2 = 22.
  const Vec3 s0 = at(0), s1 = at(1), s3 = at(3), s2 = at(static_cast<size_t>(((rows - 1) * n + n - 1) * 4 + 2));
  // Written as a negated test so that NaN is refused as well as points not in front of the camera.
  if (!(s0.z > 0 && s1.z > 0 && s2.z > 0 && s3.z > 0)) return false;
  // MultiplyInto knows just an origin and a tile size, so it cannot describe a grid whose edges
  // are not level and upright on screen.
  if (!(std::fabs(s1.y - s0.y) < 0.05f && std::fabs(s3.x - s0.x) < 0.05f)) return false;  // turned
  m_sx0 = s0.x;
  m_sy0 = s0.y;
  // Dividing the whole span by the tile count spreads the rounding error over the grid.
  m_tileW = (s2.x - s0.x) / static_cast<float>(n);
  m_tileH = (s2.y - s0.y) / static_cast<float>(rows);
  return m_tileW > 0 && m_tileH > 0 && std::isfinite(m_tileW) && std::isfinite(m_tileH);
}

void ScreenSpaceLighting::MultiplyInto(std::uint32_t* factors, int W, int H, float q) const {
  if (!factors || W <= 0 || H <= 0 || !(q > 0) || m_aPos.empty() || m_columns <= 0 || !(m_tileW > 0) ||
      !(m_tileH > 0))
    return;
  const int n = m_columns, rows = static_cast<int>(m_aPos.size()) / (4 * n);
  const auto* mr = gameObject().GetComponent<engine::MeshRenderer>();
  const float alphaScale = mr ? mr->color.a : 1.0f;
  // q turns screen pixels into picture pixels for both the origin and the tile size.
  const float x0 = m_sx0 * q, y0 = m_sy0 * q, tw = m_tileW * q, th = m_tileH * q;
  // The picture's columns whose pixel centres lie in each tile column.
  std::vector<int> starts(static_cast<size_t>(n + 1));
  // Pixel i belongs to a column when i + 0.5 is at or past its left edge: edge 10.3 starts at
  // pixel 10, edge 10.6 at 11. Neighbours share a boundary, so no pixel is darkened twice or left
  // out between them.
  for (int c = 0; c <= n; ++c)
    starts[static_cast<size_t>(c)] = std::clamp(
        static_cast<int>(std::ceil(x0 + static_cast<float>(c) * tw - 0.5f)), 0, W);
  for (int j = 0; j < H; ++j) {
    // Picture rows run down while grid rows run up. With H = 100, y0 = 0 and th = 10, picture row
    // 0 gives 9.95, which is grid row 9 at fraction 0.95.
    const float gy = (static_cast<float>(H) - (static_cast<float>(j) + 0.5f) - y0) / th;  // rows count up
    if (!(gy >= 0) || gy >= static_cast<float>(rows)) continue;
    const int r = std::min(rows - 1, static_cast<int>(gy));
    const float fy = gy - static_cast<float>(r);
    std::uint32_t* row = factors + static_cast<std::ptrdiff_t>(j) * W;
    for (int c = 0; c < n; ++c) {
      const int i0 = starts[static_cast<size_t>(c)], i1 = starts[static_cast<size_t>(c + 1)];
      if (i0 >= i1) continue;
      const size_t base = static_cast<size_t>((r * n + c) * 4);
      // The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1); triangles (0, 1, 2) and (0, 2, 3).
      const float a00 = m_aCol[base].a * alphaScale, a10 = m_aCol[base + 1].a * alphaScale;
      const float a11 = m_aCol[base + 2].a * alphaScale, a01 = m_aCol[base + 3].a * alphaScale;
      // A tile of even opacity takes one factor for its whole run, without the work per pixel.
      if (a00 == a10 && a00 == a11 && a00 == a01) {
        lightfactors::ScaleRun(row + i0, i1 - i0, lightfactors::KeepOf(a00));
        continue;
      }
      // Along the row the opacity is linear in each triangle: a0 + dA x left of the diagonal's
      // crossing (fx < fy), b0 + dB x from it on.
      const float dA = (a11 - a01) / tw, a0 = a00 + (a01 - a00) * fy;
      const float dB = (a10 - a00) / tw, b0 = a00 + (a11 - a10) * fy;
      const float left = x0 + static_cast<float>(c) * tw;
      for (int i = i0; i < i1; ++i) {
        const float x = std::clamp(static_cast<float>(i) + 0.5f - left, 0.0f, tw);
        // Both formulas agree on the diagonal, so there is no seam. With opacity 1 at the (x1, y1)
        // corner, 0 at the others and fy = 0.5, a quarter of the way across gives 0.25 and three
        // quarters gives 0.5, as the mesh's two triangles would.
        const float a = x >= fy * tw ? b0 + dB * x : a0 + dA * x;
        const std::uint32_t k = lightfactors::KeepOf(a);
        if (k < 255) row[i] = lightfactors::Scale(row[i], k);
      }
    }
  }
}

void ScreenSpaceLighting::Reflect(engine::Reflector& r) {
  r.Field("tilesY", tilesY);
  r.Field("color", color);
  r.Field("globalHotspot", globalHotspot);
}

void ScreenSpaceLighting::Start() {
  ScreenSpaceMask::Start();
  if (auto* mr = gameObject().GetComponent<engine::MeshRenderer>()) mr->SetSortingOrder(20500);
}

void ScreenSpaceLighting::Clear() {
  if (m_mesh) m_mesh->Clear();
  // Empty positions are also the sign that makes Step build the grid again.
  m_aPos.clear();
  m_aCol.clear();
}

// Tiles do not share vertices, so tile (r, c) starts at vertex (r * n + c) * 4. Step and
// MultiplyInto both rely on that layout and on the corner order used here.
void ScreenSpaceLighting::Build(int rows, int n, float b) {
  m_aPos.clear();
  m_aPos.reserve(static_cast<size_t>(rows * n * 4));
  std::vector<engine::Vec2> uv;
  uv.reserve(m_aPos.capacity());
  std::vector<int> indices;
  indices.reserve(static_cast<size_t>(rows * n * 6));
  const float halfN = static_cast<float>(n) / 2, halfR = static_cast<float>(rows) / 2;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < n; ++c) {
      // The grid is centred on the object: 4 columns of size 2 run from -4 to 4.
      const float x0 = b * (static_cast<float>(c) - halfN), x1 = b * (static_cast<float>(c + 1) - halfN);
      const float y0 = b * (static_cast<float>(r) - halfR), y1 = b * (static_cast<float>(r + 1) - halfR);
      const int base = static_cast<int>(m_aPos.size());
      m_aPos.insert(m_aPos.end(), {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
      uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  m_aCol.assign(m_aPos.size(), color);
  if (!m_mesh) m_mesh = std::make_shared<engine::Mesh>();
  m_mesh->vertices = m_aPos;
  m_mesh->uv = std::move(uv);
  m_mesh->triangles = std::move(indices);
}

void ScreenSpaceLighting::Step() {
  // 1. A parent camera over a dark area.
  engine::Transform* parent = transform().parent();
  engine::Camera* camera = parent ? parent->gameObject().GetComponent<engine::Camera>() : nullptr;
  WaaServices& waa = WaaServices::Instance();
  MWaa* record = waa.FExists() ? waa.LoadedWaa() : nullptr;
  if (!camera || !record || !record->GetBool("dark")) {
    Clear();
    SetTakenIn(false);
    return;
  }
  // 2. The grid's measures.
  if (tilesY != m_tilesYPrev) {
    Clear();
    m_tilesYPrev = tilesY;
  }
  const int rows = tilesY;
  const float z = transform().localPosition().z;
  const int pw = camera->pixelWidth(), ph = camera->pixelHeight();
  // The height is a divisor below, and z scales the tiles and the projected lights, so zero or
  // negative values leave no usable grid.
  if (rows <= 0 || ph <= 0 || pw <= 0 || !(z > 0)) {
    Clear();
    SetTakenIn(false);
    return;
  }
  // Rounded up so that the tiles cover the full width: 24 rows on 1920 by 1080 need 42.67 columns,
  // so 43, with a little overhang.
  const int n = static_cast<int>(std::ceil(static_cast<float>(rows) * static_cast<float>(pw) / static_cast<float>(ph)));
  // The view is 2 * z * tan(half the field of view) high at depth z, and dividing degrees by 360
  // already halves the angle. A field of 90, z = 10 and 20 rows give tiles of size 1.
  const float b = std::tan(camera->fieldOfView * kPi / 360.0f) * 2 * z / static_cast<float>(rows);
  // 3, 4. Built once; afterwards only the colours go back to `color`.
  if (m_aPos.empty() || n != m_columns || b != m_tile) {
    m_columns = n;
    m_tile = b;
    Build(rows, n, b);
  } else {
    // The lights multiply into these colours, so without the reset their cuts would build up from
    // frame to frame.
    std::fill(m_aCol.begin(), m_aCol.end(), color);
  }
  // 5. Each enabled light cuts the opacity of the vertices within its radius.
  const float hotspot = std::min(globalHotspot, 0.999f);  // below 1, or the ramp divides by zero
  const engine::Transform& cam = camera->transform();
  for (LightSource* light : LightSource::lights()) {
    const Vec3 p = cam.InverseTransformPoint(light->transform().position());
    if (!(p.z > 1e-4f)) continue;  // at or behind the camera: no projection
    // Projects the light from the camera onto the grid's plane: at twice the grid's depth, a
    // sideways offset of 4 lands at 2.
    const float t = z / p.z;
    const float px = p.x * t, py = p.y * t;
    // Converts the radius from pixels at height 768 into tiles: 150 with 24 rows is about 4.69, so
    // the search reaches 5 tiles each way.
    const float rho = light->radius * static_cast<float>(rows) / 768.0f;
    if (!(rho > 0)) continue;
    const int m = static_cast<int>(std::ceil(rho));
    const float h = (b * rho) * (b * rho);
    const float col = std::floor(px / b + static_cast<float>(n) / 2), row = std::floor(py / b + static_cast<float>(rows) / 2);
    // Checked before the casts, since converting a float that does not fit an int is undefined.
    if (!std::isfinite(col) || !std::isfinite(row) || std::fabs(col) > 1e6f || std::fabs(row) > 1e6f) continue;
    // The limits are held to the grid; for a light far outside it the range comes out empty and
    // the loops do nothing.
    const int c0 = std::max(0, static_cast<int>(col) - m), c1 = std::min(n - 1, static_cast<int>(col) + m);
    const int r0 = std::max(0, static_cast<int>(row) - m), r1 = std::min(rows - 1, static_cast<int>(row) + m);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const size_t base = static_cast<size_t>((r * n + c) * 4);
        for (size_t k = base; k < base + 4; ++k) {
          const float dx = m_aPos[k].x - px, dy = m_aPos[k].y - py;
          const float d2 = dx * dx + dy * dy;
          if (d2 > h) continue;
          // With a hotspot of 0.5 the factor is 0 up to half the radius, 0.5 at three quarters and
          // 1 at the edge. Factors multiply, so two lights at 0.5 leave a quarter of the opacity.
          m_aCol[k].a *= std::clamp((std::sqrt(d2 / h) - hotspot) / (1 - hotspot), 0.0f, 1.0f);
        }
      }
  }
  // 6.
  m_mesh->colors = m_aCol;
  // A black grid square to the view goes into the overlay's picture when the overlay takes it.
  const auto* mr = gameObject().GetComponent<engine::MeshRenderer>();
  const engine::Color tint = mr ? mr->color : engine::Color{1, 1, 1, 1};
  // Black of a given opacity amounts to a plain multiplication, which a picture of factors can
  // hold; another colour would also add light of its own.
  const bool black = color.r * tint.r == 0 && color.g * tint.g == 0 && color.b * tint.b == 0;
  // Measure runs for a black grid before the overlay is asked, so a grid marked as taken in has
  // its screen measures from this step.
  SetTakenIn(black && Measure(*camera) && UILighting::TakesInMasks(*camera));
}
