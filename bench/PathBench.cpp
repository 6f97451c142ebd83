// Path queries: the area path finder in an area of 50 obstacle colliders with its walkable mesh,
// ray-testing through the engine's physics, beside a plain eager search of the same queries
// (every standoff corner joined to every other by a ray test, then Dijkstra); and the travel-map
// path finder on the demo map, beside the same eager search over the map's rectangle corners.
// The ratio eager / lazy is the gain of the lazy search.

#include <benchmark/benchmark.h>

#include <functional>
#include <queue>
#include <random>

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
