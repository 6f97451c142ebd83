// The turn machine of a fight: its states with their entry and exit actions, the per-frame step,
// the combat script queue and the evaluation context every combat script runs in.

#include <algorithm>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "combat/actions/CombatActionButton.h"
#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/fight/CombatManager.h"
#include "combat/log/CombatLog.h"
#include "data/records/MActor.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "render/RenderServices.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "world/WaaServices.h"

namespace {

double DialogNow() { return ClockState::T(ClockState::Clock::Dialog); }

// Compares enum values, so the states from NextTurn to EndActor must stay contiguous in the
// declaration of State.
bool FInTurnStates(CombatManager::State s) {
  return s >= CombatManager::State::NextTurn && s <= CombatManager::State::EndActor;
}

}  // namespace

void CombatManager::StartCombat() { SetState(State::ReadyToStart); }

// Turns a raw pointer into a shared one. Records on either side, and the current target, share
// their existing ownership, so a queued script keeps them alive even if they leave the roster
// meanwhile. Anything else gets a pointer with an empty owner: it reads normally but does not
// extend the record's life, so that record must outlive its use.
std::shared_ptr<MData> CombatManager::Keep(MData* data) const {
  if (!data) return nullptr;
  for (const auto* side : {&m_aryActorPlayerSide, &m_aryActorEnemySide})
    for (const std::shared_ptr<MActor>& a : *side)
      if (a.get() == data) return a;
  if (m_dataTarget.get() == data) return m_dataTarget;
  // Not one of ours (the player record, a store record): borrowed, not owned.
  return std::shared_ptr<MData>(std::shared_ptr<MData>(), data);
}

MActor* CombatManager::PlacedActor(const std::string& actorid) const {
  auto it = m_mpActoridActorData.find(actorid);
  return it == m_mpActoridActorData.end() ? nullptr : it->second.get();
}

// ---- Evaluation context and the script queue ---------------------------------------------------

std::shared_ptr<MEvalContext> CombatManager::EctxPrepare(MActor* actor, MData* dataTarget,
                                                         std::function<bool(MEvalContext&, MCommand&)> handleCommand) {
  // Builds the names a combat script can see: "me", "target", "player" and "combat". A target or
  // player that is null gets no name at all.
  auto ectx = std::make_shared<MEvalContext>(actor);
  ectx->AddNamespace("me", Keep(actor));
  if (dataTarget) ectx->AddNamespace("target", Keep(dataTarget));
  if (m_actorPlayer) ectx->AddNamespace("player", Keep(m_actorPlayer));
  ectx->AddNamespace("combat", m_dataCombatNamespace);
  if (handleCommand) {
    ectx->handleCommand = std::move(handleCommand);
  } else {
    // The handler holds a Ref and not a bare this, because the context can outlive the manager;
    // once the manager is gone, commands are reported as not handled.
    engine::Ref<CombatManager> self(this);
    ectx->handleCommand = [self](MEvalContext& ctx, MCommand& cmd) {
      CombatManager* cm = self.get();
      return cm && cm->HandleCommand(ctx, cmd);
    };
  }
  ScriptContext::EnsureContextNamespaces(*ectx, nullptr, nullptr);
  if (actor && actor->isPlayerControlled()) {
    // SetInt is static and works on the current context, so the new one is pushed for the length
    // of this block.
    MEvalContextPusher push(ectx);
    MEvalContext::SetInt("dialog_state.targetposition", m_gridposPlayerTarget);
  }
  return ectx;
}

// Nothing runs here. The context is built only when UpdateEvents takes the entry, so the script
// sees the fight as it is then, not as it was when queued.
void CombatManager::QueueScript(const std::string& strScript, MActor* actor, MData* dataTarget,
                                const std::optional<std::string>& strContextExtra, MData* dataContextExtra) {
  QueuedScript qs;
  qs.script = strScript;
  qs.actor = Keep(actor);
  qs.target = Keep(dataTarget);
  qs.extraName = strContextExtra;
  qs.extraData = Keep(dataContextExtra);
  m_queueQs.push_back(std::move(qs));
}

// For callers that prepared their own context; UpdateEvents uses it as it is and ignores the actor
// and target fields.
void CombatManager::QueueScript(const std::string& strScript, std::shared_ptr<MEvalContext> ectx) {
  QueuedScript qs;
  qs.script = strScript;
  qs.ectx = std::move(ectx);
  m_queueQs.push_back(std::move(qs));
}

void CombatManager::RunScript(const std::string& strScript, MActor* actor, MData* dataTarget,
                              const std::optional<std::string>& strContextExtra, MData* dataContextExtra) {
  std::shared_ptr<MEvalContext> ectx = EctxPrepare(actor, dataTarget);
  // The extra name is added only when both its name and its data are given.
  if (strContextExtra && dataContextExtra) ectx->AddNamespace(*strContextExtra, Keep(dataContextExtra));
  RunScript(strScript, ectx);
}

// Runs the script at once, past the queue. Targets are marked dirty even when the script had an
// error and did not run; OnUpdate then refreshes them once, however many scripts ran in the frame.
void CombatManager::RunScript(const std::string& strScript, std::shared_ptr<MEvalContext> ectx) {
  {
    ScriptContext ctx(strScript, std::move(ectx));
    if (!ctx.isError) ctx.Run();
  }
  m_fTargetDirty = true;
}

// Empties the queue in order. Scripts queued by a running script join the back and run in this
// same call.
void CombatManager::UpdateEvents() {
  engine::Ref<CombatManager> self(this);
  while (!m_queueQs.empty()) {
    // The entry is moved out and popped before it runs, since the script may itself add to the
    // queue.
    QueuedScript qs = std::move(m_queueQs.front());
    m_queueQs.pop_front();
    if (qs.ectx)
      RunScript(qs.script, qs.ectx);
    else
      RunScript(qs.script, dynamic_cast<MActor*>(qs.actor.get()), qs.target.get(), qs.extraName, qs.extraData.get());
    // A script may have ended the fight and taken the manager with it.
    if (!self.get()) return;
  }
}

// The waiting states move on only when this holds, so a script still pending in ScriptQueue holds
// up the turn just as one in m_queueQs does.
bool CombatManager::FIsEventQueueEmpty() const { return m_queueQs.empty() && !ScriptQueue::hasQueue(); }

void CombatManager::LogLine(const std::string& text) {
  m_aryLogLine.push_back(MCommand::MadlibString(text));
  CombatLog::Log(m_aryLogLine.back());
}

// ---- Defeat ------------------------------------------------------------------------------------

bool CombatManager::isPlayerSideDefeated() const {
  // An empty side counts as defeated. If the player is on the side, that record alone decides, so
  // living companions do not keep the fight going. Without the player, the first animate actor
  // decides, and a side with no animate actor is defeated.
  if (m_aryActorPlayerSide.empty()) return true;
  for (const std::shared_ptr<MActor>& a : m_aryActorPlayerSide)
    if (a->isPlayer) return a->isCorpse();
  for (const std::shared_ptr<MActor>& a : m_aryActorPlayerSide)
    if (a->isAnimate()) return a->isCorpse();
  return true;
}

// Here every animate actor counts, unlike on the player side: one that is not a corpse keeps the
// side up. An empty side, or one of inanimate actors only, is defeated.
bool CombatManager::isEnemySideDefeated() const {
  return std::none_of(m_aryActorEnemySide.begin(), m_aryActorEnemySide.end(),
                      [](const std::shared_ptr<MActor>& a) { return a->isAnimate() && !a->isCorpse(); });
}

// The player side is tested first, so when both sides are down at the same moment the result is
// Lost.
bool CombatManager::FTestDefeat() {
  if (isPlayerSideDefeated()) {
    m_combatresult = CombatResult::Lost;
  } else if (isEnemySideDefeated()) {
    m_combatresult = CombatResult::Won;
  } else {
    return false;
  }
  SetState(State::Done);
  return true;
}

// ---- State changes -----------------------------------------------------------------------------

void CombatManager::SetState(State state) {
  // Setting the current state again does nothing: no exit or entry action, and no new time stamp.
  if (state == m_state) return;
  const State prev = m_state;
  // The exit action runs while m_state still holds the old state; the entry action sees the new
  // state and its start time. StartDelay and Done measure their waits from m_tState.
  ExitState(prev, state);
  m_state = state;
  if (state != State::Nil) m_tState = DialogNow();
  UpdateCover();
  EnterState(state);
  ShowActionBarForState();
  m_fTargetDirty = true;
}

void CombatManager::ExitState(State prev, State next) {
  switch (prev) {
    case State::Nil: {
      const CombatDescription* desc = s_combatdesc.get();
      m_strWinSound = desc && desc->winsound ? *desc->winsound : defaultWinSound;
      m_strLoseSound = desc && desc->losesound ? *desc->losesound : defaultLoseSound;
      // Leaving Nil makes a new "combat" record, so flags that scripts set in one fight do not
      // carry into the next.
      m_dataCombatNamespace = std::make_shared<MData>(MData::FLAGS, "combat");
      if (engine::GameObject* panel = endCombat.get()) panel->SetActive(false);
      break;
    }
    case State::ReadyToStart: {
      // NextTurn increments before use, so the first turn is number 0.
      m_iTurnCur = -1;
      PlaceActors();
      if (m_aryActorEnemySide.empty()) {
        m_fPlayerSideFirst = true;
      } else if (m_aryActorPlayerSide.empty()) {
        m_fPlayerSideFirst = false;
      } else {
        // The first actor of each side is compared, and a tie goes to the player side: speeds 5
        // and 5 let it begin. PrefightScript may still change the outcome.
        m_fPlayerSideFirst = m_aryActorPlayerSide.front()->speed() >= m_aryActorEnemySide.front()->speed();
        m_gridposPlayerTarget = m_aryActorEnemySide.front()->GetInt(KEY_GRID_POSITION, 0);
        SetupActionButtons(m_aryActorPlayerSide.front().get());
      }
      LogLine(MPlayer::StrParagraph("ui_titlecard_combat", &MPlayer::instance()));
      break;
    }
    case State::NextEffect:
      // The effect list survives the trips to HandleEffect and back, and is dropped on any other
      // way out, so the next actor builds its own.
      if (next != State::HandleEffect) m_arySei.reset();
      break;
    case State::PlayerInput:
      if (MActor* cur = actorCur()) cur->RemoveKey(KEY_IS_CURRENT_ACTOR);
      ClearTargets();
      break;
    case State::Done:
    case State::Exit:
      // Going from Done to Exit keeps the end panel and the blur; only leaving that pair takes
      // them down. m_fBlurPushed matches each PopBlur with one earlier push.
      if (next != State::Done && next != State::Exit) {
        ShowEndPanel(false);
        if (m_fBlurPushed) {
          m_fBlurPushed = false;
          RenderServices::Instance().PopBlur();
        }
      }
      break;
    default:
      break;
  }
}

void CombatManager::EnterState(State state) {
  switch (state) {
    case State::Nil:
      CombatSpeechBubble::DestroyAll();
      break;
    case State::ReadyToStart: {
      MPlayer& player = MPlayer::instance();
      const int32_t n = player.GetInt(KEY_FIGHT_COUNTER, 0);
      // The count is read before it is raised, so the help shows while the stored counter is 0, 1
      // or 2: the first three fights of a player who starts at zero.
      m_fShowDoItHelp = n < 3;
      player.SetInt(KEY_FIGHT_COUNTER, n + 1);
      SetupGridShootables();
      break;
    }
    case State::OnStartFight: {
      // Copies: a "getready" script may change the roster.
      for (const auto& side : {m_aryActorPlayerSide, m_aryActorEnemySide})
        for (const std::shared_ptr<MActor>& a : side)
          if (std::optional<std::string> s = a->GetString("getready"); s && !s->empty())
            RunScript(*s, a.get(), nullptr, std::nullopt, nullptr);
      break;
    }
    case State::PrefightScript: {
      // The script runs as the first actor of the player side, so without one it is skipped. The
      // first enemy, if there is one, is its target.
      if (m_aryActorPlayerSide.empty()) break;
      std::shared_ptr<MActor> first = m_aryActorPlayerSide.front();
      std::shared_ptr<MEvalContext> ectx =
          EctxPrepare(first.get(), m_aryActorEnemySide.empty() ? nullptr : m_aryActorEnemySide.front().get());
      {
        MEvalContextPusher push(ectx);
        // The computed order is offered to the script as a flag, and whatever the flag holds after
        // the run is taken as the final order. If the key is gone, the computed order stands.
        MEvalContext::SetBool("dialog_state.playergoesfirst", m_fPlayerSideFirst);
      }
      RunScript(PREFIGHT_SCRIPT, ectx);
      MEvalContextPusher push(ectx);
      if (MEvalContext::HasKey("dialog_state.playergoesfirst"))
        m_fPlayerSideFirst = MEvalContext::GetBool("dialog_state.playergoesfirst", m_fPlayerSideFirst);
      break;
    }
    case State::NextTurn:
      m_iSideCur = -1;
      ++m_iTurnCur;
      break;
    case State::NextSide:
      ++m_iSideCur;
      // Slots 0 to 9 belong to the player side and 10 to 18 to the other; the start values are one
      // lower because NextActor increments first. With the player side first, side 0 gives true ==
      // true and slots 0 to 9, side 1 gives true == false and slots 10 to 18. With the enemy
      // first, the two swap.
      if (m_fPlayerSideFirst == (m_iSideCur == 0)) {
        m_iActorCur = -1;
        m_iActorSideMax = 10;
      } else {
        m_iActorCur = 9;
        m_iActorSideMax = 19;
      }
      break;
    case State::NextActor:
      m_iEffectCur = -1;
      ++m_iActorCur;
      // Grants the actor its action. AI and PlayerInput clear the flag on entry, so the next pass
      // through NextAction leads to Sleep unless something has set it again.
      m_fReadyForAction = true;
      break;
    case State::Wake:
      if (MActor* cur = actorCur())
        if (std::optional<std::string> s = cur->GetString("wakeup"); s && !s->empty()) QueueScript(*s, cur, nullptr);
      break;
    case State::NextEffect:
      // The first entry for an actor lists the effects it has now, and each return from
      // HandleEffect steps on by one. With two effects the index goes 0, 1, 2, and at 2
      // UpdateState moves to NextAction. An effect gained along the way is not in the list and
      // waits until it is built again.
      if (m_arySei) {
        ++m_iEffectCur;
      } else {
        m_arySei.emplace();
        if (MActor* cur = actorCur())
          for (const StatusEffectInfo& sei : StatusEffects::effects())
            if (cur->HasKey(sei.id)) m_arySei->push_back(sei);
        m_iEffectCur = 0;
      }
      break;
    case State::HandleEffect:
      // An effect without a script queues nothing, so the state passes straight on at its next
      // check.
      if (m_arySei && m_iEffectCur >= 0 && m_iEffectCur < static_cast<int32_t>(m_arySei->size()))
        if (const std::string& s = (*m_arySei)[static_cast<size_t>(m_iEffectCur)].scriptName; !s.empty())
          QueueScript(s, actorCur(), nullptr);
      break;
    case State::AI:
      m_fReadyForAction = false;
      ClearTargets();
      if (MActor* cur = actorCur())
        if (std::optional<std::string> s = cur->GetString("ai"); s && !s->empty()) QueueScript(*s, cur, nullptr);
      break;
    case State::PlayerInput:
      // The mark lasts only while input is awaited, as ExitState removes it again.
      // CombatActorDisplay reads a current-actor flag from the same record to show its marker.
      if (MActor* cur = actorCur()) cur->SetBool(KEY_IS_CURRENT_ACTOR, true);
      m_fReadyForAction = false;
      m_fPlayerActionTaken = false;
      UpdateApLine(actorCur());
      SetupActionButtons(actorCur());
      break;
    case State::Sleep:
      if (MActor* cur = actorCur())
        if (std::optional<std::string> s = cur->GetString("sleep"); s && !s->empty())
          QueueScript(*s, cur, m_dataTarget.get());
      break;
    case State::Done: {
      // Drops what is still pending in ScriptQueue; entries in m_queueQs are not touched here and
      // still run in UpdateEvents.
      ScriptQueue::ClearAllQueues();
      if (!m_fBlurPushed) {
        m_fBlurPushed = true;
        RenderServices::Instance().PushBlur();
      }
      ShowEndPanel(true);
      const std::string& sound = m_combatresult == CombatResult::Won ? m_strWinSound : m_strLoseSound;
      // Without an end sound the "music" key is left alone as well.
      if (!sound.empty()) {
        if (MWaa* waa = WaaServices::Instance().LoadedWaa()) waa->RemoveKey("music");
        if (SoundPlayer* sp = SoundPlayer::instance()) sp->PlaySoundUI(sound);
      }
      break;
    }
    case State::Exit:
      CombatSpeechBubble::DestroyAll();
      // Listeners get the result from inside this state change and may destroy the manager, so
      // callers up the stack have to check before they touch it again.
      onCompleteCombat.Invoke(m_combatresult);
      break;
    default:
      break;
  }
}

void CombatManager::OnEndCombatButton() {
  if (m_state == State::Done) SetState(State::Exit);
}

// ---- Transitions and the per-frame step --------------------------------------------------------

void CombatManager::UpdateState() {
  // Takes several transitions in one frame, so states without a wait cost no time, and returns as
  // soon as a pass leaves the state unchanged. The bound keeps a cycle of states that never wait
  // from hanging the frame.
  for (int n = 0; n < MAX_STATE_CHANGES_PER_FRAME; ++n) {
    const State before = m_state;
    switch (m_state) {
      // Defeat is tested only between steps, not while a script or the player's choice is pending.
      // If it strikes, m_state is already Done and the second switch acts on that.
      case State::NextTurn: case State::NextSide: case State::NextActor: case State::NextEffect:
      case State::NextAction: case State::EndActor:
        FTestDefeat();
        break;
      default:
        break;
    }
    MActor* cur = actorCur();
    // Read again on each pass, because the previous transition may have moved on to another actor.
    // An empty slot is treated like a corpse: it gets no turn.
    const bool fGone = !cur || cur->isCorpse();
    switch (m_state) {
      case State::ReadyToStart: SetState(State::OnStartFight); break;
      case State::OnStartFight: SetState(State::StartDelay); break;
      case State::StartDelay:
        if (DialogNow() > m_tState + startDelay) SetState(State::PrefightScript);
        break;
      case State::PrefightScript:
        if (FIsEventQueueEmpty()) SetState(State::NextTurn);
        break;
      case State::NextTurn: SetState(State::NextSide); break;
      // Sides 0 and 1 act; an index of 2 means both have had their turn.
      case State::NextSide: SetState(m_iSideCur == 2 ? State::NextTurn : State::NextActor); break;
      case State::NextActor:
        // The limit is exclusive: with a limit of 10, slot 9 still acts and 10 ends the side.
        if (m_iActorCur >= m_iActorSideMax)
          SetState(State::NextSide);
        else
          SetState(fGone ? State::EndActor : State::Wake);
        break;
      case State::Wake:
        if (FIsEventQueueEmpty()) SetState(State::NextEffect);
        break;
      case State::NextEffect:
        if (fGone)
          SetState(State::EndActor);
        else if (m_arySei && m_iEffectCur < static_cast<int32_t>(m_arySei->size()))
          SetState(State::HandleEffect);
        else
          SetState(State::NextAction);
        break;
      case State::HandleEffect:
        if (FIsEventQueueEmpty()) SetState(State::NextEffect);
        break;
      case State::NextAction:
        if (fGone)
          SetState(State::EndActor);
        else if (!m_fReadyForAction)
          SetState(State::Sleep);
        else
          SetState(cur->isPlayerControlled() ? State::PlayerInput : State::AI);
        break;
      case State::AI:
        if (FIsEventQueueEmpty()) SetState(State::NextAction);
        break;
      case State::PlayerInput:
        // A chosen action shows up here as a pending script. Once that is done, PlayerAction
        // returns to NextAction, which decides between another input and Sleep.
        if (!FIsEventQueueEmpty())
          SetState(State::PlayerAction);
        else if (!haveOptions())
          SetState(State::Sleep);
        break;
      case State::PlayerAction:
        if (FIsEventQueueEmpty()) SetState(State::NextAction);
        break;
      case State::Sleep:
        if (FIsEventQueueEmpty()) SetState(State::EndActor);
        break;
      case State::EndActor: SetState(State::NextActor); break;
      case State::Done:
        // The half second keeps a key pressed in the heat of the fight from dismissing the end
        // panel at once.
        if (DialogNow() > m_tState + 0.5 && Controls::ui().anyKeyDown()) SetState(State::Exit);
        break;
      case State::Nil:
      case State::Exit:
        break;
    }
    if (m_state == before) return;
  }
}

void CombatManager::OnUpdate() {
  // Menu keys, the action bar, state changes and scripts can each end the fight and destroy this
  // object, so the Ref is checked after each of them before a member is read.
  engine::Ref<CombatManager> self(this);
  if (FInTurnStates(m_state)) Gulchward::HandleMenuKeys();
  if (!self.get()) return;
  // While the World clock stands still, neither states nor scripts advance.
  if (ClockState::Rdt(ClockState::Clock::World) <= 1e-8 || m_state == State::Exit || m_state == State::Nil) return;
  // A forced result overrides the defeat tests and ends the fight from whatever state it is in.
  if (m_combatresultForce != CombatResult::Nil && m_state != State::Done) {
    m_combatresult = m_combatresultForce;
    SetState(State::Done);
  }
  if (m_state == State::PlayerInput && haveOptions()) UpdateActionBarKeys();
  if (!self.get()) return;
  UpdateState();
  if (!self.get() || m_state == State::Exit) return;
  // Runs after the state step, so a script queued on entering Wake, say, runs in the same frame.
  // UpdateState sees the empty queue in the next frame and moves on.
  UpdateEvents();
  if (!self.get()) return;
  // The acceptance test of the Next key belongs to the selected action; without one, only the
  // arrow keys move the cursor.
  if (m_state == State::PlayerInput && m_gridposPlayerTarget >= 1 && m_gridposPlayerTarget <= LAST_GRIDPOS) {
    CombatActionButton* cab = CombatActionButton::selected();
    MActor* cur = actorCur();
    UpdateTargetCursor(cab ? std::function<bool(MActor*)>([cab, cur](MActor* a) { return cab->FIsTargetOK(cur, a); })
                           : std::function<bool(MActor*)>());
  }
  if (m_fTargetDirty) {
    // Cleared before the refresh, so a change marked during it is kept for the next frame.
    m_fTargetDirty = false;
    UpdateTargets();
    AfterTargetRefresh();
  }
}
