// The logic of a busy fight frame beside the town's, in turns within each iteration: the game
// started as main starts it (headless, drawing off: logic only), a new character walking the town
// street for a few frames, then the Gravel Boys' fight in the desert with six actors (the player,
// the hired pardner, two Gravel Boys and two coyotes), its turn machine waiting on a queued
// command, the combat log open with its lines, two pop texts bouncing and a speech bubble
// following its speaker; then back to town. The area loads between the two are not measured.
// Counters: "fight_ms" and "town_ms" per frame, "x_town" the fight frame over the town frame,
// "of_1ms" the fight frame as a fraction of one millisecond (the aim is below 1).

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
#include "app/Bootstraps.h"
#include "app/assets/AssetBundleManager.h"
#include "app/states/GameStateMachine.h"
#include "app/states/GameplayState.h"
#include "app/states/StartGameplayState.h"
#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/fight/CombatManager.h"
#include "combat/fight/CombatState.h"
#include "combat/log/CombatLog.h"
#include "data/player/MPlayer.h"
#include "data/records/MActor.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/RenderPipeline.h"
#include "render/RenderServices.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"
#include "world/player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerTurn = 30;

class FightGame {
 public:
  FightGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Resets::RunAll();
    m_home = std::filesystem::temp_directory_path() / ("gulch_fight_frame_bench_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_home);
    std::filesystem::create_directories(m_home);
    engine::UserDataFolder::SetOverride(m_home.string());
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::EngineConfig config;
    config.width = 1280;
    config.height = 720;
    config.softwareRenderer = true;
    m_engine = std::make_unique<engine::Engine>();
    if (!m_engine->Init(config)) {
      m_error = "the engine did not start";
      return;
    }
    m_engine->SetDrawsFrames(false);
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
    std::optional<std::string> id = SavedGame::NewGame("Dusty", "Rhodes", "Dusty Rhodes", false, 0, "");
    if (!id || id->empty()) {
      m_error = "no new game";
      return;
    }
    Gulchward::instance->state_machine().Push(std::make_shared<StartGameplayState>(*id));
    bool inTown = false;
    for (int i = 0; i < 60 && !inTown; ++i) {
      inTown = RunUntil([&] { return InTownAndFree(); }, 60);
      if (!inTown) Key("Return");
    }
    if (!inTown) {
      m_error = "the town never came up";
      return;
    }
    // The pardner rides along; the log shows.
    MPlayer& player = MPlayer::instance();
    player.SetInt(MPlayer::KEY_PARDNER_INDEX, 1);
    player.SetInt(MPlayer::KEY_PARDNER_POSITION, 6);
    player.nerdMode(true);
    m_driver->Run(30, kFrame);
    m_ok = Player() != nullptr;
    if (!m_ok) m_error = "no player in the town";
  }
  ~FightGame() {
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
  void Step() { m_driver->Step(kFrame); }

  // Sends the player to the other end of the street when it stands.
  void Walk() {
    PlayerController* p = Player();
    if (!p || p->state() != PlayerController::State::Stand) return;
    p->RequestMoveToPoint(engine::Vec3{m_right ? 2800.0f : 1400.0f, 0, 250});
    m_right = !m_right;
  }

  // The fight, loaded and set up as the header says; false when it did not come up.
  bool StartFight() {
    {
      ScriptContext ctx("gravel_boys", std::string("fight"), &MPlayer::instance(), nullptr, nullptr, false);
      if (ctx.isError) return false;
      ctx.RunState(std::string("fight"));
    }
    CombatManager::AddCombatant("coyote", 14);
    CombatManager::AddCombatant("coyote", 15);
    // Nobody ends the fight on its own: the turn machine waits on the command queue below.
    if (!RunUntil([&] {
          return CombatManager::instance && CombatManager::instance->state() >= CombatManager::State::NextTurn &&
                 AreaReady("c_desert");
        }, 2400))
      return false;
    CombatManager& cm = *CombatManager::instance;
    if (cm.aryActorPlayerSide().size() + cm.aryActorEnemySide().size() != 6) return false;
    MActor* speaker = cm.ActorAtGridPosition(11);
    m_ectx = cm.EctxPrepare(speaker, cm.ActorAtGridPosition(5));
    ScriptQueue::StartOrAppendQueue(MCommand(MCommand::DELAY, std::vector<std::string>{"1000.0"}).CmdQueuify(), m_ectx);
    if (CombatLog* log = CombatLog::instance) log->SetOpen(true);
    for (int i = 0; i < 40; ++i) {
      MEvalContextPusher push(m_ectx);
      cm.LogLine("A line of the fight, number " + std::to_string(i) + ".");
    }
    m_driver->Run(20, kFrame);
    return CombatLog::instance && CombatLog::instance->gameObject().activeInHierarchy();
  }
  // Keeps two pop texts and one bubble showing: new ones when the old have gone.
  void KeepTexts() {
    CombatManager* cm = CombatManager::instance;
    if (!cm) return;
    if (m_tTexts < 0 || ClockState::T(ClockState::Clock::World) - m_tTexts > 0.9) {
      m_tTexts = ClockState::T(ClockState::Clock::World);
      cm->PopText(cm->ActorAtGridPosition(11), "<color=#c81e1e>-3</color> hp");
      cm->PopText(cm->ActorAtGridPosition(14), "miss");
    }
    if (CombatSpeechBubble::all().empty()) cm->Bubble(cm->ActorAtGridPosition(12), "This here's our creek.", 2, {0, 0, 0}, false);
  }
  bool EndFight() {
    Gulchward::instance->PushStateByName("close:combat");
    m_ectx.reset();
    m_tTexts = -1;
    const bool back = RunUntil([&] { return !CombatState::s_combatstate && InTownAndFree(); }, 2400);
    m_driver->Run(10, kFrame);
    return back;
  }

 private:
  static PlayerController* Player() {
    auto* state = dynamic_cast<GameplayState*>(Gulchward::instance ? Gulchward::instance->state_machine().state() : nullptr);
    engine::GameObject* go = state ? state->player() : nullptr;
    return go ? go->GetComponent<PlayerController>() : nullptr;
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
    if (Top() != "gameplay" || !AreaReady("cinder_flats")) return false;
    DialogServices& dialogs = DialogServices::Instance();
    if (dialogs.FIsTriggered(DialogServices::Window::Main)) dialogs.ForceUntrigger(DialogServices::Window::Main);
    return true;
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
  std::shared_ptr<MEvalContext> m_ectx;
  std::string m_error;
  double m_tTexts = -1;
  bool m_ok = false;
  bool m_right = true;
};

void BM_FightFrameLogicInTurns(benchmark::State& state) {
  FightGame game;
  if (!game.ok()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  bench::Stopwatch town, fight;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerTurn; ++i) {
      game.Walk();
      town.Start();
      game.Step();
      town.Stop();
    }
    state.PauseTiming();
    const bool started = game.StartFight();
    state.ResumeTiming();
    if (!started) {
      state.SkipWithError("the fight did not come up with six actors and its log");
      return;
    }
    for (int i = 0; i < kFramesPerTurn; ++i) {
      game.KeepTexts();
      fight.Start();
      game.Step();
      fight.Stop();
    }
    state.PauseTiming();
    const bool back = game.EndFight();
    state.ResumeTiming();
    if (!back) {
      state.SkipWithError("the fight did not end back in town");
      return;
    }
  }
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()) * kFramesPerTurn);
  const double townFrame = town.seconds() / n, fightFrame = fight.seconds() / n;
  state.counters["town_ms"] = townFrame * 1000;
  state.counters["fight_ms"] = fightFrame * 1000;
  state.counters["x_town"] = townFrame > 0 ? fightFrame / townFrame : 0;
  state.counters["of_1ms"] = fightFrame / 0.001;
}

}  // namespace

BENCHMARK(BM_FightFrameLogicInTurns)->Iterations(4)->Unit(benchmark::kMillisecond);
