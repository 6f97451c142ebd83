// Path queries: the area path finder in an area of 50 obstacle colliders with its walkable mesh,
// ray-testing through the engine's physics, beside a plain eager search of the same queries
// (every standoff corner joined to every other by a ray test, then Dijkstra); and the travel-map
// path finder on the demo map, beside the same eager search over the map's rectangle corners.
// The ratio eager / lazy is the gain of the lazy search. And the walkable mesh rebuild beside the
// earlier whole-grid rebuild of the same boxes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <random>

#include "BenchRatio.h"
#include "data/records/MMap.h"
#include "engine/core/GameObject.h"
#include "data/constants/WorldConstants.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "world/paths/PathFindMap.h"
#include "world/paths/PathMesh.h"
#include "world/paths/PathQueries.h"
#include "world/paths/Pathing.h"

using engine::Vec2;
using engine::Vec3;

namespace {

struct AreaFixture {
  PathQueriesBoxes queries;
  std::vector<std::pair<Vec2, Vec2>> trips;

  // The boxes as engine colliders of the collider layer, read through the game's queries.
  void MakeColliders() const {
    for (const PathQueries::Box& b : queries.boxes) {
      engine::GameObject* go = engine::GameObject::Create("obstacle");
      go->SetLayer(WorldConstants::COLLIDER_LAYER);
      go->transform().SetLocalPosition(b.center);
      go->AddComponent<engine::BoxCollider>()->size = b.extents * 2;
    }
  }

  AreaFixture() {
    std::mt19937 rng(50);
    while (queries.boxes.size() < 50) {
      float x = 40 + static_cast<float>(rng() % 1950), z = 20 + static_cast<float>(rng() % 320);
      float w = 8 + static_cast<float>(rng() % 50), d = 8 + static_cast<float>(rng() % 40);
      PathQueries::Box b{{x + w / 2, 5, z + d / 2}, {w / 2, 5, d / 2}};
      bool clash = false;
      for (const auto& o : queries.boxes)
        clash = clash || (std::abs(b.center.x - o.center.x) < b.extents.x + o.extents.x + 3 &&
                          std::abs(b.center.z - o.center.z) < b.extents.z + o.extents.z + 3);
      if (!clash) queries.boxes.push_back(b);
    }
    queries.areaEdges = Vec2(0, 2048);
    auto free = [&](Vec2 p) {
      for (const auto& b : queries.boxes)
        if (std::abs(p.x - b.center.x) <= b.extents.x + 2 && std::abs(p.y - b.center.z) <= b.extents.z + 2) return false;
      return true;
    };
    while (trips.size() < 64) {
      Vec2 a(static_cast<float>(rng() % 2048), static_cast<float>(rng() % 384));
      Vec2 b(static_cast<float>(rng() % 2048), static_cast<float>(rng() % 384));
      if (free(a) && free(b) && (a - b).Length() > 200) trips.push_back({a, b});
    }
  }
};

// The eager search: all corners, all pairs ray-tested, Dijkstra.
float EagerLength(const std::vector<Vec2>& corners, Vec2 a, Vec2 b,
                  const std::function<bool(Vec2, Vec2)>& clear) {
  std::vector<Vec2> pts{a, b};
  pts.insert(pts.end(), corners.begin(), corners.end());
  size_t n = pts.size();
  std::vector<float> dist(n, 1e30f);
  std::vector<bool> done(n, false);
  using Item = std::pair<float, size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  dist[0] = 0;
  open.push({0, 0});
  while (!open.empty()) {
    auto [d, u] = open.top();
    open.pop();
    if (done[u]) continue;
    done[u] = true;
    if (u == 1) break;
    for (size_t v = 0; v < n; ++v) {
      if (done[v]) continue;
      float w = (pts[v] - pts[u]).Length();
      if (d + w < dist[v] && clear(pts[u], pts[v])) {
        dist[v] = d + w;
        open.push({dist[v], v});
      }
    }
  }
  return dist[1];
}

}  // namespace

static void BM_AreaPathFind(benchmark::State& state) {
  engine::SceneGraph::Reset();
  AreaFixture fx;
  fx.MakeColliders();
  PathMesh* mesh = engine::GameObject::Create("mesh")->AddComponent<PathMesh>();
  mesh->Refresh(2048);
  mesh->RebuildNow();
  Pathing& pathing = Pathing::instance();
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto& [a, b] = fx.trips[i++ % fx.trips.size()];
    std::optional<GulPath> path = pathing.PathFind2(a, b, 2);
    found += path.has_value();
    benchmark::DoNotOptimize(path);
  }
  state.counters["routes"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  engine::SceneGraph::Reset();
}
BENCHMARK(BM_AreaPathFind);

static void BM_AreaPathFindEagerBaseline(benchmark::State& state) {
  engine::SceneGraph::Reset();
  AreaFixture fx;
  fx.MakeColliders();
  PathQueries& queries = PathQueries::Instance();
  std::vector<Vec2> corners;
  for (const auto& b : fx.queries.boxes) {
    float x0 = b.center.x - b.extents.x - 0.5f, x1 = b.center.x + b.extents.x + 0.5f;
    float z0 = b.center.z - b.extents.z - 0.5f, z1 = b.center.z + b.extents.z + 0.5f;
    for (Vec2 c : {Vec2(x0, z0), Vec2(x1, z0), Vec2(x1, z1), Vec2(x0, z1)})
      if (c.y >= 0 && c.y <= 384) corners.push_back(c);
  }
  auto clear = [&](Vec2 p, Vec2 q) {
    Vec2 d = q - p;
    float len = d.Length();
    PathQueries::Box hit;
    return !queries.FRaycast({p.x, 1, p.y}, Vec3(d.x / len, 0, d.y / len), len, hit);
  };
  size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = fx.trips[i++ % fx.trips.size()];
    benchmark::DoNotOptimize(EagerLength(corners, a, b, clear));
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  engine::SceneGraph::Reset();
}
BENCHMARK(BM_AreaPathFindEagerBaseline);

namespace {

// The demo map's bucket lines (content: buckets "map_frontier"), two 512 tiles high.
std::shared_ptr<std::vector<PathFindMap::Obstacle>> DemoMapObstacles(std::vector<Vec2>& places) {
  MMap map("map_frontier", {"background:frontier,2,2", "travelwaa:c_desert",
                            "cinder_flats:220,310,cinder_flats,icon_town,Cinder Flats,flats",
                            "old_tick_mine:600,180,old_tick_mine,icon_mine,Old Tick Mine,hills",
                            "bonebrush_canyon:760,540,bonebrush_canyon,icon_canyon,Bonebrush Canyon,canyon",
                            "obstacle:380,260,520,400", "obstacle:640,0,680,460"});
  const float h = static_cast<float>(map.height) * 512;
  for (const MMap::Node& n : map.nodes)
    if (n.x >= 0) places.push_back({static_cast<float>(n.x), h - static_cast<float>(n.y)});
  return std::make_shared<std::vector<PathFindMap::Obstacle>>(PathFindMap::ObstaclesFromMap(map, h));
}

}  // namespace

static void BM_MapPathFind(benchmark::State& state) {
  std::vector<Vec2> places;
  PathFindMap::SetObstacles(DemoMapObstacles(places));
  size_t i = 0;
  for (auto _ : state) {
    Vec2 a = places[i % places.size()], b = places[(i + 1) % places.size()];
    ++i;
    benchmark::DoNotOptimize(PathFindMap::AryposFindPath(a, b));
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  PathFindMap::Reset();
}
BENCHMARK(BM_MapPathFind);

static void BM_MapPathFindEagerBaseline(benchmark::State& state) {
  std::vector<Vec2> places;
  auto obs = DemoMapObstacles(places);
  PathFindMap::SetObstacles(obs);
  std::vector<Vec2> corners;
  for (const auto& o : *obs)
    for (int k = 0; k < 4; ++k) corners.push_back(o.Pos(k));
  PathFindMap& pfm = PathFindMap::instance();
  auto clear = [&](Vec2 p, Vec2 q) { return pfm.IobsTestLineSegment(p, q) < 0; };
  size_t i = 0;
  for (auto _ : state) {
    Vec2 a = places[i % places.size()], b = places[(i + 1) % places.size()];
    ++i;
    benchmark::DoNotOptimize(EagerLength(corners, a, b, clear));
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  PathFindMap::Reset();
}
BENCHMARK(BM_MapPathFindEagerBaseline);

namespace {

// Sorted, distinct coordinates; values closer than the tolerance collapse onto the first.
std::vector<float> GridLines(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  std::vector<float> lines;
  for (float v : values)
    if (lines.empty() || v - lines.back() > 0.0001f) lines.push_back(v);
  return lines;
}

// The earlier rebuild, kept as the baseline: every cell of the grid spanned by the box sides is
// visited, so its work grows with the square of the boxes. The ground is cut into the cells of the
// grid spanned by every box side; a cell is walkable when
// it lies in the world box and outside every obstacle. The boundary is every cell side between a
// walkable and a blocked cell, directed with the walkable cell on its left, linked into loops and
// merged along straight runs. This gives the exact union of the boxes in any order, and no corner
// where two boxes meet along a straight wall.
std::vector<PathMesh::Region> GridRegionsFromBoxes(const PathMesh::Mm& mmWorld, std::vector<PathMesh::Obstacle>& obs) {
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
  std::vector<PathMesh::Region> regions;
  if (!(mmWorld.max.x > mmWorld.min.x && mmWorld.max.y > mmWorld.min.y)) return regions;

  std::vector<float> xsIn{mmWorld.min.x, mmWorld.max.x}, zsIn{mmWorld.min.y, mmWorld.max.y};
  for (const PathMesh::Obstacle& o : obs) {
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
  for (const PathMesh::Obstacle& o : obs) {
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
    PathMesh::Region reg = PathMesh::Region::New();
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


// n inflated collider boxes scattered over a street 384 deep, overlapping and touching as they
// fall, some inside others.
std::vector<PathMesh::Obstacle> StreetBoxes(int n, float length) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::vector<PathMesh::Obstacle> obs;
  for (int i = 0; i < n; ++i) {
    float x = static_cast<float>(rng() % static_cast<unsigned>(length - 48)), z = static_cast<float>(rng() % 360);
    float w = 8 + static_cast<float>(rng() % 50), d = 8 + static_cast<float>(rng() % 40);
    obs.push_back({{{x - 0.5f, z - 0.5f}, {x + w + 0.5f, z + d + 0.5f}}});
  }
  return obs;
}

bool FSameRegions(const std::vector<PathMesh::Region>& a, const std::vector<PathMesh::Region>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].points != b[i].points || a[i].isCcw != b[i].isCcw) return false;
  return true;
}

bool FSameObstacles(const std::vector<PathMesh::Obstacle>& a, const std::vector<PathMesh::Obstacle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].mm.min != b[i].mm.min || a[i].mm.max != b[i].mm.max) return false;
  return true;
}

}  // namespace

// The walkable mesh rebuilt from n boxes, beside the earlier whole-grid rebuild of the same boxes,
// one of each in turns within every iteration. Both must give the same regions and keep the same
// obstacles, or the benchmark fails. x_grid is the rebuild's time over the grid rebuild's. The
// street is 2048 long (second argument 0: the boxes crowd it as they grow), or 2048 per 50 boxes
// (1: as sparse at every size, the outline growing with the boxes).
static void BM_MeshRebuildInTurns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float length = state.range(1) ? 2048.0f * static_cast<float>(n) / 50 : 2048.0f;
  const PathMesh::Mm world{{16.5f, 5.5f}, {length - 16.5f, 378.5f}};
  const std::vector<PathMesh::Obstacle> boxes = StreetBoxes(n, length);
  {
    std::vector<PathMesh::Obstacle> a = boxes, b = boxes;
    if (!FSameRegions(PathMesh::RegionsFromBoxes(world, a), GridRegionsFromBoxes(world, b)) || !FSameObstacles(a, b)) {
      state.SkipWithError("the rebuild and the grid rebuild disagree");
      return;
    }
  }
  bench::Stopwatch grid, sweep;
  size_t regions = 0;
  for (auto _ : state) {
    std::vector<PathMesh::Obstacle> a = boxes, b = boxes;
    grid.Start();
    benchmark::DoNotOptimize(GridRegionsFromBoxes(world, b));
    grid.Stop();
    sweep.Start();
    std::vector<PathMesh::Region> regs = PathMesh::RegionsFromBoxes(world, a);
    sweep.Stop();
    regions = regs.size();
    benchmark::DoNotOptimize(regs);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["rebuild_ms"] = sweep.seconds() * 1e3 / iterations;
  state.counters["grid_ms"] = grid.seconds() * 1e3 / iterations;
  if (grid.seconds() > 0) state.counters["x_grid"] = sweep.seconds() / grid.seconds();
  // Per box and per doubling of the boxes: steady across sizes when the rebuild grows as n log n.
  state.counters["ns_per_nlogn"] = sweep.seconds() * 1e9 / iterations / (n * std::log2(static_cast<double>(n)));
  state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_MeshRebuildInTurns)
    ->ArgsProduct({{50, 200, 1000}, {0, 1}})
    ->ArgNames({"boxes", "sparse"})
    ->Unit(benchmark::kMillisecond);
