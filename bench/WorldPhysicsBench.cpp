// A busy area's frame of physics and depth sorting: 100 elements along a street five screens
// wide, each with a solid collider and a trigger volume (200 colliders), and the player walking
// through them.
//   - trigger pairs of a frame (Physics::Simulate), beside the brute-force test of every pair of
//     the same boxes that the sweep and prune replaces;
//   - a path search's worth of ray casts (20) against the collider layer, beside the same slab
//     tests against boxes computed in advance (the floor any ray cast over 200 boxes pays);
//   - the depth-sorting pass over 200 elements of three renderers each, beside std::sort of the
//     same 200 keys.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "app/ClockState.h"
#include "engine/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "world/DepthSortingElement.h"
#include "world/DepthSortingManager.h"

using namespace engine;

namespace {

// Solid boxes go on this layer and triggers are left off it; the ray benchmarks pick out the
// solids by it, one through a mask and the other by comparing layer().
constexpr int COLLIDER_LAYER = 8;

// The scene graph and physics are global, so construction clears them first and only one Street
// can be alive at a time. The fixed seed gives every benchmark the same boxes.
struct Street {
  GameObject* player = nullptr;
  std::vector<Collider*> colliders;
  Street() {
    SceneGraph::Reset();
    Physics::Reset();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> z(20, 360), w(20, 120);
    for (int i = 0; i < 100; ++i) {
      GameObject* el = GameObject::Create("element");
      // Elements stand 51.2 apart from x = 0 to 5068.8, inside the 0 to 5120 span that the player
      // and the rays use.
      el->transform().SetLocalPosition({static_cast<float>(i) * 51.2f, 0, z(rng)});
      GameObject* solid = GameObject::Create("collider", &el->transform());
      solid->SetLayer(COLLIDER_LAYER);
      auto* box = solid->AddComponent<BoxCollider>();
      float width = w(rng);
      box->size = {width, 100, 10};
      GameObject* trig = GameObject::Create("trigger", &el->transform());
      auto* t = trig->AddComponent<BoxCollider>();
      t->isTrigger = true;
      // The trigger shares its solid's parent and is 20 wider and 30 deeper.
      t->size = {width + 20, 100, 40};
      colliders.push_back(box);
      colliders.push_back(t);
    }
    player = GameObject::Create("player");
    player->AddComponent<BoxCollider>()->size = {20, 80, 10};
  }
  ~Street() { SceneGraph::Reset(); }
};

void BM_TriggerPairsFrame(benchmark::State& state) {
  Street s;
  float x = 0;
  for (auto _ : state) {
    // The walk wraps: x rises by 3 per iteration, reaches 5121 on the 1707th, and the next one
    // puts it back to 0.
    x = x > 5120 ? 0 : x + 3;
    s.player->transform().SetLocalPosition({x, 0, 180});
    Physics::Simulate();
  }
  // Read once after the loop, so it reflects the player's last position and is no average over the
  // walk.
  state.counters["pairs"] = static_cast<double>(Physics::triggerPairCount());
}
BENCHMARK(BM_TriggerPairsFrame)->Unit(benchmark::kMicrosecond);

void BM_TriggerPairsBruteForceBaseline(benchmark::State& state) {
  Street s;
  float x = 0;
  size_t pairs = 0;
  for (auto _ : state) {
    x = x > 5120 ? 0 : x + 3;
    s.player->transform().SetLocalPosition({x, 0, 180});
    // Bounds are gathered again inside the timed loop because the player moves; that cost is part
    // of the baseline.
    const auto& live = Collider::liveColliders();
    std::vector<Bounds> b;
    std::vector<bool> trig;
    for (Collider* c : live) {
      b.push_back(c->bounds());
      trig.push_back(c->isTrigger);
    }
    pairs = 0;
    // Starting j at i + 1 visits each unordered pair once: 201 boxes make 20100 pairs. Two solids
    // are dropped by the flag check before their boxes are compared.
    for (size_t i = 0; i < b.size(); ++i)
      for (size_t j = i + 1; j < b.size(); ++j)
        if ((trig[i] || trig[j]) && b[i].Intersects(b[j])) ++pairs;
    benchmark::DoNotOptimize(pairs);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_TriggerPairsBruteForceBaseline)->Unit(benchmark::kMicrosecond);

// Twenty edges of a path search: from the player towards points across the street.
std::vector<std::pair<Vec3, Vec3>> Rays() {
  // The seed is fixed so that both ray benchmarks trace the same twenty edges.
  std::vector<std::pair<Vec3, Vec3>> rays;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(0, 5120), z(0, 384);
  for (int i = 0; i < 20; ++i) {
    // Both ends have y = 1, so every ray is level and its y direction is exactly 0.
    Vec3 a{x(rng), 1, z(rng)}, b{x(rng), 1, z(rng)};
    rays.emplace_back(a, b);
  }
  return rays;
}

void BM_RayCasts20(benchmark::State& state) {
  Street s;
  auto rays = Rays();
  unsigned mask = Layers::Mask(COLLIDER_LAYER);
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (auto& [a, b] : rays) {
      RaycastHit hit;
      Vec3 d = b - a;
      // The reach is the edge's own length, matching the baseline, which starts its best distance
      // at that length.
      hits += Physics::Raycast(a, d, hit, d.Length(), mask);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_RayCasts20)->Unit(benchmark::kMicrosecond);

void BM_RayCasts20PrecomputedBoxesBaseline(benchmark::State& state) {
  Street s;
  auto rays = Rays();
  // Collected before timing starts, which holds only because nothing moves during this benchmark.
  std::vector<Bounds> boxes;
  for (Collider* c : Collider::liveColliders())
    if (c->layer() == COLLIDER_LAYER) boxes.push_back(c->bounds());
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (auto& [a, b] : rays) {
      Vec3 d = b - a;
      float len = d.Length();
      Vec3 n = d.Normalized();
      float best = len;
      bool hit = false;
      for (const Bounds& bx : boxes) {
        Vec3 lo = bx.min(), hi = bx.max();
        // The interval still inside every slab so far. It starts at the ray's origin and ends at
        // the nearest hit yet, so a box that begins farther away fails early.
        float t0 = 0, t1 = best;
        const float o[3] = {a.x, a.y, a.z}, dd[3] = {n.x, n.y, n.z}, l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
          // A ray parallel to this slab would divide by zero, so it only has to start between the
          // two faces. Level rays take this branch for y.
          if (dd[k] == 0) {
            ok = o[k] >= l[k] && o[k] <= h[k];
            continue;
          }
          float p = (l[k] - o[k]) / dd[k], q = (h[k] - o[k]) / dd[k];
          // A negative direction meets the high face first. From 10 towards -1, a box from 30 to
          // 50 gives -20 and -40; swapped, the exit is -20, below t0 = 0, so it is a miss.
          if (p > q) std::swap(p, q);
          t0 = std::max(t0, p);
          t1 = std::min(t1, q);
          ok = t0 <= t1;
        }
        if (ok) {
          // t0 cannot exceed t1, which began at best, so best only shrinks. An origin inside the
          // box gives 0.
          best = t0;
          hit = true;
        }
      }
      hits += hit;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_RayCasts20PrecomputedBoxesBaseline)->Unit(benchmark::kMicrosecond);

// The element statics outlive the scene, so they are reset after it, both before building and on
// teardown.
struct SortedStreet {
  std::vector<DepthSortingElement*> elements;
  SortedStreet() {
    SceneGraph::Reset();
    DepthSortingElement::ResetStatics();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> z(0, 384);
    for (int i = 0; i < 200; ++i) {
      GameObject* go = GameObject::Create("element");
      go->transform().SetLocalPosition({static_cast<float>(i) * 25.6f, 0, z(rng)});
      auto* dse = go->AddComponent<DepthSortingElement>();
      for (int p = 0; p < 3; ++p) GameObject::Create("part", &go->transform())->AddComponent<SpriteRenderer>();
      elements.push_back(dse);
    }
    // The update and first pass run here, outside the timed loops, so the benchmark measures
    // repeated passes over a settled group.
    ClockState::instance();
    SceneGraph::instance().RunUpdate();  // Start: the elements join their group
    DepthSortingManager::LatePass();     // first collection of the renderers
  }
  ~SortedStreet() {
    SceneGraph::Reset();
    DepthSortingElement::ResetStatics();
  }
};

// The moves are timed too. The baseline uses the same seed and makes the same moves, so both carry
// that cost.
void BM_DepthSort200(benchmark::State& state) {
  SortedStreet s;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> dz(-2, 2);
  for (auto _ : state) {
    // A few walk each frame, as bodies do.
    for (int i = 0; i < 10; ++i) {
      Transform& t = s.elements[static_cast<size_t>(rng() % 200)]->transform();
      Vec3 p = t.localPosition();
      // Clamping keeps the random walk in the starting depth range: 383.5 moved by 1.2 stops at
      // 384.
      t.SetLocalPosition({p.x, p.y, std::clamp(p.z + dz(rng), 0.0f, 384.0f)});
    }
    DepthSortingManager::LatePass();
  }
}
BENCHMARK(BM_DepthSort200)->Unit(benchmark::kMicrosecond);

void BM_DepthSort200StdSortBaseline(benchmark::State& state) {
  SortedStreet s;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> dz(-2, 2);
  std::vector<std::pair<float, int>> keys(200);
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      Transform& t = s.elements[static_cast<size_t>(rng() % 200)]->transform();
      Vec3 p = t.localPosition();
      t.SetLocalPosition({p.x, p.y, std::clamp(p.z + dz(rng), 0.0f, 384.0f)});
    }
    // Refilled in element order each time; otherwise the sort would be handed the previous
    // iteration's nearly sorted keys.
    for (size_t i = 0; i < 200; ++i) keys[i] = {s.elements[i]->transform().position().z, static_cast<int>(i)};
    // Largest z first. Equal depths may land in either order, since std::sort is not stable.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_DepthSort200StdSortBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
