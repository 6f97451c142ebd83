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

using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void ScreenSpaceSpotlight::Reflect(engine::Reflector& r) {
  r.Field("center", center);
  r.Field("radiusX", radiusX);
  r.Field("radiusY", radiusY);
  r.Field("tesselation", tesselation);
}

void ScreenSpaceSpotlight::Start() {
  m_mesh = std::make_shared<engine::Mesh>();
  if (auto* mr = gameObject().GetComponent<engine::MeshRenderer>()) mr->mesh = m_mesh;
}

void ScreenSpaceSpotlight::Step() {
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
  ++m_cBuild;
  engine::Camera* camera = UpRender::worldCamera();
  if (!camera) return;
  const int t = tesselation;
  // Viewport points: the four corners, then the ellipse quarter by quarter.
  std::vector<Vec2> vp{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int q = 0; q < 4; ++q)
    for (int j = 0; j <= t; ++j) {
      const float theta = (static_cast<float>(j) / static_cast<float>(t + 1) + static_cast<float>(q)) * kPi / 2;
      vp.push_back(center + Vec2{std::cos(theta) * radiusX, std::sin(theta) * radiusY});
    }
  const float pw = static_cast<float>(camera->pixelWidth()), ph = static_cast<float>(camera->pixelHeight());
  for (const Vec2& v : vp) {
    const engine::Ray ray = camera->ScreenPointToRay({v.x * pw, v.y * ph});
    m_aPos.push_back(transform().InverseTransformPoint(ray.origin + ray.direction.Normalized() * 10.0f));
  }
  std::vector<int> tri{1, 4, 2, 2, t + 5, 3, 3, 2 * t + 6, 0, 0, 3 * t + 7, 1};
  const int ring = 4 * (t + 1);
  for (int q = 0; q < 4; ++q)
    for (int j = 0; j <= t; ++j) {
      const int i = j + q * (t + 1);
      tri.insert(tri.end(), {4 + i, 4 + (i + 1) % ring, (q + 2) % 4});
    }
  m_mesh->vertices = m_aPos;
  m_mesh->triangles = std::move(tri);
}
