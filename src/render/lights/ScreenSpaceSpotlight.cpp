/*
 * Darkens everything outside an ellipse along one of two routes fed by the same build. Step
 * decides whether the overlay takes the mask in, then rebuilds the mesh and the stored ellipse
 * points when a value has changed. The mesh serves the mask's own renderer, while MultiplyInto
 * scans the stored points row by row into the overlay's factors. A build without a camera leaves
 * both empty, so neither route darkens anything.
 */
#include "render/lights/ScreenSpaceSpotlight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "render/UpRender.h"
#include "render/lights/LightFactors.h"
#include "render/lights/UILighting.h"

using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

void ScreenSpaceSpotlight::OnDisable() {
  ScreenSpaceMask::OnDisable();
  SetTakenIn(false);
}

void ScreenSpaceSpotlight::MultiplyInto(std::uint32_t* factors, int W, int H, float q) const {
  const auto* mr = gameObject().GetComponent<engine::MeshRenderer>();
  if (!factors || W <= 0 || H <= 0 || !(q > 0) || m_ring.size() < 3 || !mr) return;
  const std::uint32_t k = lightfactors::KeepOf(mr->color.a);
  if (k >= 255) return;
  // The view in the picture's pixels, and the ellipse's points there (y down).
  const int right = std::clamp(static_cast<int>(std::lround(m_pw * q)), 0, W);
  // Factor rows run from the top but the view sits at the bottom left: with H = 600, m_ph = 500
  // and q = 1, rows 0 to 99 lie above it and are skipped.
  const int top = std::clamp(H - static_cast<int>(std::lround(m_ph * q)), 0, H);
  std::vector<Vec2> ring;
  ring.reserve(m_ring.size());
  for (const Vec2& v : m_ring) ring.push_back({v.x * m_pw * q, static_cast<float>(H) - v.y * m_ph * q});
  for (int j = top; j < H; ++j) {
    const float y = static_cast<float>(j) + 0.5f;
    // Where the row crosses the ellipse's edge: the convex polygon spans xl .. xr on it.
    float xl = 1e30f, xr = -1e30f;
    for (size_t e = 0; e < ring.size(); ++e) {
      const Vec2 a = ring[e], b = ring[(e + 1) % ring.size()];
      // An edge counts only if its ends fall on different sides of the row, which also keeps level
      // edges out of the division below.
      if ((a.y <= y) == (b.y <= y)) continue;
      const float x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    std::uint32_t* row = factors + static_cast<std::ptrdiff_t>(j) * W;
    if (xl > xr) {
      lightfactors::ScaleRun(row, right, k);
      continue;
    }
    // Pixel centres inside the ellipse keep their factor.
    const int in0 = std::clamp(static_cast<int>(std::ceil(xl - 0.5f)), 0, right);
    // Rounds to the first pixel whose centre is at or past the crossing: xl = 2.3 and xr = 5.5
    // give 2 and 5, so pixels 2 to 4 keep their factor.
    const int in1 = std::clamp(static_cast<int>(std::ceil(xr - 0.5f)), 0, right);
    lightfactors::ScaleRun(row, in0, k);
    lightfactors::ScaleRun(row + in1, right - in1, k);
  }
}

void ScreenSpaceSpotlight::Reflect(engine::Reflector& r) {
  r.Field("center", center);
  r.Field("radiusX", radiusX);
  r.Field("radiusY", radiusY);
  r.Field("tesselation", tesselation);
}

void ScreenSpaceSpotlight::Step() {
  // A black mask over the world camera's view goes into the overlay's picture when the overlay
  // takes it.
  {
    const auto* mr = gameObject().GetComponent<engine::MeshRenderer>();
    engine::Camera* camera = UpRender::worldCamera();
    const bool black = mr && mr->color.r == 0 && mr->color.g == 0 && mr->color.b == 0;
    SetTakenIn(black && camera && UILighting::TakesInMasks(*camera));
  }
  // At least zero, so t + 1 below never divides by zero and the initial -1 always forces a first
  // build.
  if (tesselation < 0) tesselation = 0;
  const float dx = center.x - m_posCenter.x, dy = center.y - m_posCenter.y;
  if (tesselation == m_tesselation && radiusX == m_sRadiusX && radiusY == m_sRadiusY && dx * dx + dy * dy <= 1e-10f)
    return;
  m_tesselation = tesselation;
  m_sRadiusX = radiusX;
  m_sRadiusY = radiusY;
  m_posCenter = center;
  if (!m_mesh) m_mesh = std::make_shared<engine::Mesh>();
  m_mesh->Clear();
  m_aPos.clear();
  m_ring.clear();
  ++m_cBuild;
  engine::Camera* camera = UpRender::worldCamera();
  if (!camera) return;
  const int t = tesselation;
  // Viewport points: the four corners, then the ellipse quarter by quarter.
  std::vector<Vec2> vp{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int q = 0; q < 4; ++q)
    for (int j = 0; j <= t; ++j) {
      // Each quarter stops short of its end, which is the next one's first point: t = 1 gives 0,
      // 45, 90, 135 degrees and so on, without duplicates.
      const float theta = (static_cast<float>(j) / static_cast<float>(t + 1) + static_cast<float>(q)) * kPi / 2;
      vp.push_back(center + Vec2{std::cos(theta) * radiusX, std::sin(theta) * radiusY});
    }
  const float pw = static_cast<float>(camera->pixelWidth()), ph = static_cast<float>(camera->pixelHeight());
  m_ring.assign(vp.begin() + 4, vp.end());
  m_pw = pw;
  m_ph = ph;
  for (const Vec2& v : vp) {
    const engine::Ray ray = camera->ScreenPointToRay({v.x * pw, v.y * ph});
    m_aPos.push_back(transform().InverseTransformPoint(ray.origin + ray.direction.Normalized() * 10.0f));
  }
  // Joins each side of the view to the ellipse's extreme point facing it; the quarters start at
  // vertices 4, t + 5, 2t + 6 and 3t + 7.
  std::vector<int> tri{1, 4, 2, 2, t + 5, 3, 3, 2 * t + 6, 0, 0, 3 * t + 7, 1};
  const int ring = 4 * (t + 1);
  for (int q = 0; q < 4; ++q)
    for (int j = 0; j <= t; ++j) {
      const int i = j + q * (t + 1);
      // Fans each quarter's edges to its own corner, the first to corner 2 at the top right; the
      // modulo closes the ring.
      tri.insert(tri.end(), {4 + i, 4 + (i + 1) % ring, (q + 2) % 4});
    }
  m_mesh->vertices = m_aPos;
  m_mesh->triangles = std::move(tri);
}
