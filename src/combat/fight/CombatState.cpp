/*
 * Runs a fight as one game state, with m_state deciding which callbacks still act. OnPush
 * subscribes to area loads and reloads and registers the state in a static pointer; OnWaaLoaded
 * then builds the manager, and OnUpdate forwards frames to it while it exists. A combat result and
 * OnClose both go through End, which acts once and leaves the teardown to OnPop. Audio rate pushes
 * and pops must stay paired across OnPush, OnEnter and OnPop.
 */
#include "combat/fight/CombatState.h"

#include <typeinfo>

#include "app/ClockState.h"
#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "combat/fight/CombatManager.h"
#include "data/player/MPlayer.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "render/RenderServices.h"
#include "script/MCommand.h"
#include "script/ScriptQueue.h"
#include "ui/ScreenServices.h"
#include "world/WaaServices.h"

namespace {

const bool s_resetRegistered = engine::Resets::Register(&CombatState::ResetStatics);

// Each state's own request number, the same for its whole life.
int32_t NextUid() {
  // The increment comes before the return, so the first state gets 0x4f01 and the next 0x4f02.
  static int32_t s_next = 0x4f00;
  return ++s_next;
}

void PushAudioRate() {
  if (SoundPlayer* sp = SoundPlayer::instance()) sp->PushAudioRate(MPlayer::instance().combatSpeed());
}
void PopAudioRate() {
  if (SoundPlayer* sp = SoundPlayer::instance()) sp->PopAudioRate();
}

}  // namespace

CombatState::CombatState() : GameState(NAME, GameStateFlags::Default), m_uid(NextUid()) { (void)s_resetRegistered; }

CombatState::~CombatState() {
  // Clears the pointer only if it is still this state's, so a state registered later stays
  // registered.
  if (s_combatstate == this) s_combatstate = nullptr;
}

bool CombatState::isActive() { return s_combatstate && !s_combatstate->isEnding(); }

CombatManager* CombatState::combat() const { return m_combat.get(); }

void CombatState::ForceSurrender() {
  if (s_combatstate)
    if (CombatManager* cm = s_combatstate->combat()) cm->ForceSurrender();
}

bool CombatState::FTryGetWaareq(WaaRequest& waareq) {
  waareq = WaaRequest(CombatManager::waaid(), WaaRequestFlags::FadeUI, m_uid);
  return true;
}

void CombatState::OnPush() {
  PushAudioRate();
  RenderServices::Instance().FadeUIForTicks(EXTRA_UI_FADE_TICKS);
  WaaServices& waa = WaaServices::Instance();
  m_subLoaded = waa.SubscribeWaaLoaded([this](MWaa*, bool) { OnWaaLoaded(); });
  m_subReloading = waa.SubscribeWaaReloading([this] { OnWaaReloading(); });
  if (s_combatstate) engine::Log::Error("CombatState pushed while another CombatState is active!");
  s_combatstate = this;
  MCommand::isCombatGoingOn = true;
  m_state = State::Pushed;
}

void CombatState::OnWaaLoaded() {
  if (m_state == State::Ended || m_state == State::Popped) return;
  // A second load would otherwise leave the earlier manager alive beside the new one.
  DestroyManager();
  engine::Transform* root = ScreenServices::Instance().UIRoot();
  engine::GameObject* go = PrefabLoader::Instantiate("prefabs/ui/combat_manager", root);
  CombatManager* cm = go ? go->GetComponent<CombatManager>() : nullptr;
  if (!cm) {
    engine::Log::Error("CombatState: the template [prefabs/ui/combat_manager] has no combat manager");
    if (go) engine::Destroy(go);
    return;
  }
  m_combat = cm;
  // Subscribed before StartCombat, so a result reported during the start is not missed.
  m_tokenComplete = cm->onCompleteCombat.Subscribe([this](CombatResult result) { OnCompleteCombat(result); });
  m_state = State::Started;
  cm->StartCombat();
  UpdateClockRatio();
}

void CombatState::OnWaaReloading() {
  if (m_state == State::Ended || m_state == State::Popped) return;
  DestroyManager();
  ScriptQueue::ClearAllQueues();
  m_state = State::WaitForWaaReload;
}

void CombatState::OnEnter() {
  if (m_state == State::Started) {
    UpdateClockRatio();
    if (CombatManager* cm = m_combat.get()) cm->RefreshOptions();
  }
  // Swaps the pushed rate for one at the current combat speed. Popping first keeps a single entry
  // on the stack, which the pop in OnPop then removes.
  PopAudioRate();
  PushAudioRate();
}

void CombatState::OnUpdate() {
  if (CombatManager* cm = m_combat.get()) cm->OnUpdate();
}

void CombatState::OnCompleteCombat(CombatResult result) {
  if (result == CombatResult::Lost)
    End(CombatManager::losescript(), CombatManager::losescriptState());
  else if (result == CombatResult::Won)
    End(CombatManager::winscript(), CombatManager::winscriptState());
  else
    End(std::nullopt, std::nullopt);
}

void CombatState::OnClose() { End(std::nullopt, std::nullopt); }

void CombatState::End(const std::optional<std::string>& script, const std::optional<std::string>& state) {
  // The first ending wins: a later result or close neither pushes a second delay nor replaces the
  // script already chosen.
  if (isEnding()) return;
  m_state = State::Ended;
  PushState(std::make_shared<DelayState>([this] { PopSelf(); }, 0.0f, true));
  if (script) WaaServices::Instance().RunAfterNextTransition(script, state);
}

void CombatState::OnPop() {
  DestroyManager();
  ScriptQueue::ClearAllQueues();
  // Both callbacks capture this, so they must not outlive the state's time on the stack.
  m_subLoaded.Reset();
  m_subReloading.Reset();
  if (s_combatstate != this)
    engine::Log::Error("CombatState popped while something else (" +
                       std::string(s_combatstate ? typeid(*s_combatstate).name() : "") + ") is the current state!");
  s_combatstate = nullptr;
  MCommand::isCombatGoingOn = false;
  m_state = State::Popped;
  ClockState::SetClockRatio(1, ClockState::Clock::World);
  PopAudioRate();
}

void CombatState::UpdateClockRatio() {
  ClockState::SetClockRatio(MPlayer::instance().combatSpeed(), ClockState::Clock::World);
}

void CombatState::DestroyManager() {
  CombatManager* cm = m_combat.get();
  // The reference is emptied and the result callback removed before the teardown, so nothing that
  // OnDestroy triggers can reach the manager through this state or end the fight. With no manager
  // the call does nothing.
  m_combat = nullptr;
  if (!cm) return;
  if (m_tokenComplete) cm->onCompleteCombat.Unsubscribe(m_tokenComplete);
  m_tokenComplete = 0;
  // The manager's own teardown (its bodies) runs now, not at the end of the frame.
  cm->OnDestroy();
  engine::Destroy(&cm->gameObject());
}
