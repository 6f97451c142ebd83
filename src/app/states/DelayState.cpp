/*
 * Waits on top of the stack, then gives way to a held state or action. Being a transition, it
 * leaves the state below entered, and a state pushed above it does not restart the wait, since
 * OnEnter is not run again.
 */
#include "app/states/DelayState.h"

#include "app/ClockState.h"
#include "app/states/GameStateMachine.h"
#include "render/RenderServices.h"

namespace {
GameStateFlags DelayFlags(bool fFadeUI) {
  GameStateFlags f = GameStateFlags::IsTransition | GameStateFlags::NewControlLegendGroup;
  return fFadeUI ? f | GameStateFlags::FadeUI : f;
}
}  // namespace

DelayState::DelayState(std::shared_ptr<GameState> stateToPush, float dT, bool fFadeUI)
    : GameState(NAME, DelayFlags(fFadeUI)), m_stateToPush(std::move(stateToPush)), m_dT(dT) {}

DelayState::DelayState(std::function<void()> action, float dT, bool fFadeUI)
    : GameState(NAME, DelayFlags(fFadeUI)), m_action(std::move(action)), m_dT(dT) {}

void DelayState::OnEnter() { m_tEnd = ClockState::T(ClockState::Clock::Dialog) + static_cast<double>(m_dT); }

void DelayState::OnUpdate() {
  if (ClockState::T(ClockState::Clock::Dialog) < m_tEnd) return;
  if (F(GameStateFlags::FadeUI) && !RenderServices::Instance().FIsUIFaderOn()) return;
  // The delay runs on the stack that holds it (the main component's, in the game).
  GameStateMachine* machine = statemachineCur;
  if (!machine) return;
  // Leaving the stack first puts the held state, or whatever the action pushes, directly on the
  // state below. Entered at 12.0 with a delay of 0.5, this happens from 12.5 on.
  machine->PopTo(NAME);
  machine->Pop(NAME);
  if (m_stateToPush) machine->Push(m_stateToPush);
  if (m_action) m_action();
}
