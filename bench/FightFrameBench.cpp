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
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchRatio.h"
#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/fight/CombatManager.h"
#include "combat/fight/CombatState.h"
#include "combat/log/CombatLog.h"
#include "data/player/MPlayer.h"
#include "data/records/MActor.h"
#include "engine/core/GameObject.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "ui/DialogServices.h"

namespace {

constexpr int kFramesPerTurn = 30;

class FightGame : public bench::RealGame {
 public:
  FightGame() : RealGame(1280, 720, false) {
    if (!ToTownOnNewCharacter()) return;
    // The pardner rides along; the log shows.
    MPlayer& player = MPlayer::instance();
    player.SetInt(MPlayer::KEY_PARDNER_INDEX, 1);
    player.SetInt(MPlayer::KEY_PARDNER_POSITION, 6);
    player.nerdMode(true);
    Run(30);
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
    Run(20);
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
    const bool back = RunUntil([&] { return !CombatState::s_combatstate && BackInTown(); }, 2400);
    Run(10);
    return back;
  }

 private:
  // In the town with its area ready, any conversation that opens on the way back closed.
  static bool BackInTown() {
    if (Top() != "gameplay" || !AreaReady(kTown)) return false;
    DialogServices& dialogs = DialogServices::Instance();
    if (dialogs.FIsTriggered(DialogServices::Window::Main)) dialogs.ForceUntrigger(DialogServices::Window::Main);
    return true;
  }

  std::shared_ptr<MEvalContext> m_ectx;
  double m_tTexts = -1;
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
