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
#include "render/lights/LightSource.h"
#include "world/WaaServices.h"

using engine::Vec3;

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void ScreenSpaceLighting::Reflect(engine::Reflector& r) {
  r.Field("tilesY", tilesY);
  r.Field("color", color);
  r.Field("globalHotspot", globalHotspot);
}

void ScreenSpaceLighting::Start() {
  m_mesh = std::make_shared<engine::Mesh>();
  if (auto* mr = gameObject().GetComponent<engine::MeshRenderer>()) {
    mr->mesh = m_mesh;
    mr->SetSortingOrder(20500);
  }
}

void ScreenSpaceLighting::Clear() {
  if (m_mesh) m_mesh->Clear();
  m_aPos.clear();
  m_aCol.clear();
}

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
  if (rows <= 0 || ph <= 0 || pw <= 0 || !(z > 0)) {
    Clear();
    return;
  }
  const int n = static_cast<int>(std::ceil(static_cast<float>(rows) * static_cast<float>(pw) / static_cast<float>(ph)));
  const float b = std::tan(camera->fieldOfView * kPi / 360.0f) * 2 * z / static_cast<float>(rows);
  // 3, 4. Built once; afterwards only the colours go back to `color`.
  if (m_aPos.empty() || n != m_columns || b != m_tile) {
    m_columns = n;
    m_tile = b;
    Build(rows, n, b);
  } else {
    std::fill(m_aCol.begin(), m_aCol.end(), color);
  }
  // 5. Each enabled light cuts the opacity of the vertices within its radius.
  const float hotspot = std::min(globalHotspot, 0.999f);  // below 1, or the ramp divides by zero
  const engine::Transform& cam = camera->transform();
  for (LightSource* light : LightSource::lights()) {
    const Vec3 p = cam.InverseTransformPoint(light->transform().position());
    if (!(p.z > 1e-4f)) continue;  // at or behind the camera: no projection
    const float t = z / p.z;
    const float px = p.x * t, py = p.y * t;
    const float rho = light->radius * static_cast<float>(rows) / 768.0f;
    if (!(rho > 0)) continue;
    const int m = static_cast<int>(std::ceil(rho));
    const float h = (b * rho) * (b * rho);
    const float col = std::floor(px / b + static_cast<float>(n) / 2), row = std::floor(py / b + static_cast<float>(rows) / 2);
    if (!std::isfinite(col) || !std::isfinite(row) || std::fabs(col) > 1e6f || std::fabs(row) > 1e6f) continue;
    const int c0 = std::max(0, static_cast<int>(col) - m), c1 = std::min(n - 1, static_cast<int>(col) + m);
    const int r0 = std::max(0, static_cast<int>(row) - m), r1 = std::min(rows - 1, static_cast<int>(row) + m);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const size_t base = static_cast<size_t>((r * n + c) * 4);
        for (size_t k = base; k < base + 4; ++k) {
          const float dx = m_aPos[k].x - px, dy = m_aPos[k].y - py;
          const float d2 = dx * dx + dy * dy;
          if (d2 > h) continue;
          m_aCol[k].a *= std::clamp((std::sqrt(d2 / h) - hotspot) / (1 - hotspot), 0.0f, 1.0f);
        }
      }
  }
  // 6.
  m_mesh->colors = m_aCol;
}
