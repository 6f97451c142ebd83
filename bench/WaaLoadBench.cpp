// Loading the town street headless, from its request to onWaaLoaded: the frames it takes and
// the milliseconds of work in them (the old area thrown away, record copied, camera template,
// every plane, wall and corner built, player placed, scripts run). Baseline in the same run:
// making the same number of sprite objects directly under one parent with the sprites already
// loaded, the bare cost of the objects the load makes. The counter "ratio" is load / baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchStreet.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "world/areas/Waa.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void LoadCinderFlats(benchmark::State& state) {
  int loaded = 0;  // outlives the game, which drops the subscription
  bench::StreetGame game;
  Waa::onWaaLoaded.Subscribe([&](Waa&) { ++loaded; });
  // A first load warms the sprite cache, as the second visit of a play session does.
  if (!game.StartOnStreet(state, 3)) return;
  engine::FrameDriver& driver = game.driver;
  Waa* waa = game.waa();

  double msLoad = 0, msBase = 0, frames = 0, objects = 0;
  int32_t uid = 0;
  for (auto _ : state) {
    game.request->request = WaaRequest(std::string(bench::StreetGame::kStreet), WaaRequestFlags::None, ++uid);
    int before = loaded;
    auto t0 = Clock::now();
    int n = 0;
    while (loaded == before && n < 60) {
      driver.Run(1, 1.0 / 60);
      ++n;
    }
    msLoad += Ms(Clock::now() - t0);
    frames += n;

    // Baseline: as many sprite objects as the load built, made directly.
    state.PauseTiming();
    std::vector<engine::SpriteRenderer*> built =
        waa->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true);
    objects += static_cast<double>(built.size());
    auto sprite = built.empty() ? nullptr : built.front()->sprite;
    engine::GameObject* parent = engine::GameObject::Create("baseline");
    state.ResumeTiming();
    auto b0 = Clock::now();
    for (size_t i = 0; i < built.size(); ++i) {
      engine::GameObject* go = engine::GameObject::Create("tile");
      auto* sr = go->AddComponent<engine::SpriteRenderer>();
      sr->sprite = sprite;
      go->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
      go->transform().SetParent(&parent->transform(), true);
    }
    msBase += Ms(Clock::now() - b0);
    state.PauseTiming();
    engine::Destroy(*parent);
    driver.Run(1, 1.0 / 60);
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["load_ms"] = msLoad / n;
    state.counters["frames"] = frames / n;
    state.counters["objects"] = objects / n;
    state.counters["baseline_ms"] = msBase / n;
    state.counters["ratio"] = msBase > 0 ? msLoad / msBase : 0;
  }
}

}  // namespace

BENCHMARK(LoadCinderFlats)->Unit(benchmark::kMillisecond)->Iterations(20);
