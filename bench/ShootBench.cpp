// A shot into a busy area: 200 shapes along a street five screens wide at several depths (150
// element click areas of four corners and 50 sprite outlines of 40 triangles each), every one a
// candidate, and rays aimed at random points of the street. Shootable::ShootAt, which rejects a
// shape by its local bounding rectangle before the polygon or triangle test, beside the same
// plane crossings followed by the full even-odd or triangle test of every shape (what a hit test
// without the rejection pays). The ratio is x_full_tests.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Transform.h"

using engine::Vec2;
using engine::Vec3;

namespace {

struct Street {
  std::vector<Shootable*> shapes;
  std::vector<engine::Ray> rays;
  int hits = 0;
  Street() {
    engine::SceneGraph::Reset();
    Shootable::ResetStatics();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> z(0, 384), w(20, 120), h(40, 160), u(0, 1);
    for (int i = 0; i < 200; ++i) {
      engine::GameObject* go = engine::GameObject::Create("shape");
      go->transform().SetLocalPosition({static_cast<float>(i) * 25.6f, 0, z(rng)});
      go->transform().SetLocalEulerAngles({10, 0, 0});
      auto* s = go->AddComponent<Shootable>();
      const float width = w(rng), height = h(rng);
      if (i % 4 != 3) {
        s->SetPoly(std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{0, 0}, {width, 0}, {width, height}, {0, height}}));
      } else {
        // A sprite's outline: a fan of 40 triangles round its centre.
        std::vector<Vec2> verts{{width / 2, height / 2}};
        std::vector<uint16_t> tris;
        for (int k = 0; k <= 40; ++k) {
          float a = 6.2831853f * static_cast<float>(k) / 40;
          verts.push_back({width / 2 + std::cos(a) * width / 2, height / 2 + std::sin(a) * height / 2});
          if (k > 0) tris.insert(tris.end(), {0, static_cast<uint16_t>(k), static_cast<uint16_t>(k + 1)});
        }
        s->SetTriangles(verts, tris, {1, 1, 1});
      }
      s->onShoot.Subscribe([this](const Vec3&) { ++hits; });
      shapes.push_back(s);
    }
    for (int i = 0; i < 256; ++i) {
      Vec3 target{u(rng) * 5120, u(rng) * 160, u(rng) * 384};
      Vec3 eye{target.x, 300, -700};
      rays.push_back({eye, (target - eye).Normalized()});
    }
  }
  ~Street() {
    Shootable::ResetStatics();
    engine::SceneGraph::Reset();
  }
};

// The even-odd and triangle tests of the whole shape, without the bounding rectangle.
bool FullTest(const Shootable& s, Vec2 q) {
  const std::vector<Vec2>& p = *s.points;
  if (s.isTriangles) {
    auto side = [](Vec2 r, Vec2 a, Vec2 b) { return (r.y - a.y) * (b.x - a.x) - (r.x - a.x) * (b.y - a.y) < 0; };
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
      bool s1 = side(q, p[i], p[i + 1]), s2 = side(q, p[i + 1], p[i + 2]), s3 = side(q, p[i + 2], p[i]);
      if (s1 == s2 && s2 == s3) return true;
    }
    return false;
  }
  int c = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if (p[j].y == p[i].y) continue;
    if (q.y < std::min(p[j].y, p[i].y) || q.y >= std::max(p[j].y, p[i].y)) continue;
    if (p[j].x + (p[i].x - p[j].x) * (q.y - p[j].y) / (p[i].y - p[j].y) <= q.x) ++c;
  }
  return c % 2 == 1;
}

void BM_ShotFullTestsBaseline(benchmark::State& state) {
  Street s;
  bench::Stopwatch watch;
  size_t r = 0;
  int hits = 0;
  for (auto _ : state) {
    const engine::Ray& ray = s.rays[r++ % s.rays.size()];
    watch.Start();
    float best = 3.4028235e38f;
    for (Shootable* sh : s.shapes) {
      const engine::Mat4 toLocal = sh->transform().worldToLocalMatrix();
      Vec3 o = toLocal.MultiplyPoint(ray.origin), v = toLocal.MultiplyVector(ray.direction);
      if (o.z * v.z >= 0) continue;
      float k = o.z / v.z;
      Vec2 q{o.x - v.x * k, o.y - v.y * k};
      if (!FullTest(*sh, q)) continue;
      Vec3 p = sh->transform().TransformPoint({q.x, q.y, 0}) - ray.origin;
      float d = Vec3::Dot(p, p);
      if (d < best) best = d;
    }
    hits += best < 3.4028235e38f;
    watch.Stop();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  bench::RecordBaseline("shot", watch.seconds() / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ShotFullTestsBaseline)->Unit(benchmark::kMicrosecond);

void BM_ShotShootAt(benchmark::State& state) {
  Street s;
  bench::Stopwatch watch;
  size_t r = 0;
  for (auto _ : state) {
    const engine::Ray& ray = s.rays[r++ % s.rays.size()];
    watch.Start();
    Shootable::ShootAt(ray);
    watch.Stop();
  }
  state.counters["hit_rate"] = static_cast<double>(s.hits) / static_cast<double>(state.iterations());
  bench::ReportRatio(state, "shot", "x_full_tests", watch.seconds() / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ShotShootAt)->Unit(benchmark::kMicrosecond);

}  // namespace
