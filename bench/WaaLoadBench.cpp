// Continuing from the title into the town, as a player does: the game started as main starts it
// (SDL's software renderer, everything drawn at 1280x720) on a data folder holding a game saved in
// the town, the title up, then C pressed and every frame run until the town is on screen with its
// fades over: the fade out, the area's load, its first (cold) draw and the fade in. Each iteration
// is a new start of the game, so that nothing the first visit reads or uploads is warm. In turns
// within each iteration, the baseline is as many frames of the town once it is up (the player
// standing), drawn the same way.
//
// Counters: "worst_ms" the slowest frame of the continue (wall time), "worst_logic_ms" the logic
// part of that frame (until drawing starts), "over_50ms" the frames over 50 ms, "load_frames" the
// frames taken, "town_ms" the mean town frame, "worst_of_budget" the slowest frame over the
// 16.7 ms frame budget and "x_town" over the town frame. GULCH_BENCH_FRAMES=1 prints every
// frame of the continue.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchGame.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int W = 1280, H = 720;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kTownFrames = 30;

// One frame's wall time and the part before drawing starts.
struct FrameTimer {
  explicit FrameTimer(engine::Engine& engine) : m_engine(engine) {
    m_handle = engine.AddStageHandler(engine::FrameStage::Render, [this] { m_tRender = Clock::now(); }, INT_MIN);
  }
  ~FrameTimer() { m_engine.RemoveStageHandler(m_handle); }
  template <class F>
  void Time(F&& step, double& wall, double& logic) {
    const Clock::time_point t0 = Clock::now();
    m_tRender = t0;
    step();
    const Clock::time_point t1 = Clock::now();
    wall = Ms(t1 - t0);
    logic = Ms((m_tRender > t0 ? m_tRender : t1) - t0);
  }

 private:
  engine::Engine& m_engine;
  int m_handle = 0;
  Clock::time_point m_tRender;
};

void ContinueIntoTown(benchmark::State& state) {
  using Game = bench::RealGame;
  const Game::Options options{W, H, true, Game::Data::Kept, false};
  std::filesystem::remove_all(Game::Home());
  {
    // A game saved in the town.
    Game first(options);
    if (!first.ToTownOnNewCharacter() || !SavedGame::Save()) {
      state.SkipWithError(first.ok() ? "the game did not save" : first.error().c_str());
      return;
    }
  }
  const bool print = std::getenv("GULCH_BENCH_FRAMES") != nullptr;
  double worst = 0, worstLogic = 0, over = 0, frames = 0, town = 0, townFrames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(options);
    if (!game->ok() || !game->PressContinue()) {
      state.SkipWithError(game->ok() ? "the title took no key" : game->error().c_str());
      break;
    }
    auto timer = std::make_unique<FrameTimer>(game->engine());
    state.ResumeTiming();
    int n = 0;
    while (!Game::InTownAndFree() && n < 1200) {
      double wall = 0, logic = 0;
      timer->Time([&] { game->Step(); }, wall, logic);
      if (print)
        std::fprintf(stderr, "frame %3d  %7.1f ms  logic %6.1f ms  ends at %.6f s\n", n, wall, logic,
                     std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
      if (wall > worst) {
        worst = wall;
        worstLogic = logic;
      }
      if (wall > 50) ++over;
      ++n;
    }
    frames += n;
    if (!Game::InTownAndFree() || !Game::Player()) {
      state.SkipWithError("the saved game did not continue into the town");
      break;
    }
    for (int i = 0; i < kTownFrames; ++i) {
      double wall = 0, logic = 0;
      timer->Time([&] { game->Step(); }, wall, logic);
      town += wall;
      ++townFrames;
    }
    state.PauseTiming();
    timer.reset();
    game.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(Game::Home());
  const double iterations = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  const double townFrame = townFrames > 0 ? town / townFrames : 0;
  state.counters["worst_ms"] = worst;
  state.counters["worst_logic_ms"] = worstLogic;
  state.counters["over_50ms"] = over / iterations;
  state.counters["load_frames"] = frames / iterations;
  state.counters["town_ms"] = townFrame;
  state.counters["worst_of_budget"] = worst / kBudgetMs;
  state.counters["x_town"] = townFrame > 0 ? worst / townFrame : 0;
}

}  // namespace

BENCHMARK(ContinueIntoTown)->Iterations(3)->Unit(benchmark::kMillisecond);
