#include "world/paths/PathMesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/ClockState.h"
#include "data/constants/WorldConstants.h"
#include "engine/core/Reflect.h"
#include "world/paths/PathQueries.h"

using engine::Vec2;
using engine::Vec3;

namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Dist2(Vec2 a, Vec2 b) { return Dot(a - b, a - b); }

double WorldTime() { return ClockState::T(ClockState::Clock::World); }

// Sorted, distinct coordinates; values closer than the tolerance collapse onto the first, so that
// boxes whose sides nearly coincide share one grid line.
std::vector<float> GridLines(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  std::vector<float> lines;
  for (float v : values)
    if (lines.empty() || v - lines.back() > 0.0001f) lines.push_back(v);
  return lines;
}

}  // namespace

bool PathMesh::Mm::FTouches(const Mm& o) const {
  return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y;
}

bool PathMesh::Mm::FContains(const Mm& o) const {
  return o.min.x >= min.x && o.max.x <= max.x && o.min.y >= min.y && o.max.y <= max.y;
}

bool PathMesh::Region::FContains(Vec2 pos) const {
  float s;
  return FContains(pos, s);
}

bool PathMesh::Region::FContains(Vec2 pos, float& sNearestLeft) const {
  sNearestLeft = FLT_BIG;
  if (pos.x < mm.min.x || pos.y < mm.min.y || pos.x > mm.max.x || pos.y > mm.max.y) return false;
  int count = 0;
  Vec2 prev = points.empty() ? Vec2{} : points.back();
  for (const Vec2& cur : points) {
    if (std::min(prev.y, cur.y) <= pos.y && pos.y < std::max(prev.y, cur.y)) {
      float xc = prev.x + (cur.x - prev.x) * (pos.y - prev.y) / (cur.y - prev.y);
      if (pos.x >= xc) {
        ++count;
        sNearestLeft = std::min(sNearestLeft, pos.x - xc);
      }
    }
    prev = cur;
  }
  return count % 2 == 1;
}

Vec2 PathMesh::Region::PosNearestWalkable(Vec2 pos) const {
  bool moved;
  return PosNearestWalkable(pos, moved);
}

Vec2 PathMesh::Region::PosNearestWalkable(Vec2 pos, bool& fMoved) const {
  fMoved = false;
  if (points.empty()) return pos;
  if (FContains(pos) == isCcw) return pos;
  Vec2 best = pos;
  float sBest = FLT_BIG;
  Vec2 prev = points.back();
  for (const Vec2& cur : points) {
    Vec2 e = cur - prev;
    float len2 = Dot(e, e);
    Vec2 near = prev;
    if (len2 > 0.000001f) near = prev + e * std::clamp(Dot(pos - prev, e) / len2, 0.0f, 1.0f);
    float s = Dist2(near, pos);
    if (s < sBest) {
      sBest = s;
      best = near;
    }
    prev = cur;
  }
  fMoved = true;
  return best;
}

float PathMesh::Region::SGetHitSegment(Vec2 pos, Vec2 dPos, Vec2& pos0, Vec2& pos1, bool& fPos0Reflex,
                                       bool& fPos1Reflex) const {
  pos0 = pos1 = pos + dPos;
  fPos0Reflex = fPos1Reflex = false;
  if (points.empty()) return FLT_BIG;
  size_t n = points.size();
  float uBest = 2;
  size_t iBest = n;
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = points[(i + n - 1) % n], cur = points[i];
    if (GCross(cur - prev, dPos) >= 0) continue;
    float u, v;
    if (!FIntersectSegments(pos, pos + dPos, prev, cur, u, v)) continue;
    if (u < uBest) {
      uBest = u;
      iBest = i;
    }
  }
  if (iBest == n) return FLT_BIG;
  size_t i0 = (iBest + n - 1) % n, i1 = iBest;
  pos0 = points[i0];
  pos1 = points[i1];
  fPos0Reflex = Dot(dPos, points[(i0 + n - 1) % n] - pos0) < 0;
  fPos1Reflex = Dot(dPos, points[(i1 + 1) % n] - pos1) < 0;
  return dPos.Length() * uBest;
}

void PathMesh::Region::Rectangularize() {
  if (points.empty()) return;
  Vec2 ref = points.back();
  for (Vec2& p : points) {
    if (std::abs(p.x - ref.x) < 0.01f) p.x = ref.x;
    if (std::abs(p.y - ref.y) < 0.01f) p.y = ref.y;
    ref = p;
  }
}

void PathMesh::Region::UpdateMinMax() {
  if (points.empty()) return;
  mm.min = mm.max = points[0];
  float area = 0;
  Vec2 prev = points.back();
  for (const Vec2& p : points) {
    mm.min = {std::min(mm.min.x, p.x), std::min(mm.min.y, p.y)};
    mm.max = {std::max(mm.max.x, p.x), std::max(mm.max.y, p.y)};
    area += prev.x * p.y - prev.y * p.x;
    prev = p;
  }
  isCcw = area > 0;
}

bool PathMesh::FIntersectLines(Vec2 pos0, Vec2 pos1, Vec2 pos2, Vec2 pos3, float& uHit, float& vHit) {
  Vec2 a = pos1 - pos0, b = pos3 - pos2, c = pos0 - pos2;
  float d = a.x * b.y - a.y * b.x;
  if (std::abs(d) < SEGMENT_INTERSECT_TOLERANCE) {
    uHit = vHit = 0;
    return false;
  }
  uHit = (c.y * b.x - c.x * b.y) / d;
  vHit = (a.x * c.y - a.y * c.x) / d;
  return true;
}

bool PathMesh::FIntersectSegments(Vec2 pos0, Vec2 pos1, Vec2 pos2, Vec2 pos3, float& uHit, float& vHit) {
  if (!FIntersectLines(pos0, pos1, pos2, pos3, uHit, vHit)) return false;
  constexpr float lo = -SEGMENT_INTERSECT_TOLERANCE, hi = 1 + SEGMENT_INTERSECT_TOLERANCE;
  return uHit >= lo && uHit <= hi && vHit >= lo && vHit <= hi;
}

// The ground is cut into the cells of the grid spanned by every box side; a cell is walkable when
// it lies in the world box and outside every obstacle. The boundary is every cell side between a
// walkable and a blocked cell, directed with the walkable cell on its left, linked into loops and
// merged along straight runs. This gives the exact union of the boxes in any order, and no corner
// where two boxes meet along a straight wall.
std::vector<PathMesh::Region> PathMesh::RegionsFromBoxes(const Mm& mmWorld, std::vector<Obstacle>& obs,
                                                         std::vector<ChainSeg>* segsOut) {
  // Boxes that lie inside another are dropped.
  for (size_t i = obs.size(); i-- > 0;) {
    for (size_t j = obs.size(); j-- > 0;) {
      if (j != i && obs[j].mm.FContains(obs[i].mm)) {
        obs[i] = obs.back();
        obs.pop_back();
        break;
      }
    }
  }
  std::vector<Region> regions;
  if (segsOut) segsOut->clear();
  if (!(mmWorld.max.x > mmWorld.min.x && mmWorld.max.y > mmWorld.min.y)) return regions;

  std::vector<float> xsIn{mmWorld.min.x, mmWorld.max.x}, zsIn{mmWorld.min.y, mmWorld.max.y};
  for (const Obstacle& o : obs) {
    if (!o.mm.FTouches(mmWorld)) continue;
    xsIn.push_back(std::clamp(o.mm.min.x, mmWorld.min.x, mmWorld.max.x));
    xsIn.push_back(std::clamp(o.mm.max.x, mmWorld.min.x, mmWorld.max.x));
    zsIn.push_back(std::clamp(o.mm.min.y, mmWorld.min.y, mmWorld.max.y));
    zsIn.push_back(std::clamp(o.mm.max.y, mmWorld.min.y, mmWorld.max.y));
  }
  std::vector<float> xs = GridLines(std::move(xsIn)), zs = GridLines(std::move(zsIn));
  int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;
  if (nx <= 0 || nz <= 0) return regions;

  // Index of the grid line a coordinate collapsed onto: the last line at or below it.
  auto line = [](const std::vector<float>& v, float c) {
    auto it = std::upper_bound(v.begin(), v.end(), c);
    return std::max(static_cast<int>(it - v.begin()) - 1, 0);
  };
  std::vector<uint8_t> blocked(static_cast<size_t>(nx * nz), 0);
  for (const Obstacle& o : obs) {
    if (!o.mm.FTouches(mmWorld)) continue;
    int x0 = line(xs, std::clamp(o.mm.min.x, mmWorld.min.x, mmWorld.max.x));
    int x1 = line(xs, std::clamp(o.mm.max.x, mmWorld.min.x, mmWorld.max.x));
    int z0 = line(zs, std::clamp(o.mm.min.y, mmWorld.min.y, mmWorld.max.y));
    int z1 = line(zs, std::clamp(o.mm.max.y, mmWorld.min.y, mmWorld.max.y));
    for (int j = z0; j < z1; ++j)
      for (int i = x0; i < x1; ++i) blocked[static_cast<size_t>(j * nx + i)] = 1;
  }
  auto walkable = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < nx && j < nz && !blocked[static_cast<size_t>(j * nx + i)];
  };

  // Unit boundary edges between grid vertices, keyed by their start vertex.
  struct Edge {
    int x0, z0, x1, z1;
    bool used = false;
  };
  std::vector<Edge> edges;
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      if (!walkable(i, j)) continue;
      if (!walkable(i, j - 1)) edges.push_back({i, j, i + 1, j});
      if (!walkable(i + 1, j)) edges.push_back({i + 1, j, i + 1, j + 1});
      if (!walkable(i, j + 1)) edges.push_back({i + 1, j + 1, i, j + 1});
      if (!walkable(i - 1, j)) edges.push_back({i, j + 1, i, j});
    }
  }
  std::multimap<long long, size_t> from;
  auto key = [](int x, int z) { return static_cast<long long>(x) * 1000003LL + z; };
  for (size_t e = 0; e < edges.size(); ++e) from.emplace(key(edges[e].x0, edges[e].z0), e);
  auto pt = [&](int x, int z) { return Vec2{xs[static_cast<size_t>(x)], zs[static_cast<size_t>(z)]}; };
  if (segsOut)
    for (const Edge& e : edges) segsOut->push_back({pt(e.x0, e.z0), pt(e.x1, e.z1)});

  for (size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    // The loop as grid vertices, one per unit edge.
    std::vector<std::pair<int, int>> loop;
    size_t e = start;
    while (!edges[e].used) {
      edges[e].used = true;
      loop.push_back({edges[e].x0, edges[e].z0});
      int dx = edges[e].x1 - edges[e].x0, dz = edges[e].z1 - edges[e].z0;
      // Where two loops pinch at a vertex, take the left turn so that the walkable cell on the
      // left stays on the left.
      size_t next = edges.size();
      int bestTurn = -2;
      auto range = from.equal_range(key(edges[e].x1, edges[e].z1));
      for (auto it = range.first; it != range.second; ++it) {
        const Edge& c = edges[it->second];
        if (c.used && it->second != start) continue;
        int cx = c.x1 - c.x0, cz = c.z1 - c.z0;
        int cross = dx * cz - dz * cx;  // 1 left, 0 straight, -1 right
        int turn = cross;
        if (cross == 0 && dx * cx + dz * cz < 0) turn = -2;  // never back along the same line
        if (turn > bestTurn) {
          bestTurn = turn;
          next = it->second;
        }
      }
      if (next == edges.size()) break;
      e = next;
    }
    // Merge straight runs: keep only the vertices where the direction changes.
    Region reg = Region::New();
    size_t n = loop.size();
    for (size_t k = 0; k < n; ++k) {
      auto p = loop[(k + n - 1) % n], c = loop[k], q = loop[(k + 1) % n];
      int ax = c.first - p.first, az = c.second - p.second, bx = q.first - c.first, bz = q.second - c.second;
      if (ax * bz - az * bx == 0 && ax * bx + az * bz > 0) continue;
      reg.points.push_back(pt(c.first, c.second));
    }
    if (reg.points.size() < 4) continue;
    reg.Rectangularize();
    reg.UpdateMinMax();
    regions.push_back(std::move(reg));
  }
  return regions;
}

void PathMesh::Reflect(engine::Reflector& r) {
  r.Field("minAutoRebuildInterval", minAutoRebuildInterval);
  r.Field("obstacleInflateDistance", obstacleInflateDistance);
  r.Field("DEBUG_AUTO_POPULATE", DEBUG_AUTO_POPULATE);
  r.Field("DEBUG_CHAIN_SEGMENT_Y", DEBUG_CHAIN_SEGMENT_Y);
  r.Field("DEBUG_CHAIN_Y", DEBUG_CHAIN_Y);
}

void PathMesh::Awake() { s_pm = this; }

void PathMesh::OnDestroy() {
  if (s_pm == this) s_pm = nullptr;
}

void PathMesh::Refresh(float width) {
  m_w = std::max(width, 1.0f);
  m_fDirty = true;
}

void PathMesh::Rebuild(float w) {
  if (s_pm) s_pm->Refresh(w);
}

void PathMesh::OnObstacleMovedInternal() {
  m_tObstacleMoved = WorldTime();
  m_fMovePending = true;
}

void PathMesh::OnObstacleMoved() {
  if (s_pm) s_pm->OnObstacleMovedInternal();
}

void PathMesh::Update() {
  if (DEBUG_AUTO_POPULATE) {
    DEBUG_AUTO_POPULATE = false;
    if (std::optional<Vec2> edges = PathQueries::Instance().AreaEdges()) Refresh(edges->y);
  }
  // A move reported within the interval after a rebuild is honoured once the interval is over,
  // so that the last move of a burst is never lost.
  bool fMoveDue = m_tObstacleMoved >= m_tRebuilt + minAutoRebuildInterval ||
                  (m_fMovePending && WorldTime() >= m_tRebuilt + minAutoRebuildInterval);
  if (m_fDirty || fMoveDue) RebuildNow();
}

void PathMesh::RebuildNow() {
  m_fDirty = false;
  m_fMovePending = false;
  m_tRebuilt = WorldTime();
  m_aryObs.clear();
  m_aryReg.clear();
  float m = obstacleInflateDistance;
  Mm mmWorld{{m, m}, {m_w - m, WorldConstants::HORIZON_Z - m}};
  PathQueries& queries = PathQueries::Instance();
  if (std::optional<Vec2> size = queries.PlayerSize()) {
    Vec2 half = *size * 0.5f;
    mmWorld.min = mmWorld.min + half;
    mmWorld.max = mmWorld.max - half;
  }
  for (const PathQueries::Box& b : queries.ObstacleBoxes()) {
    if (b.extents.x * 2 < 0.0001f || b.extents.z * 2 < 0.0001f) continue;
    m_aryObs.push_back({{{b.center.x - b.extents.x - m, b.center.z - b.extents.z - m},
                         {b.center.x + b.extents.x + m, b.center.z + b.extents.z + m}}});
  }
  m_aryReg = RegionsFromBoxes(mmWorld, m_aryObs, &m_aryCsLast);
}

int PathMesh::RegionForPointInternal(Vec2 pos) const {
  int best = -1;
  float sBest = FLT_BIG;
  for (size_t i = 0; i < m_aryReg.size(); ++i) {
    float s;
    if (m_aryReg[i].isCcw && m_aryReg[i].FContains(pos, s) && (best < 0 || s < sBest)) {
      best = static_cast<int>(i);
      sBest = s;
    }
  }
  if (best >= 0) return best;
  for (size_t i = 0; i < m_aryReg.size(); ++i) {
    if (!m_aryReg[i].isCcw) continue;
    float s = Dist2(m_aryReg[i].PosNearestWalkable(pos), pos);
    if (best < 0 || s < sBest) {
      best = static_cast<int>(i);
      sBest = s;
    }
  }
  return best;
}

int PathMesh::RegionForPoint(Vec2 pos) { return s_pm ? s_pm->RegionForPointInternal(pos) : -1; }

int PathMesh::RegionForPoint(Vec3 pos) { return s_pm ? s_pm->RegionForPointInternal(PosXz(pos)) : 0; }

Vec2 PathMesh::PosNearestInternal(int nRegion, Vec2 pos) const {
  if (nRegion < 0 || nRegion >= static_cast<int>(m_aryReg.size())) return pos;
  bool moved;
  Vec2 p = m_aryReg[static_cast<size_t>(nRegion)].PosNearestWalkable(pos, moved);
  if (moved) return p;
  for (const Region& reg : m_aryReg) {
    if (reg.isCcw) continue;
    p = reg.PosNearestWalkable(pos, moved);
    if (moved) return p;
  }
  return pos;
}

Vec2 PathMesh::PosNearest(int nRegion, Vec2 pos) { return s_pm ? s_pm->PosNearestInternal(nRegion, pos) : pos; }

Vec3 PathMesh::PosNearest(int nRegion, Vec3 pos) {
  if (!s_pm || nRegion < 0 || nRegion >= static_cast<int>(s_pm->m_aryReg.size())) return pos;
  return PosXzAndY(s_pm->PosNearestInternal(nRegion, PosXz(pos)), pos.y);
}

bool PathMesh::FGetFirstHit(Vec2 pos, Vec2 dPos, int nRegion, float& sBest, Vec2& pos0Best, Vec2& pos1Best,
                            bool& fPos0ReflexBest, bool& fPos1ReflexBest) {
  sBest = FLT_BIG;
  pos0Best = pos1Best = Vec2{};
  fPos0ReflexBest = fPos1ReflexBest = false;
  if (!s_pm) return false;
  const std::vector<Region>& regs = s_pm->m_aryReg;
  for (size_t i = 0; i < regs.size(); ++i) {
    if (regs[i].isCcw && static_cast<int>(i) != nRegion) continue;
    Vec2 p0, p1;
    bool r0, r1;
    float s = regs[i].SGetHitSegment(pos, dPos, p0, p1, r0, r1);
    if (s < sBest) {
      sBest = s;
      pos0Best = p0;
      pos1Best = p1;
      fPos0ReflexBest = r0;
      fPos1ReflexBest = r1;
    }
  }
  return sBest < FLT_BIG;
}

Vec3 PathMesh::PosLimit(int nRegion, Vec3 pos, Vec3 dPos) {
  Vec2 p = PosLimit(nRegion, true, PosXz(pos), PosXz(dPos));
  return {p.x, pos.y, p.y};
}

Vec2 PathMesh::PosLimit(int nRegion, bool fRelimit, Vec2 pos, Vec2 dPos) {
  float len2 = Dot(dPos, dPos);
  if (len2 < 0.000001f) return pos + dPos;
  if (!s_pm) return pos;
  if (nRegion < 0) nRegion = s_pm->RegionForPointInternal(pos);
  if (nRegion < 0 || nRegion >= static_cast<int>(s_pm->m_aryReg.size())) return pos;
  float sBest;
  Vec2 pos0, pos1;
  bool fPos0Reflex, fPos1Reflex;
  if (!FGetFirstHit(pos, dPos, nRegion, sBest, pos0, pos1, fPos0Reflex, fPos1Reflex)) return pos + dPos;
  float len = std::sqrt(len2);

  // Corner slide: a sideways move into a wall along z heads for the wall's near free end.
  if (std::abs(dPos.y) < 0.0001f && std::abs(pos0.x - pos1.x) < 0.0001f) {
    float dir = pos0.y < pos1.y ? -1.0f : 1.0f;  // away from pos1 for end0
    float end0 = pos0.y + dir * (fPos0Reflex ? 1000.0f : 0.25f);
    float end1 = pos1.y - dir * (fPos1Reflex ? 1000.0f : 0.25f);
    float f0 = std::abs(end0 - pos.y), f1 = std::abs(end1 - pos.y);
    if (std::min(f0, f1) <= WorldConstants::SLIDE_AROUND_COLLIDER_WIDTH) {
      Vec2 target = f0 < f1 ? Vec2{pos0.x, end0} : Vec2{pos1.x, end1};
      Vec2 delta = target - pos;
      float m2 = Dot(delta, delta);
      if (m2 > 0.0001f) {
        float m = std::sqrt(m2);
        Vec2 step = delta * (len / m);
        if (len < m) return pos + step;
        return fRelimit ? PosLimit(nRegion, false, pos, step) : target;
      }
    }
  }

  // Wall slide: up to the wall, then what is left of the move along it.
  Vec2 reach = dPos * (sBest / len);
  Vec2 wall = pos1 - pos0;
  float wallLen = wall.Length();
  Vec2 v = wallLen > 0.00001f ? wall * (1 / wallLen) : Vec2{};
  float r = Dot(dPos - reach, v);
  Vec2 p = pos + reach;
  if (r < 0 && fPos0Reflex && -r > (pos0 - p).Length()) return pos0;
  if (r >= 0 && fPos1Reflex && r > (pos1 - p).Length()) return pos1;
  return p + v * r;
}
