#include "world/paths/PathMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

namespace {

// Cell coverage along one axis of the grid, with the cells no box covers reported by range.
class CoverTree {
 public:
  explicit CoverTree(int cells) : m_n(std::max(cells, 1)), m_cnt(static_cast<size_t>(4 * m_n), 0),
                                  m_full(static_cast<size_t>(4 * m_n), 0), m_empty(static_cast<size_t>(4 * m_n), 1) {}
  void Add(int l, int r, int delta) { Add(1, 0, m_n, l, r, delta); }
  // Appends the uncovered runs of [l, r) as (start, end) pairs, in order.
  void Uncovered(int l, int r, std::vector<std::pair<int, int>>& out) const { Uncovered(1, 0, m_n, l, r, out); }

 private:
  void Pull(size_t node, int nl, int nr) {
    bool leaf = nr - nl == 1;
    m_full[node] = m_cnt[node] > 0 || (!leaf && m_full[2 * node] && m_full[2 * node + 1]);
    m_empty[node] = m_cnt[node] == 0 && (leaf || (m_empty[2 * node] && m_empty[2 * node + 1]));
  }
  void Add(size_t node, int nl, int nr, int l, int r, int delta) {
    if (r <= nl || nr <= l) return;
    if (l <= nl && nr <= r) {
      m_cnt[node] += delta;
    } else {
      int mid = (nl + nr) / 2;
      Add(2 * node, nl, mid, l, r, delta);
      Add(2 * node + 1, mid, nr, l, r, delta);
    }
    Pull(node, nl, nr);
  }
  void Uncovered(size_t node, int nl, int nr, int l, int r, std::vector<std::pair<int, int>>& out) const {
    if (r <= nl || nr <= l || m_full[node]) return;
    if (m_empty[node] && l <= nl && nr <= r) {
      if (!out.empty() && out.back().second == nl)
        out.back().second = nr;
      else
        out.push_back({nl, nr});
      return;
    }
    if (m_empty[node]) {
      int a = std::max(l, nl), b = std::min(r, nr);
      if (!out.empty() && out.back().second == a)
        out.back().second = b;
      else
        out.push_back({a, b});
      return;
    }
    int mid = (nl + nr) / 2;
    Uncovered(2 * node, nl, mid, l, r, out);
    Uncovered(2 * node + 1, mid, nr, l, r, out);
  }
  int m_n;
  std::vector<int> m_cnt;
  std::vector<uint8_t> m_full;
  std::vector<uint8_t> m_empty;
};

// A box of grid cells [u0, u1) x [v0, v1).
struct CellBox {
  int u0, v0, u1, v1;
};

// Sorts runs and joins those that overlap or touch.
void JoinRuns(std::vector<std::pair<int, int>>& runs) {
  std::sort(runs.begin(), runs.end());
  size_t k = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (k > 0 && runs[i].first <= runs[k - 1].second)
      runs[k - 1].second = std::max(runs[k - 1].second, runs[i].second);
    else
      runs[k++] = runs[i];
  }
  runs.resize(k);
}

// Sweeps the lines v = 0..nv across boxes of cells (u from -1 to nu, v from -1 to nv): at each
// line, the runs of u whose cells are covered below it and uncovered above (fUp false: the
// cells above become free) or uncovered below and covered above (fUp true). Each run is whole.
template <typename Emit>
void SweepCoverChanges(const std::vector<CellBox>& boxes, int nu, int nv, Emit emit) {
  const int lines = nv + 3;  // v from -1 to nv + 1
  std::vector<std::vector<std::pair<int, int>>> starts(static_cast<size_t>(lines)), ends(static_cast<size_t>(lines));
  for (const CellBox& b : boxes) {
    starts[static_cast<size_t>(b.v0 + 1)].push_back({b.u0 + 1, b.u1 + 1});
    ends[static_cast<size_t>(b.v1 + 1)].push_back({b.u0 + 1, b.u1 + 1});
  }
  CoverTree tree(nu + 2);
  std::vector<std::pair<int, int>> freed, filled;
  for (int line = 0; line < lines; ++line) {
    const auto& st = starts[static_cast<size_t>(line)];
    const auto& en = ends[static_cast<size_t>(line)];
    bool report = line >= 1 && line <= nv + 1;
    filled.clear();
    freed.clear();
    if (report)
      for (const auto& [a, b] : st) tree.Uncovered(a, b, filled);
    for (const auto& [a, b] : en) tree.Add(a, b, -1);
    for (const auto& [a, b] : st) tree.Add(a, b, 1);
    if (!report) continue;
    for (const auto& [a, b] : en) tree.Uncovered(a, b, freed);
    JoinRuns(filled);
    JoinRuns(freed);
    for (const auto& [a, b] : freed) emit(line - 1, a - 1, b - 1, false);
    for (const auto& [a, b] : filled) emit(line - 1, a - 1, b - 1, true);
  }
}

// Boxes that lie inside another are dropped, as a pass from the last box to the first that moves
// the last box into each dropped one's place: a box goes when some box strictly larger holds it,
// and of identical boxes only the first stays. Candidates come from a sweep along x.
void DropContainedBoxes(std::vector<PathMesh::Obstacle>& obs) {
  const size_t n = obs.size();
  if (n < 2) return;
  std::vector<size_t> order(n);
  // By left side, then the larger first on each other side, then by place in the list: every box
  // that holds a box comes before it, and of identical boxes the first comes first. A box with an
  // undefined side holds nothing and is held by nothing.
  size_t m = 0;
  for (size_t i = 0; i < n; ++i) {
    const PathMesh::Mm& b = obs[i].mm;
    if (!std::isnan(b.min.x) && !std::isnan(b.min.y) && !std::isnan(b.max.x) && !std::isnan(b.max.y)) order[m++] = i;
  }
  order.resize(m);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const PathMesh::Mm &ma = obs[a].mm, &mb = obs[b].mm;
    if (ma.min.x != mb.min.x) return ma.min.x < mb.min.x;
    if (ma.max.x != mb.max.x) return ma.max.x > mb.max.x;
    if (ma.min.y != mb.min.y) return ma.min.y < mb.min.y;
    if (ma.max.y != mb.max.y) return ma.max.y > mb.max.y;
    return a < b;
  });
  std::vector<uint8_t> drop(n, 0);
  std::vector<size_t> open;  // boxes whose right side may still reach the boxes to come
  for (size_t i : order) {
    const PathMesh::Mm& m = obs[i].mm;
    size_t k = 0;
    for (size_t j : open) {
      const PathMesh::Mm& o = obs[j].mm;
      if (!(o.max.x >= m.min.x)) continue;  // ends before this box and every later one begins
      open[k++] = j;
      if (drop[i] || !o.FContains(m)) continue;
      bool same = o.min.x == m.min.x && o.min.y == m.min.y && o.max.x == m.max.x && o.max.y == m.max.y;
      if (!same || j < i) drop[i] = 1;
    }
    open.resize(k);
    open.push_back(i);
  }
  for (size_t i = n; i-- > 0;) {
    if (!drop[i]) continue;
    obs[i] = obs.back();
    obs.pop_back();
  }
}

}  // namespace

// The ground is cut into the cells of the grid spanned by every box side; a cell is walkable when
// it lies in the world box and outside every obstacle. The boundary is every cell side between a
// walkable and a blocked cell, directed with the walkable cell on its left, linked into loops whose
// corners are kept. Two sweeps over the grid lines, one along each axis, find the straight runs of
// boundary where the coverage changes across a line, so that the work grows with the boxes and the
// outline rather than with the cells. This gives the exact union of the boxes in any order, and no
// corner where two boxes meet along a straight wall. Loops come in the order of their lowest cell
// (row, then column), each starting at its first corner from that cell's lowest side; segsOut gets
// the straight runs.
std::vector<PathMesh::Region> PathMesh::RegionsFromBoxes(const Mm& mmWorld, std::vector<Obstacle>& obs,
                                                         std::vector<ChainSeg>* segsOut) {
  DropContainedBoxes(obs);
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
  // The blocked cells as boxes of cells, with a frame one cell wide around the world.
  std::vector<CellBox> byRow{{-1, -1, nx + 1, 0}, {-1, nz, nx + 1, nz + 1}, {-1, -1, 0, nz + 1}, {nx, -1, nx + 1, nz + 1}};
  for (const Obstacle& o : obs) {
    if (!o.mm.FTouches(mmWorld)) continue;
    int x0 = line(xs, std::clamp(o.mm.min.x, mmWorld.min.x, mmWorld.max.x));
    int x1 = line(xs, std::clamp(o.mm.max.x, mmWorld.min.x, mmWorld.max.x));
    int z0 = line(zs, std::clamp(o.mm.min.y, mmWorld.min.y, mmWorld.max.y));
    int z1 = line(zs, std::clamp(o.mm.max.y, mmWorld.min.y, mmWorld.max.y));
    if (x0 < x1 && z0 < z1) byRow.push_back({x0, z0, x1, z1});
  }
  std::vector<CellBox> byColumn;
  byColumn.reserve(byRow.size());
  for (const CellBox& b : byRow) byColumn.push_back({b.v0, b.u0, b.v1, b.u1});

  // Straight boundary runs between grid vertices. key orders a run's lowest unit side as the
  // cell scan does (row, column, then bottom, right, top, left); fFirst: that side is the run's
  // first, so the loop's first corner is the run's start (otherwise its end).
  struct Run {
    int x0, z0, x1, z1;
    long long key;
    bool fFirst;
  };
  std::vector<Run> runs;
  const long long rowStride = 4LL * (nx + 2);
  auto cellKey = [&](int i, int j, int side) { return j * rowStride + i * 4LL + side; };
  SweepCoverChanges(byRow, nx, nz, [&](int z, int a, int b, bool fUp) {
    if (!fUp)  // bottoms of walkable cells, rightwards
      runs.push_back({a, z, b, z, cellKey(a, z, 0), true});
    else  // tops of walkable cells, leftwards
      runs.push_back({b, z, a, z, cellKey(a, z - 1, 2), b - a == 1});
  });
  SweepCoverChanges(byColumn, nz, nx, [&](int x, int a, int b, bool fUp) {
    if (!fUp)  // left sides of walkable cells, downwards
      runs.push_back({x, b, x, a, cellKey(x, a, 3), b - a == 1});
    else  // right sides of walkable cells, upwards
      runs.push_back({x, a, x, b, cellKey(x - 1, a, 1), true});
  });

  auto pt = [&](int x, int z) { return Vec2{xs[static_cast<size_t>(x)], zs[static_cast<size_t>(z)]}; };
  if (segsOut)
    for (const Run& r : runs) segsOut->push_back({pt(r.x0, r.z0), pt(r.x1, r.z1)});

  // Runs by start vertex; a vertex starts one run, or two where two loops pinch.
  auto vertexKey = [&](int x, int z) { return static_cast<long long>(x) * (nz + 1) + z; };
  std::vector<std::pair<long long, size_t>> from;
  from.reserve(runs.size());
  for (size_t r = 0; r < runs.size(); ++r) from.push_back({vertexKey(runs[r].x0, runs[r].z0), r});
  std::sort(from.begin(), from.end());
  auto next = [&](size_t r) {
    const Run& e = runs[r];
    int dx = e.x1 - e.x0, dz = e.z1 - e.z0;
    auto it = std::lower_bound(from.begin(), from.end(), std::pair{vertexKey(e.x1, e.z1), size_t{0}});
    size_t best = runs.size();
    for (; it != from.end() && it->first == vertexKey(e.x1, e.z1); ++it) {
      const Run& c = runs[it->second];
      long long cross = static_cast<long long>(dx) * (c.z1 - c.z0) - static_cast<long long>(dz) * (c.x1 - c.x0);
      // Where two loops pinch, the left turn keeps the walkable cell on the left.
      if (best == runs.size() || cross > 0) best = it->second;
    }
    return best;
  };

  struct Loop {
    long long key;
    std::vector<size_t> runs;
  };
  std::vector<Loop> loops;
  std::vector<uint8_t> used(runs.size(), 0);
  for (size_t start = 0; start < runs.size(); ++start) {
    if (used[start]) continue;
    Loop loop{runs[start].key, {}};
    size_t lowest = 0;
    for (size_t r = start; r < runs.size() && !used[r]; r = next(r)) {
      used[r] = 1;
      if (runs[r].key < loop.key || loop.runs.empty()) {
        loop.key = runs[r].key;
        lowest = loop.runs.size();
      }
      loop.runs.push_back(r);
    }
    if (!runs[loop.runs[lowest]].fFirst) lowest = (lowest + 1) % loop.runs.size();
    std::rotate(loop.runs.begin(), loop.runs.begin() + static_cast<std::ptrdiff_t>(lowest), loop.runs.end());
    loops.push_back(std::move(loop));
  }
  std::sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) { return a.key < b.key; });

  for (const Loop& loop : loops) {
    if (loop.runs.size() < 4) continue;
    Region reg = Region::New();
    reg.points.reserve(loop.runs.size());
    for (size_t r : loop.runs) reg.points.push_back(pt(runs[r].x0, runs[r].z0));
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
  // Colliders that came or went since the last rebuild count as a move: a rebuild made while
  // the last area's colliders were still alive, or before this area's clutter was made, would
  // otherwise keep the ground as it was then.
  if (PathQueries::Instance().ObstacleChanges() != m_cObstacleChangesBuilt) OnObstacleMovedInternal();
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
  m_cObstacleChangesBuilt = PathQueries::Instance().ObstacleChanges();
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
