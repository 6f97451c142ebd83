// The frame the player gets: the game started as main starts it (a dummy-driver window, SDL's
// software renderer, the game's services, the composition scene and the first scene), taken from
// the title into the town on a new character, the player walking back and forth along the street,
// and everything the player sees drawn (world, post effects, interface, composition). "town" is
// that frame; "dialog" is the same frame with the deputy's conversation open over it, as the game
// has it: the world paused behind the window and the blur at its full level ("dialog_walking"
// lifts the world's pause, so that the world is drawn again under the blur every frame). Each runs at the game's 1920x1080 render size in a 1280x720 window ("scaled") and in a
// window of the render size ("native").
//
// Counters: "frame_ms" the mean frame (thread processor time), "of_budget" that over the 16.7 ms
// frame budget, "worst_ms" the slowest frame, "x_town" the dialog frame over the town frame. Work
// the frame hands to the worker pool does not count in the thread's processor time, so the same
// are also given in wall time ("wall_ms", "x_town_wall"): what the player waits for. The
// two are measured in turns within each iteration: five town frames, then the dialog opens (its
// opening frames not measured), five dialog frames, and the dialog closes again (not measured).

#include <benchmark/benchmark.h>

#include <algorithm>

#include "BenchGame.h"
#include "BenchRatio.h"
#include "engine/core/SceneGraph.h"
#include "render/Blur.h"

namespace {

constexpr double kBudget = 1.0 / 60.0;
constexpr int kFramesPerTurn = 5;

// The game from process start into the town, as a player gets there.
class TownGame : public bench::RealGame {
 public:
  TownGame(int width, int height) : RealGame(width, height) { ToTownOnNewCharacter(); }
};

void RealFrame(benchmark::State& state, int width, int height, bool walking) {
  TownGame game(width, height);
  if (!game.ok()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  bench::Stopwatch town, dialog;
  bench::Stopwatch townWall(bench::Stopwatch::Kind::Wall), dialogWall(bench::Stopwatch::Kind::Wall);
  double worstTown = 0, worstDialog = 0, blurLevel = 1;
  auto measured = [&](bench::Stopwatch& watch, bench::Stopwatch& wall, double& worst) {
    game.Walk();
    const double before = watch.seconds();
    wall.Start();
    watch.Start();
    game.Step();
    watch.Stop();
    wall.Stop();
    worst = std::max(worst, watch.seconds() - before);
  };
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerTurn; ++i) measured(town, townWall, worstTown);
    state.PauseTiming();
    const bool open = game.OpenConversation(walking);
    state.ResumeTiming();
    if (!open) {
      state.SkipWithError("the deputy's conversation did not open");
      return;
    }
    for (int i = 0; i < kFramesPerTurn; ++i) measured(dialog, dialogWall, worstDialog);
    const Blur* blur = engine::SceneGraph::instance().FindObjectOfType<Blur>();
    blurLevel = std::min(blurLevel, blur ? static_cast<double>(blur->level()) : 0.0);
    state.PauseTiming();
    const bool closed = game.CloseConversation();
    state.ResumeTiming();
    if (!closed) {
      state.SkipWithError("the deputy's conversation did not close");
      return;
    }
  }
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()) * kFramesPerTurn);
  const double townFrame = town.seconds() / n, dialogFrame = dialog.seconds() / n;
  state.counters["town_ms"] = townFrame * 1000;
  state.counters["town_of_budget"] = townFrame / kBudget;
  state.counters["town_worst_ms"] = worstTown * 1000;
  state.counters["dialog_ms"] = dialogFrame * 1000;
  state.counters["dialog_of_budget"] = dialogFrame / kBudget;
  state.counters["dialog_worst_ms"] = worstDialog * 1000;
  state.counters["x_town"] = townFrame > 0 ? dialogFrame / townFrame : 0;
  const double townWallFrame = townWall.seconds() / n, dialogWallFrame = dialogWall.seconds() / n;
  state.counters["town_wall_ms"] = townWallFrame * 1000;
  state.counters["dialog_wall_ms"] = dialogWallFrame * 1000;
  state.counters["x_town_wall"] = townWallFrame > 0 ? dialogWallFrame / townWallFrame : 0;
  // The blur really stood at its full level behind every measured dialog frame.
  state.counters["blur_level_min"] = blurLevel;
}

}  // namespace

BENCHMARK_CAPTURE(RealFrame, scaled, 1280, 720, false)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RealFrame, native, 1920, 1080, false)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RealFrame, scaled_dialog_walking, 1280, 720, true)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RealFrame, native_dialog_walking, 1920, 1080, true)->Iterations(6)->Unit(benchmark::kMillisecond);
