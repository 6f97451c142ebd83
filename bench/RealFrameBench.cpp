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
// frame budget, "worst_ms" the slowest frame, "x_town" the dialog frame over the town frame. The
// two are measured in turns within each iteration: five town frames, then the dialog opens (its
// opening frames not measured), five dialog frames, and the dialog closes again (not measured).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "BenchRatio.h"
#include "GameServices.h"
#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/Bootstraps.h"
#include "app/states/GameStateMachine.h"
#include "app/states/GameplayState.h"
#include "app/states/StartGameplayState.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Transform.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/RenderPipeline.h"
#include "render/Blur.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"
#include "ui/dialog/Dialog.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBudget = 1.0 / 60.0;
constexpr int kFramesPerTurn = 5;

// The game from process start into the town, as a player gets there.
class RealGame {
 public:
  RealGame(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Resets::RunAll();
    m_home = std::filesystem::temp_directory_path() / ("gulch_real_frame_bench_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_home);
    std::filesystem::create_directories(m_home);
    engine::UserDataFolder::SetOverride(m_home.string());
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::EngineConfig config;
    config.width = width;
    config.height = height;
    config.softwareRenderer = true;
    m_engine = std::make_unique<engine::Engine>();
    if (!m_engine->Init(config)) {
      m_error = "the engine did not start";
      return;
    }
    m_driver = std::make_unique<engine::FrameDriver>(*m_engine);
    const std::string bin = GULCH_BENCH_RUNTIME_DIR;
    if (!engine::Assets::Init(bin + "/resources")) {
      m_error = "the built resources did not open";
      return;
    }
    AssetBundleManager::SetPackFolder(bin + "/packs");
    GameServices::RegisterComponents();
    GameServices::Install();
    GameServices::CreateRenderScene();
    if (!Bootstraps::LoadFirstScene()) {
      m_error = "the first scene did not load";
      return;
    }
    if (!RunUntil([&] { return Top() == "title_waa" && AreaReady("title_screen"); }, 1200)) {
      m_error = "the title never came up";
      return;
    }
    // A new character, as the creator makes one, straight into play.
    std::optional<std::string> id = SavedGame::NewGame("Dusty", "Rhodes", "Dusty Rhodes", false, 0, "");
    if (!id || id->empty()) {
      m_error = "no new game";
      return;
    }
    Gulchward::instance->state_machine().Push(std::make_shared<StartGameplayState>(*id));
    // The class choice and the first conversations take Return until the street is free to walk.
    bool inTown = false;
    for (int i = 0; i < 60 && !inTown; ++i) {
      inTown = RunUntil([&] { return InTownAndFree(); }, 60);
      if (!inTown) Key("Return");
    }
    if (!inTown) {
      m_error = "the town never came up";
      return;
    }
    m_driver->Run(60, kFrame);
    m_ok = player() != nullptr;
    if (!m_ok) m_error = "no player in the town";
  }
  ~RealGame() {
    if (m_engine) {
      if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
      m_driver.reset();
      m_engine->Shutdown();
      m_engine.reset();
      GameServices::Uninstall();
      engine::Assets::Shutdown();
      AssetBundleManager::SetPackFolder(std::nullopt);
      AssetBundleManager::Reset();
      Gulchward::ResetStatics();
      engine::RenderPipeline::Reset();
    }
    engine::Log::SetSink(nullptr);
    engine::UserDataFolder::Reset();
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }

  bool ok() const { return m_ok; }
  const std::string& error() const { return m_error; }

  PlayerController* player() const {
    auto* state = dynamic_cast<GameplayState*>(Gulchward::instance ? Gulchward::instance->state_machine().state() : nullptr);
    engine::GameObject* go = state ? state->player() : nullptr;
    return go ? go->GetComponent<PlayerController>() : nullptr;
  }

  // Sends the player to the other end of the street when it stands.
  void Walk() {
    PlayerController* p = player();
    if (!p || p->state() != PlayerController::State::Stand) return;
    p->RequestMoveToPoint(engine::Vec3{m_right ? 2800.0f : 1400.0f, 0, 250});
    m_right = !m_right;
  }

  void Step() { m_driver->Step(kFrame); }

  // The deputy's conversation in the main window, faded in; the world's pause lifted when walking.
  bool OpenConversation(bool walking) {
    if (!Dialog::instance || !Waa::instance) return false;
    Element* deputy = Waa::instance->ElementForId("deputy");
    {
      ScriptContext ctx("deputy_quill", &MPlayer::instance(), Waa::instance->waa(), deputy ? deputy->element() : nullptr,
                        false);
      ctx.Run();
    }
    m_driver->Run(45, kFrame);
    if (walking) LiftPauses();
    return Dialog::instance->isTriggered();
  }
  // Closes the main window and lets the blur fade out.
  bool CloseConversation() {
    if (!Dialog::instance) return false;
    Dialog::instance->ForceUntrigger();
    m_driver->Run(45, kFrame);
    LiftPauses();
    return !Dialog::instance->isTriggered();
  }

 private:
  static void LiftPauses() {
    for (ClockState::Clock clock : {ClockState::Clock::World, ClockState::Clock::Dialog, ClockState::Clock::Console,
                                    ClockState::Clock::Realtime})
      for (int n = ClockState::instance().pauseCount(clock); n > 0; --n) ClockState::PopPause(clock);
  }
  static std::string Top() {
    GameState* top = Gulchward::instance ? Gulchward::instance->state_machine().state() : nullptr;
    return top ? top->name : "";
  }
  static bool AreaReady(const std::string& waaid) {
    WaaServices& waa = WaaServices::Instance();
    return waa.FExists() && !waa.FIsLoadingOrGoingToLoad() && waa.Waaid() == waaid &&
           !RenderServices::Instance().FIsFading();
  }
  static bool InTownAndFree() {
    return Top() == "gameplay" && AreaReady("cinder_flats") &&
           !DialogServices::Instance().FIsTriggered(DialogServices::Window::Main);
  }
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      m_driver->Step(kFrame);
    }
    return done();
  }
  void Key(const std::string& name) {
    engine::SdlInputTesting::PushKey(name, true);
    m_driver->Run(3, kFrame);
    engine::SdlInputTesting::PushKey(name, false);
    m_driver->Run(2, kFrame);
  }

  std::filesystem::path m_home;
  std::unique_ptr<engine::Engine> m_engine;
  std::unique_ptr<engine::FrameDriver> m_driver;
  std::string m_error;
  bool m_ok = false;
  bool m_right = true;
};

void RealFrame(benchmark::State& state, int width, int height, bool walking) {
  RealGame game(width, height);
  if (!game.ok()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  bench::Stopwatch town, dialog;
  double worstTown = 0, worstDialog = 0, blurLevel = 1;
  auto measured = [&](bench::Stopwatch& watch, double& worst) {
    game.Walk();
    const double before = watch.seconds();
    watch.Start();
    game.Step();
    watch.Stop();
    worst = std::max(worst, watch.seconds() - before);
  };
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerTurn; ++i) measured(town, worstTown);
    state.PauseTiming();
    const bool open = game.OpenConversation(walking);
    state.ResumeTiming();
    if (!open) {
      state.SkipWithError("the deputy's conversation did not open");
      return;
    }
    for (int i = 0; i < kFramesPerTurn; ++i) measured(dialog, worstDialog);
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
  // The blur really stood at its full level behind every measured dialog frame.
  state.counters["blur_level_min"] = blurLevel;
}

}  // namespace

BENCHMARK_CAPTURE(RealFrame, scaled, 1280, 720, false)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RealFrame, native, 1920, 1080, false)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RealFrame, scaled_dialog_walking, 1280, 720, true)->Iterations(6)->Unit(benchmark::kMillisecond);
