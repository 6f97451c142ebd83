// The sprite particle emitter's frame step with its full table of 200 live particles, beside a
// plain loop that moves and fades the same 200 particles in an array (the same motion rules,
// written to a position and colour buffer instead of scene objects). The counter x_plain is the
// emitter's time per particle over the plain loop's: what its scene objects cost.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchRatio.h"
#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "render/particles/SpriteParticle.h"

namespace {

constexpr int SLOTS = 200;
constexpr float DT = 1.0f / 60;

struct Plain {
  engine::Vec3 pos;
  engine::Vec2 v;
  float rad = 0, w = 0;
  double t0 = 0, t1 = 10;
};

void BM_ParticlesPlainLoop(benchmark::State& state) {
  engine::Random::InitState(1);
  std::vector<Plain> parts(SLOTS);
  for (Plain& p : parts) {
    const float a = engine::Random::Range(0.0f, 6.283f);
    p.v = {std::cos(a) * 50, std::sin(a) * 50};
    p.w = engine::Random::Range(-3.0f, 3.0f);
  }
  std::vector<engine::Vec3> positions(SLOTS);
  std::vector<engine::Color> colours(SLOTS);
  const double now = 1;
  bench::Stopwatch sw;
  for (auto _ : state) {
    sw.Start();
    for (size_t i = 0; i < parts.size(); ++i) {
      Plain& p = parts[i];
      const float g = -27.0f * 0.01f * DT * std::hypot(p.v.x, p.v.y);
      p.v = p.v + p.v * g;
      p.v = p.v + engine::Vec2{0, -40} * DT;
      p.pos.x += DT * p.v.x;
      p.pos.y += DT * p.v.y;
      if (p.pos.y < -1000 && p.t1 > now + 0.25) p.t1 = now + 0.25;
      p.rad += p.w * DT;
      float alpha = 1;
      if (0.25 > now - p.t0) alpha *= static_cast<float>((now - p.t0) / 0.25);
      if (0.25 > p.t1 - now) alpha *= static_cast<float>((p.t1 - now) / 0.25);
      positions[i] = p.pos;
      colours[i] = {1, 1, 1, alpha};
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(colours.data());
    sw.Stop();
  }
  bench::RecordBaseline("particles", sw.seconds() / static_cast<double>(state.iterations()) / SLOTS);
  state.SetItemsProcessed(state.iterations() * SLOTS);
}
BENCHMARK(BM_ParticlesPlainLoop);

void BM_SpriteParticleStep(benchmark::State& state) {
  engine::SceneGraph::Reset();
  engine::Time::Reset();
  engine::Random::InitState(1);
  engine::FrameDriver driver;
  ClockState::instance();
  auto tex = engine::Texture::FromPixels(2, 2, std::vector<engine::Pixel>(4, {0, 0, 0, 255}), "dot");
  auto* sp = engine::GameObject::Create("emitter")->AddComponent<SpriteParticle>();
  sp->sprites = {engine::Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f}, 1)};
  sp->maxParticles = SLOTS;
  sp->triggerOnSpawn = false;
  sp->preloadOnTriggerCount = SLOTS;
  sp->spawnRateRange = {0, 0};
  sp->lifetimeRange = {1000, 1000};
  sp->startSpeedRange = {50, 50};
  sp->startSpinRange = {-180, 180};
  sp->drag = 0.01f;
  sp->acceleration = {0, -40};
  sp->Trigger();
  driver.Step(DT);  // every slot spawns
  driver.Step(DT);
  if (sp->liveCount() != SLOTS) state.SkipWithError("the table did not fill");
  bench::Stopwatch sw;
  for (auto _ : state) {
    sw.Start();
    sp->LateUpdate();  // the World clock stands still between calls: a steady step of 200 particles
    sw.Stop();
  }
  const double perParticle = sw.seconds() / static_cast<double>(state.iterations()) / SLOTS;
  bench::ReportRatio(state, "particles", "x_plain", perParticle);
  state.SetItemsProcessed(state.iterations() * SLOTS);
  engine::SceneGraph::Reset();
}
BENCHMARK(BM_SpriteParticleStep);

}  // namespace
