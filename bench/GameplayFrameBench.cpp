// The street frame as the player gets it: the game started as main starts it (SDL's software
// renderer, everything drawn at its 1920x1080 render size in a 1280x720 window), the town street
// with thirty elements (its own and barrels and chairs along the front) entered on a new
// character. "busy" is the player walking routes back and forth (a path search per leg, the
// walkable mesh limiting each step, the body animating and dressing, the camera following) with
// the deputy's conversation open over it and the world's pause lifted, so that both run in one
// frame; the baseline, "idle", is the same street with the player standing and no dialog. The two
// are measured in turns within each iteration: the idle frames, the dialog opened (not measured),
// the busy frames, the dialog closed and the player stopped again (not measured).
//
// Counters: "idle_ms" and "busy_ms" per frame (thread processor time), their "of_budget" shares
// of the 16.7 ms frame budget, "x_idle" busy over idle, "busy_worst_ms" the slowest busy frame
// (one that searches a route), "walk_per_frame" and "routes": the walk really ran.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "BenchRatio.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "world/player/PlayerController.h"

namespace {

constexpr double kBudget = 1.0 / 60.0;
constexpr int kElements = 30;
constexpr int kFramesPerTurn = 20;

// The game at the title with barrels and chairs added to the street's record, then into the town.
class Street : public bench::RealGame {
 public:
  Street() : RealGame(1280, 720) {
    if (!ok()) return;
    MWaa* street = ModelManager::GetWaa(kTown);
    for (int i = street ? static_cast<int>(street->elements.size()) : kElements, n = 0; i < kElements; ++i, ++n) {
      StringMap map;
      map.Set("asset", n % 2 ? "chair" : "barrel");
      map.Set("x", std::to_string(120 + n * 130));
      map.Set("z", std::to_string(20 + (n % 3) * 15));
      street->elements.push_back(
          std::make_shared<MWaa::MElement>("extra_" + std::to_string(n), std::move(map), street->id));
    }
    ToTownOnNewCharacter();
  }
  // The player stopped near where it is, standing: a step of a few units replaces its route.
  bool Stop() {
    if (PlayerController* p = Player()) p->RequestMoveToPoint(p->transform().position() + engine::Vec3{8, 0, 0});
    return RunUntil([] { return Player() && Player()->state() == PlayerController::State::Stand; }, 120);
  }
};

void StreetFrameIdleAndBusy(benchmark::State& state) {
  Street street;
  if (!street.ok()) {
    state.SkipWithError(street.error().c_str());
    return;
  }
  bench::Stopwatch idle, busy;
  double worst = 0, walked = 0, legs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerTurn; ++i) {
      idle.Start();
      street.Step();
      idle.Stop();
    }
    state.PauseTiming();
    const bool open = street.OpenConversation(true);
    state.ResumeTiming();
    if (!open) {
      state.SkipWithError("the deputy's conversation did not open");
      return;
    }
    for (int i = 0; i < kFramesPerTurn; ++i) {
      PlayerController* p = street.Player();
      if (p && p->state() == PlayerController::State::Stand) ++legs;
      street.Walk();
      const float x = p ? p->transform().position().x : 0;
      const double before = busy.seconds();
      busy.Start();
      street.Step();
      busy.Stop();
      worst = std::max(worst, busy.seconds() - before);
      if (p) walked += std::fabs(p->transform().position().x - x);
    }
    state.PauseTiming();
    const bool closed = street.CloseConversation();
    const bool stopped = closed && street.Stop();
    state.ResumeTiming();
    if (!stopped) {
      state.SkipWithError(closed ? "the player did not stop" : "the conversation did not close");
      return;
    }
  }
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()) * kFramesPerTurn);
  const double idleFrame = idle.seconds() / n, busyFrame = busy.seconds() / n;
  state.counters["idle_ms"] = idleFrame * 1000;
  state.counters["idle_of_budget"] = idleFrame / kBudget;
  state.counters["busy_ms"] = busyFrame * 1000;
  state.counters["busy_of_budget"] = busyFrame / kBudget;
  state.counters["busy_worst_ms"] = worst * 1000;
  state.counters["x_idle"] = idleFrame > 0 ? busyFrame / idleFrame : 0;
  state.counters["walk_per_frame"] = walked / n;
  state.counters["routes"] = legs;
}

}  // namespace

BENCHMARK(StreetFrameIdleAndBusy)->Iterations(6)->Unit(benchmark::kMillisecond);
