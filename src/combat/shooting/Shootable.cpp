/*
 * Turns a press on the world into one shot at the nearest flat shape. Enabled shapes sit in a
 * static registry, and the first PointerTest call of a tick polls the pointer for all of them.
 * ShootAt then carries the ray into each candidate's local space, where a check against the cached
 * bounds comes before the triangle or polygon test. Those bounds gate every hit, so they have to
 * be recomputed whenever the points change.
 */
#include "combat/shooting/Shootable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/ClockState.h"
#include "combat/CombatServices.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "render/RenderServices.h"
#include "world/WaaServices.h"

using engine::Vec2;
using engine::Vec3;

namespace {

const bool s_reset = engine::Resets::Register(&Shootable::ResetStatics);

float Dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Length2(Vec2 v) { return std::sqrt(Dot2(v, v)); }

}  // namespace

engine::Event<const Vec3&>& Shootable::onShootAnything() {
  // Built on the first call, so static initialisers elsewhere can subscribe without depending on
  // initialisation order.
  static engine::Event<const Vec3&> s_onShootAnything;
  return s_onShootAnything;
}

void Shootable::ResetStatics() {
  (void)s_reset;
  // A World clock that restarts at 0 still passes the t > s_tLastUpdate test; a larger time left
  // over would block shots until the clock caught up.
  s_tLastUpdate = -1;
  s_fWasDragging = false;
  s_aryShtable.clear();
  onShootAnything().Clear();
}

Shootable::Shootable() {
  const float e = static_cast<float>(DEFAULT_EXTENTS);
  // With extents of 20 this is a 40 by 40 square around the origin, counter-clockwise. The bounds
  // stay at zero until the first UpdateBounds.
  points = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{-e, -e}, {e, -e}, {e, e}, {-e, e}});
}

// The registry holds raw pointers, so a dying shape must not stay in it; erasing one that
// OnDisable has already removed does nothing.
Shootable::~Shootable() { std::erase(s_aryShtable, this); }

void Shootable::Reflect(engine::Reflector& r) {
  if (!points) points = std::make_shared<std::vector<Vec2>>();
  r.Field("points", *points);
  r.Field("isTriangles", isTriangles);
  r.Field("safeDistance", safeDistance);
  r.Field("disableInCombat", disableInCombat);
  r.Event("onShoot", onShoot);
}

void Shootable::Awake() {
  if (disableInCombat && CombatServices::Instance().FIsCombatStateActive()) gameObject().SetActive(false);
}

void Shootable::OnEnable() {
  // Keeps each shape in the registry at most once.
  if (std::find(s_aryShtable.begin(), s_aryShtable.end(), this) == s_aryShtable.end()) s_aryShtable.push_back(this);
}

void Shootable::OnDisable() { std::erase(s_aryShtable, this); }

void Shootable::Start() { OnFirstActivation(); }

void Shootable::OnFirstActivation() { UpdateBounds(); }

void Shootable::Update() { PointerTest(); }

engine::Bounds Shootable::localBounds() const {
  return engine::Bounds::FromMinMax({m_posMin.x, m_posMin.y, 0}, {m_posMax.x, m_posMax.y, 0});
}

engine::Bounds Shootable::bounds() const {
  const engine::Transform& xfm = transform();
  // All four corners are needed once the object is rotated. A square from (-1,-1) to (1,1) turned
  // 45 degrees about z puts these first two at x = 0, and they alone would give a box without
  // width.
  const Vec3 corners[4] = {xfm.TransformPoint({m_posMin.x, m_posMin.y, 0}), xfm.TransformPoint({m_posMax.x, m_posMax.y, 0}),
                           xfm.TransformPoint({m_posMin.x, m_posMax.y, 0}), xfm.TransformPoint({m_posMax.x, m_posMin.y, 0})};
  Vec3 lo = corners[0], hi = corners[0];
  for (const Vec3& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  return engine::Bounds::FromMinMax(lo, hi);
}

void Shootable::SetPoly(Points poly) {
  // The caller may keep the same array and edit it in place, but the bounds follow only after
  // another UpdateBounds.
  points = std::move(poly);
  isTriangles = false;
  UpdateBounds();
}

void Shootable::SetTriangles(const std::vector<Vec2>& vertices, const std::vector<uint16_t>& indices, Vec3 scale) {
  auto tris = std::make_shared<std::vector<Vec2>>();
  tris->reserve(indices.size());
  for (uint16_t i : indices) {
    // An index past the end becomes the local origin instead of being dropped, so the later points
    // stay grouped in threes.
    Vec2 v = i < vertices.size() ? vertices[i] : Vec2{0, 0};
    tris->push_back({v.x * scale.x, v.y * scale.y});
  }
  points = std::move(tris);
  isTriangles = true;
  UpdateBounds();
}

void Shootable::UpdateBounds() {
  // An empty shape keeps its old bounds; it still can't be hit, as both point tests want at least
  // three points.
  if (!points || points->empty()) return;
  Vec2 lo = points->front(), hi = points->front();
  for (Vec2 p : *points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  m_posMin = lo;
  m_posMax = hi;
}

void Shootable::DeletePoint(int index) {
  // Three points are the least a polygon can have, so a triangle is left as it is.
  if (!points || points->size() < 4 || index < 0 || index >= static_cast<int>(points->size())) return;
  // Edits a copy, since the array may be shared with whoever passed it to SetPoly.
  auto fewer = std::make_shared<std::vector<Vec2>>(*points);
  fewer->erase(fewer->begin() + index);
  points = std::move(fewer);
}

void Shootable::InsertPoint(int index, Vec3 posWorld) {
  auto more = std::make_shared<std::vector<Vec2>>(points ? *points : std::vector<Vec2>{});
  Vec3 local = transform().InverseTransformPoint(posWorld);
  // An index equal to the size appends.
  index = std::clamp(index, 0, static_cast<int>(more->size()));
  more->insert(more->begin() + index, Vec2{local.x, local.y});
  points = std::move(more);
}

void Shootable::PointerTest() {
  const double t = ClockState::T(ClockState::Clock::World);
  // The first caller in a tick does the work and the others return here. While the clock stands
  // still, the pointer isn't polled at all.
  if (!(t > s_tLastUpdate)) return;
  s_tLastUpdate = t;
  WaaServices& waa = WaaServices::Instance();
  const bool fDragging = waa.FIsWorldPointerDragging();
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  // Without a camera the flag stays false, so a press that is still held fires once a camera
  // exists.
  if (camera && fDragging && !s_fWasDragging) {
    s_fWasDragging = true;
    ShootAt(camera->ScreenPointToRay(waa.WorldPointerPosition()));
    return;
  }
  if (!fDragging) s_fWasDragging = false;
}

void Shootable::ShootAt(const engine::Ray& ray) {
  float dBest = std::numeric_limits<float>::max();
  Shootable* best = nullptr;
  Vec3 posBest{0, 0, 0};
  const bool fAnything = !onShootAnything().empty();
  // Runs from the latest enabled shape back, and the comparison below is strict: of two shapes hit
  // at the same distance, the one enabled later wins.
  for (auto it = s_aryShtable.rbegin(); it != s_aryShtable.rend(); ++it) {
    Shootable* s = *it;
    if (!(fAnything || !s->onShoot.empty()) || !s->isActiveAndEnabled()) continue;
    Vec3 p;
    if (!FDetectHit(*s, ray, p)) continue;
    Vec3 d = p - ray.origin;
    // Squared distances order the same way as distances. The point measured is the one after any
    // safeDistance push, not the raw crossing.
    float dSqr = Vec3::Dot(d, d);
    if (dSqr < dBest) {
      dBest = dSqr;
      best = s;
      posBest = p;
    }
  }
  if (!best) return;
  // The winner may be destroyed by its own subscribers: the point and the event run from copies.
  best->onShoot.Invoke(posBest);
  onShootAnything().Invoke(posBest);
}

void Shootable::FakeOnShoot() {
  if (onShoot.empty() && onShootAnything().empty()) return;
  // The centre of the bounds, which in a concave polygon can lie outside the shape.
  Vec2 c = (m_posMin + m_posMax) * 0.5f;
  Vec3 p = transform().TransformPoint({c.x, c.y, 0});
  onShoot.Invoke(p);
  onShootAnything().Invoke(p);
}

bool Shootable::FDetectHit(const Shootable& shootable, const engine::Ray& ray, Vec3& posHit) {
  const engine::Transform& xfm = shootable.transform();
  const engine::Mat4 toLocal = xfm.worldToLocalMatrix();
  Vec3 o = toLocal.MultiplyPoint(ray.origin);
  Vec3 v = toLocal.MultiplyVector(ray.direction);
  posHit = {0, 0, 0};
  // The ray meets z = 0 ahead only if origin and direction have opposite z signs; the test also
  // rejects a parallel ray, which would divide by zero below. With o.z = -10 and v.z = 2, k is -5,
  // and subtracting v * k moves five directions forward.
  if (o.z * v.z >= 0) return false;
  float k = o.z / v.z;
  Vec2 q{o.x - v.x * k, o.y - v.y * k};
  Vec2 qOut;
  if (!shootable.FIsPointInside(q, qOut)) return false;
  posHit = xfm.TransformPoint({qOut.x, qOut.y, 0});
  return true;
}

bool Shootable::FIsPointInside(Vec2 pos, Vec2& posOut) const {
  posOut = pos;
  // A cheap rejection before the exact tests, with the border itself counted as inside.
  if (pos.x < m_posMin.x || pos.y < m_posMin.y || pos.x > m_posMax.x || pos.y > m_posMax.y) return false;
  if (!points) return false;
  if (isTriangles) return FIsPointInTriangles(pos, *points);
  return FIsPointInPoly(pos, *points, safeDistance, posOut);
}

bool Shootable::FIsPointInTriangles(Vec2 pos, const std::vector<Vec2>& points) {
  if (points.size() < 3) return false;
  if (points.size() % 3 != 0)
    engine::Log::Info("Triangle array has " + std::to_string(points.size()) + " points, should be a multiple of 3");
  // Leftover points are ignored: seven points test two triangles.
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    const Vec2 a = points[i], b = points[i + 1], c = points[i + 2];
    bool s1 = GSideOfLine(pos, a, b) < 0;
    bool s2 = GSideOfLine(pos, b, c) < 0;
    bool s3 = GSideOfLine(pos, c, a) < 0;
    // Equal signs on all three sides mean inside, so either winding works.
    if (s1 == s2 && s2 == s3) return true;
  }
  return false;
}

bool Shootable::FIsPointInPoly(Vec2 pos, const std::vector<Vec2>& points, float safeDistance, Vec2& posOut) {
  posOut = pos;
  const size_t n = points.size();
  if (n < 3) return false;
  // Even-odd rule: counts the edges at or left of the point on its height. In the default square,
  // (5, 0) has the left edge at -20 counted and the right one at 20 not; one crossing is odd, so
  // it is inside.
  int cCross = 0;
  for (size_t i = 0, iPrev = n - 1; i < n; iPrev = i++) {
    const Vec2 p = points[iPrev], c = points[i];
    if (p.y == c.y) continue;
    const float yLo = std::min(p.y, c.y), yHi = std::max(p.y, c.y);
    // The upper end is excluded, so a vertex where one edge ends and the next goes on upward
    // counts once, not twice.
    if (pos.y < yLo || pos.y >= yHi) continue;
    const float x = p.x + (c.x - p.x) * (pos.y - p.y) / (c.y - p.y);
    if (x <= pos.x) ++cCross;
  }
  if (cCross % 2 == 0) return false;
  if (safeDistance <= 0) return true;
  // Each push starts from the result of the one before, which settles corners. In the default
  // square with safeDistance 2, (19.5, 19.5) goes to (18, 19.5) at the right edge and to (18, 18)
  // at the top.
  for (size_t i = 0, iPrev = n - 1; i < n; iPrev = i++) {
    const Vec2 p = points[iPrev], c = points[i];
    const float len = Length2(c - p);
    if (len < 1e-4f) continue;
    const Vec2 u = (c - p) * (1.0f / len);
    const float h = Dot2(posOut - p, u);
    // The nearest point of this edge's line lies beyond its ends, so the edge doesn't push.
    if (h < 0 || h > len) continue;
    const Vec2 w = (posOut - p) - u * h;
    const float e = Length2(w);
    if (e >= safeDistance) continue;
    if (e > 1e-6f) {
      posOut = p + u * h + w * (safeDistance / e);
    } else {
      // On the edge itself: push along the edge's inward normal (the side the polygon's area lies on).
      float area2 = 0;
      // Twice the signed area: positive for counter-clockwise points, whose inside lies left of
      // each edge. On the default square's right edge u is (0, 1), and the normal becomes (-1, 0).
      for (size_t j = 0, jPrev = n - 1; j < n; jPrev = j++) area2 += GCross2(points[jPrev], points[j]);
      const Vec2 normal = area2 >= 0 ? Vec2{-u.y, u.x} : Vec2{u.y, -u.x};
      posOut = p + u * h + normal * safeDistance;
    }
  }
  return true;
}

// Positive when ref lies left of the line from p0 to p1, negative on the right, zero on it: for
// (0,0) to (1,0), ref (0,1) gives 1.
float Shootable::GSideOfLine(Vec2 ref, Vec2 p0, Vec2 p1) {
  return (ref.y - p0.y) * (p1.x - p0.x) - (ref.x - p0.x) * (p1.y - p0.y);
}

float Shootable::GCross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
