// Start-up on the demo content as main does it, up to the title on screen: the window (dummy
// driver, SDL's software renderer), the resources and packs, the game's services, the frame
// composition's scene and the first scene, then frames with the real time between them, paced as
// main's loop paces them and drawn, until the title state is on top, its area loaded and every
// fade over (the splash's and the title's). Each iteration starts from nothing. In turns within
// each iteration, the baseline is the bare engine: the window opened and one frame drawn.
//
// Counters: "title_ms" to the title on screen, "pushed_ms" to the title state's push, "frames"
// the frames run, "of_aim" title_ms over the 0.5 s aim, "bare_ms" the baseline and "x_bare" the
// start-up over it; "<step>_at_ms" when the start-up steps began (the packs, the main scene, the
// game data, the area object, the splash's hiding).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "app/states/StartupState.h"
#include "engine/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;
using Step = StartupState::State;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr double kAimMs = 500;

void StartupToTitleOnScreen(benchmark::State& state) {
  using Game = bench::RealGame;
  const Game::Options options{1280, 720, true, Game::Data::Fresh, true};
  double title = 0, pushed = 0, frames = 0, bare = 0;
  std::map<Step, double> at;
  Clock::time_point t0;
  StartupState::s_onStep = [&](Step s) { at[s] += Ms(Clock::now() - t0); };
  for (auto _ : state) {
    t0 = Clock::now();
    auto game = std::make_unique<Game>(options);
    state.PauseTiming();
    const bool ok = game->ok();
    if (ok) {
      title += game->msTitleOnScreen();
      pushed += game->msTitlePushed();
      frames += game->framesToTitle();
    } else {
      state.SkipWithError(game->error().c_str());
    }
    game.reset();
    state.ResumeTiming();
    if (!ok) break;

    const Clock::time_point b0 = Clock::now();
    {
      engine::Engine engine;
      engine::EngineConfig config;
      config.width = options.width;
      config.height = options.height;
      config.softwareRenderer = true;
      if (!engine.Init(config)) {
        state.SkipWithError("the bare engine did not start");
        break;
      }
      engine.Frame(0);
      bare += Ms(Clock::now() - b0);
      state.PauseTiming();
      engine.Shutdown();
    }
    state.ResumeTiming();
  }
  StartupState::s_onStep = nullptr;
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["title_ms"] = title / n;
  state.counters["pushed_ms"] = pushed / n;
  state.counters["frames"] = frames / n;
  state.counters["of_aim"] = title / n / kAimMs;
  state.counters["bare_ms"] = bare / n;
  state.counters["x_bare"] = bare > 0 ? title / bare : 0;
  const std::pair<Step, const char*> steps[] = {{Step::LoadAssetBundles, "packs_at_ms"},
                                                {Step::LoadMainScene, "scene_at_ms"},
                                                {Step::LoadData, "data_at_ms"},
                                                {Step::CreateWaa, "waa_at_ms"},
                                                {Step::HideSplash, "hide_splash_at_ms"},
                                                {Step::Done, "done_at_ms"}};
  for (const auto& [step, name] : steps) state.counters[name] = at[step] / n;
}

}  // namespace

BENCHMARK(StartupToTitleOnScreen)->Iterations(5)->Unit(benchmark::kMillisecond);
