/*
 * Flattens a caster's geometry onto the ground and the back wall, as seen from a light, and shows
 * the result through the mesh renderer on its own object. ProjectInternal takes either the
 * source's whole mesh or polygons collected one by one, fills m_params and passes the mesh to
 * Shade, which projects each vertex. The collected route builds its output in buffers shared by
 * all casters, so one projection must finish before the next begins. Enabled casters also keep
 * themselves in a shared list.
 */
#include "render/shadows/ShadowCaster.h"

#include <algorithm>
#include <cmath>

#include "app/Gulchward.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "world/WaaServices.h"

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kPi = 3.14159265358979323846f;

struct Shared {
  std::vector<ShadowCaster*> casters;
  // Output of one collected projection, grown and never shrunk.
  std::vector<Vec3> aPosOut;
  std::vector<Vec2> aStOut;
  int cPosOut = 0;
  std::vector<int> aryiPosOut;
  std::vector<std::vector<int>> aryaiCache;
  ShadowCaster::ShadowableObjectInfo work;
};

// Built on first use, so it exists even when another file's static initialiser asks for it first.
Shared& S() {
  static Shared s_shared;
  return s_shared;
}

const bool s_reset = engine::Resets::Register([] { S() = Shared{}; });

float Dot3(Vec4 plane, Vec3 p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z; }

}  // namespace

const std::vector<ShadowCaster*>& ShadowCaster::casters() {
  (void)s_reset;
  return S().casters;
}

const std::vector<std::vector<int>>& ShadowCaster::indexCache() { return S().aryaiCache; }

// Reuses the smallest cached array that holds the indices with at most half as much again: 12
// indices accept sizes 12 to 18. The result is valid only until the next call, which may overwrite
// it or move the cache.
const std::vector<int>& ShadowCaster::IndexArrayFor(const std::vector<int>& indices) {
  auto& cache = S().aryaiCache;
  const size_t m = indices.size();
  std::vector<int>* best = nullptr;
  for (std::vector<int>& a : cache)
    if (a.size() >= m && a.size() <= m * 3 / 2 && (!best || a.size() < best->size())) best = &a;
  if (!best) {
    cache.emplace_back(m);
    best = &cache.back();
  }
  std::copy(indices.begin(), indices.end(), best->begin());
  std::fill(best->begin() + static_cast<std::ptrdiff_t>(m), best->end(), 0);  // empty triangles
  return *best;
}

// A plane is a normal in x, y, z and an offset w, with points on it giving zero. The tilt leans
// the wall: 12 degrees give about (0, 0.208, -0.978, 384).
Vec4 ShadowCaster::VecWallPlane() {
  if (Gulchward::VERTICAL_BACK_SHADOW_WALL()) return {0, 0, -1, 384};
  WaaServices& waa = WaaServices::Instance();
  const float tiltDeg = waa.FExists() ? waa.CameraTilt() : 12.0f;
  const float t = tiltDeg * kPi / 180.0f;
  return {0, std::sin(t), -std::cos(t), 384};
}

// Follows the ray from the light through p. A ground hit counts if it lies in front of the wall or
// the wall is not hit; otherwise the wall hit is used, and with no hit p stays put. For light (0,
// 100, 0), p (0, 50, 10) and ground (0, 1, 0, 0), t is 100 / 50 = 2 and the point lands at (0, 0,
// 20).
Vec3 ShadowCaster::ProjectPoint(Vec3 light, Vec3 p, Vec4 ground, Vec4 wall) {
  const Vec3 d = p - light;
  auto hit = [&](Vec4 plane, float& t) {
    const float nd = Dot3(plane, d);
    if (std::fabs(nd) < 1e-6f) return false;
    t = -(Dot3(plane, light) + plane.w) / nd;
    return t > 0 && std::isfinite(t);
  };
  float tG = 0, tW = 0;
  const bool fGround = hit(ground, tG);
  const bool fWall = hit(wall, tW);
  if (fGround) {
    const Vec3 q = light + d * tG;
    if (Dot3(wall, q) + wall.w >= 0 || !fWall) return q;
  }
  if (fWall) return light + d * tW;
  return p;
}

engine::MeshRenderer* ShadowCaster::shadowRenderer() const { return gameObject().GetComponent<engine::MeshRenderer>(); }

void ShadowCaster::Start() {
  if (engine::MeshRenderer* mr = shadowRenderer()) {
    mr->SetSortingLayerName("Terrain");
    mr->SetSortingOrder(900);
  }
}

void ShadowCaster::Project(Vec3 light) { ProjectInternal(light, nullptr); }
void ShadowCaster::Project(Vec3 light, Vec4 plane) { ProjectInternal(light, &plane); }

void ShadowCaster::Show(bool fShow) {
  m_fShown = fShow;
  if (engine::MeshRenderer* mr = shadowRenderer())
    if (mr->enabled() != fShow) mr->SetEnabled(fShow);
}

void ShadowCaster::ProjectInternal(Vec3 light, const Vec4* plane) {
  yMax = 0;
  m_params.localToWorld = engine::Mat4::Identity();
  engine::MeshRenderer* mr = shadowRenderer();
  const Vec4 wall = VecWallPlane();

  // A source with a mesh of its own: its mesh is cast through its placement.
  GPUShadowableObjectInfo gpu;
  if (FTryGetGPUShadowInfo(gpu)) {
    // A source may take this route and still have no mesh; its shadow is then hidden.
    if (!gpu.mesh) {
      Show(false);
      return;
    }
    m_params.mainTexScaleOffset = {1, 1, 0, 0};
    m_params.lightPos = {light.x, std::max(light.y, yMax), light.z, 0};
    m_params.groundPlane = GROUND_PLANE;
    m_params.wallPlane = wall;
    m_params.texSize = gpu.mat ? Vec4{static_cast<float>(gpu.mat->width()), static_cast<float>(gpu.mat->height()), 0, 0}
                               : Vec4{1, 1, 0, 0};
    m_params.localToWorld = gpu.matrix;
    m_mesh = gpu.mesh;
    // The texture follows the source at every projection, so a change of picture shows.
    if (mr) mr->texture = gpu.mat;
    for (const Vec3& v : gpu.mesh->vertices) yMax = std::max(yMax, gpu.matrix.MultiplyPoint(v).y);
    Shade(*gpu.mesh);
    Show(true);
    return;
  }

  // Collected geometry: one fan of triangles per polygon, in world space.
  const int n = CShadow();
  if (n <= 0) {
    Show(false);
    return;
  }
  Shared& s = S();
  s.cPosOut = 0;
  s.aryiPosOut.clear();
  std::shared_ptr<engine::Texture> tex;
  for (int i = 0; i < n; ++i) {
    ShadowableObjectInfo& info = s.work;
    info.cPos = 0;
    GetShadowInfo(i, info);
    // The count is cut to what both arrays really hold, so an overstated one cannot read past
    // their ends.
    const int c = std::min<int>(info.cPos, static_cast<int>(std::min(info.aPos.size(), info.aSt.size())));
    if (c <= 0) continue;
    const size_t need = static_cast<size_t>(s.cPosOut + c);
    if (s.aPosOut.size() < need) {
      s.aPosOut.resize(need * 2);
      s.aStOut.resize(need * 2);
    }
    const float tw = info.tex && info.tex->width() > 0 ? static_cast<float>(info.tex->width()) : 1.0f;
    const float th = info.tex && info.tex->height() > 0 ? static_cast<float>(info.tex->height()) : 1.0f;
    for (int k = 0; k < c; ++k) {
      Vec3 p = info.aPos[static_cast<size_t>(k)];
      if (plane) {
        const Vec3 nrm{plane->x, plane->y, plane->z};
        // Moves the point along the normal onto the plane, for a normal of length 1. Here w is the
        // distance along the normal, not the negated offset ProjectPoint uses: normal (0, 1, 0)
        // with w 5 takes a height of 8 to 5.
        p = p + nrm * (plane->w - Vec3::Dot(nrm, p));
      }
      yMax = std::max(yMax, p.y);
      s.aPosOut[static_cast<size_t>(s.cPosOut + k)] = p;
      const Vec2 st = info.aSt[static_cast<size_t>(k)];
      s.aStOut[static_cast<size_t>(s.cPosOut + k)] = {st.x / tw, st.y / th};
    }
    // A polygon of four points starting at 4 becomes (4, 5, 6) and (4, 6, 7). Fewer than three
    // points add no triangle.
    for (int k = 2; k < c; ++k) s.aryiPosOut.insert(s.aryiPosOut.end(), {s.cPosOut, s.cPosOut + k - 1, s.cPosOut + k});
    s.cPosOut += c;
    // The renderer takes a single texture, so the last polygon with points decides it.
    tex = info.tex;
  }
  // Kept apart from m_mesh, which may still point to the source's own mesh after the other route;
  // clearing that would wipe the source.
  if (!m_meshOwn) m_meshOwn = std::make_shared<engine::Mesh>();
  m_mesh = m_meshOwn;
  m_mesh->Clear();
  m_params.mainTexScaleOffset = {1, 1, 0, 0};
  m_params.lightPos = {light.x, std::max(light.y, yMax), light.z, 0};
  m_params.groundPlane = GROUND_PLANE;
  m_params.wallPlane = wall;
  m_params.texSize = tex ? Vec4{static_cast<float>(tex->width()), static_cast<float>(tex->height()), 0, 0}
                         : Vec4{1, 1, 0, 0};
  m_mesh->vertices.assign(s.aPosOut.begin(), s.aPosOut.begin() + s.cPosOut);
  m_mesh->uv.assign(s.aStOut.begin(), s.aStOut.begin() + s.cPosOut);
  const std::vector<int>& indices = IndexArrayFor(s.aryiPosOut);
  // A reused index array may not be a multiple of three long: 12 indices served by an array of 16
  // are cut to 15, the last triangle being empty.
  m_mesh->triangles.assign(indices.begin(), indices.end() - static_cast<std::ptrdiff_t>(indices.size() % 3));
  if (mr) mr->texture = tex;
  Shade(*m_mesh);
  Show(true);
}

// Reads m_params, so both routes must fill it before calling. The source mesh is left as it is and
// the result goes into a mesh of the caster's own.
void ShadowCaster::Shade(const engine::Mesh& source) {
  engine::MeshRenderer* mr = shadowRenderer();
  if (!mr) return;
  if (!m_meshShown) m_meshShown = std::make_shared<engine::Mesh>();
  engine::Mesh& out = *m_meshShown;
  const engine::Mat4 toLocal = transform().worldToLocalMatrix();
  const Vec3 light{m_params.lightPos.x, m_params.lightPos.y, m_params.lightPos.z};
  out.vertices.resize(source.vertices.size());
  out.uv.resize(source.vertices.size());
  for (size_t i = 0; i < source.vertices.size(); ++i) {
    const Vec3 world = m_params.localToWorld.MultiplyPoint(source.vertices[i]);
    // Projection happens in world space, then the point is taken back under this object, whose
    // renderer applies its transform again.
    out.vertices[i] = toLocal.MultiplyPoint(ProjectPoint(light, world, m_params.groundPlane, m_params.wallPlane));
    const Vec2 uv = i < source.uv.size() ? source.uv[i] : Vec2{};
    const Vec4 st = m_params.mainTexScaleOffset;
    out.uv[i] = {uv.x * st.x + st.z, uv.y * st.y + st.w};
  }
  out.colors.clear();
  out.triangles.assign(source.triangles.begin(), source.triangles.end());
  mr->mesh = m_meshShown;
}

void ShadowCaster::OnEnable() {
  if (!m_fListed) {
    S().casters.push_back(this);
    m_fListed = true;
  }
}

// Called on disabling, on destruction and from the destructor, so the shared list keeps no pointer
// to a dead caster. The flag makes repeated calls harmless and prevents double entries.
void ShadowCaster::Unlist() {
  if (!m_fListed) return;
  auto& list = S().casters;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_fListed = false;
}

void ShadowCaster::OnDisable() { Unlist(); }
void ShadowCaster::OnDestroy() { Unlist(); }
ShadowCaster::~ShadowCaster() { Unlist(); }
