// Start-up on the demo content, headless: from making the engine to the title state on top of the
// main component's stack. "unpaced" steps frames back to back with the real time between them
// (what the work costs); "paced" paces each frame as the game's loop does (what a player waits).
// Every iteration starts from nothing and shows and hides the splash. Counters give the frames
// taken, the frames of the splash fades (the fewest of any iteration, so that an iteration that
// skipped them shows), and the milliseconds of the largest steps: the frames in which the asset
// packs, the main scene and the game data load, the splash fades, and opening the engine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/assets/AssetBundleManager.h"
#include "app/Bootstraps.h"
#include "app/Gulchward.h"
#include "app/states/StartupState.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/platform/UserDataFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using State = StartupState::State;

// Far more than a start-up takes; a run that gets here has hung.
constexpr double MAX_SECONDS = 10.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool TitleIsUp() {
  if (!Gulchward::instance) return false;
  GameState* top = Gulchward::instance->state_machine().state();
  return top && top->name == "title_waa";
}

// Everything one start-up leaves behind, so that the next one starts from nothing.
void ResetGame() {
  AssetBundleManager::Reset();
  Gulchward::ResetStatics();
  SavedGame::Reset();
  MPlayer::ResetInstance();
  ModelManager::ResetInstance();
  engine::SceneGraph::Reset();
  engine::Time::Reset();
}

void StartupToTitle(benchmark::State& state, bool paced) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto home = std::filesystem::temp_directory_path() / "gulch_startup_bench";
  std::filesystem::create_directories(home);
  engine::UserDataFolder::SetOverride(home.string());
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});

  std::map<State, double> msStep;
  double msInit = 0, frames = 0, msTotal = 0;
  double splashFramesMin = -1;
  State entered = State::Nil;
  StartupState::s_onStep = [&](State s) { entered = s; };

  for (auto _ : state) {
    auto t0 = Clock::now();
    const char* error = nullptr;
    {
      engine::Engine engine;
      engine::EngineConfig config;
      config.softwareRenderer = true;
      if (!engine.Init(config)) {
        error = "the engine did not start";
      } else {
        engine::Assets::Init();
        msInit += Ms(Clock::now() - t0);
        if (!Bootstraps::LoadFirstScene()) error = "no first scene";
      }
      if (!error) {
        double last = engine.Seconds();
        State current = State::Nil;
        double splashFrames = 0;
        entered = State::Nil;
        while (!TitleIsUp() && Ms(Clock::now() - t0) < MAX_SECONDS * 1000) {
          double now = engine.Seconds();
          auto f0 = Clock::now();
          engine.Frame(std::clamp(now - last, 0.0, 0.25));
          last = now;
          current = entered;
          msStep[current] += Ms(Clock::now() - f0);
          if (current == State::ShowSplash || current == State::HideSplash) ++splashFrames;
          ++frames;
          if (paced) engine.Pace();
        }
        msTotal += Ms(Clock::now() - t0);
        if (!TitleIsUp()) error = "the title never came up";
        splashFramesMin = splashFramesMin < 0 ? splashFrames : std::min(splashFramesMin, splashFrames);
      }
      // Closing the engine and forgetting the game are not part of the start-up.
      state.PauseTiming();
      engine.Shutdown();
      engine::Assets::Shutdown();
    }
    ResetGame();
    state.ResumeTiming();
    if (error) {
      state.SkipWithError(error);
      break;
    }
  }
  StartupState::s_onStep = nullptr;
  engine::Log::SetSink(nullptr);
  engine::UserDataFolder::Reset();

  double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["total_ms"] = msTotal / n;
  state.counters["frames"] = frames / n;
  state.counters["splash_frames_min"] = splashFramesMin;
  state.counters["engine_init_ms"] = msInit / n;
  state.counters["packs_ms"] = msStep[State::LoadAssetBundles] / n;
  state.counters["scene_ms"] = msStep[State::LoadMainScene] / n;
  state.counters["data_ms"] = msStep[State::LoadData] / n;
  state.counters["keymap_ms"] = msStep[State::ChooseKeymapping] / n;
  state.counters["splash_ms"] = (msStep[State::ShowSplash] + msStep[State::HideSplash]) / n;
}

}  // namespace

BENCHMARK_CAPTURE(StartupToTitle, unpaced, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(StartupToTitle, paced, true)->Unit(benchmark::kMillisecond)->Iterations(5);
