/*
 * Keeps the states in a vector whose back is the active one. Push and PopUnsafe make the changes,
 * and the other pops go through PopUnsafe; both use Enter and Exit to apply and undo a state's
 * flag effects. Hooks may themselves push and pop, so local shared pointers keep a state alive and
 * its Entered mark shows what has been done already.
 */
#include "app/states/GameStateMachine.h"

#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "engine/core/Time.h"
#include "render/RenderServices.h"

void GameStateMachine::Push(std::shared_ptr<GameState> stateNew) {
  if (!stateNew) return;
  std::shared_ptr<GameState> top = m_aryState.empty() ? nullptr : m_aryState.back();
  // A state being popped has already been exited: a push from its pop hook must not exit it again.
  if (top && top->state == GameState::GameStateState::Entered && !top->F(GameStateFlags::IsTransition) &&
      !stateNew->F(GameStateFlags::IsTransition))
    Exit(*top);
  m_aryState.push_back(stateNew);
  // True at the first push only: a state object pushed again gets neither OnPush nor a new legend
  // group, just Enter.
  if (!stateNew->statemachineCur) {
    stateNew->statemachineCur = this;
    stateNew->state = GameState::GameStateState::Pushed;
    if (stateNew->F(GameStateFlags::HideUIAtPush)) RenderServices::Instance().HideUIImmediately();
    if (stateNew->F(GameStateFlags::NewControlLegendGroup)) stateNew->controlGroup = ControlLegend::NGroupPush();
    stateNew->OnPush();
  }
  Enter(*stateNew);
}

void GameStateMachine::Enter(GameState& s) {
  s.state = GameState::GameStateState::Entered;
  s.OnEnter();
  if (s.F(GameStateFlags::BlurWorld)) RenderServices::Instance().PushBlur();
  if (s.F(GameStateFlags::FadeUI)) RenderServices::Instance().PushFadeUI();
  if (s.F(GameStateFlags::HideWorldAtPush)) RenderServices::Instance().HideWorldImmediately();
  if (s.F(GameStateFlags::FadeWorld)) RenderServices::Instance().PushFadeWorld();
  if (s.F(GameStateFlags::PauseWorld)) ClockState::PushPause(ClockState::Clock::World);
  if (s.F(GameStateFlags::PauseDialog)) ClockState::PushPause(ClockState::Clock::Dialog);
  if (s.F(GameStateFlags::DisableUIInput)) Controls::PushDisableUIKeys();
  // Assigned, not paired with an undo in Exit: the state entered last decides.
  engine::Application::runInBackground = s.F(GameStateFlags::RunApplicationInBackground);
}

// Undoes the paired effects of Enter in reverse. The flags are read anew, so a flag with such an
// effect must not change while the state is entered, or pushes and pops no longer match.
void GameStateMachine::Exit(GameState& s) {
  s.state = GameState::GameStateState::Pushed;
  if (s.F(GameStateFlags::DisableUIInput)) Controls::PopDisableUIKeys();
  if (s.F(GameStateFlags::PauseDialog)) ClockState::PopPause(ClockState::Clock::Dialog);
  if (s.F(GameStateFlags::PauseWorld)) ClockState::PopPause(ClockState::Clock::World);
  if (s.F(GameStateFlags::FadeWorld)) RenderServices::Instance().PopFadeWorld();
  if (s.F(GameStateFlags::FadeUI)) RenderServices::Instance().PopFadeUI();
  if (s.F(GameStateFlags::BlurWorld)) RenderServices::Instance().PopBlur();
  s.OnExit();
}

void GameStateMachine::Pop(const std::string& name) {
  if (!m_aryState.empty() && m_aryState.back()->name == name) PopUnsafe();
}

void GameStateMachine::PopUnsafe() {
  if (m_aryState.empty()) return;  // callers check; never pop an empty stack
  std::shared_ptr<GameState> top = m_aryState.back();
  bool wasTransition = top->F(GameStateFlags::IsTransition);
  Exit(*top);
  // Marked before OnPop runs, so a PopSelf from that hook does nothing.
  top->state = GameState::GameStateState::None;
  if (top->F(GameStateFlags::NewControlLegendGroup)) {
    ControlLegend::NGroupPop(top->controlGroup);
    top->controlGroup = 0;
  }
  top->OnPop();
  // The state's hooks may have changed the stack; remove this state where it stands.
  for (size_t i = m_aryState.size(); i-- > 0;)
    if (m_aryState[i] == top) {
      m_aryState.erase(m_aryState.begin() + static_cast<long>(i));
      break;
    }
  // Pushing a transition did not exit the state below, so entering that state here would apply its
  // effects twice.
  if (wasTransition) return;
  // A state the pop hook pushed has been entered by its push already.
  if (!m_aryState.empty() && !m_aryState.back()->F(GameStateFlags::IsTransition) &&
      m_aryState.back()->state != GameState::GameStateState::Entered)
    Enter(*m_aryState.back());
}

// Each step is a full pop: with plain states A, B, C and target A, popping C enters B, which is
// then exited before A is entered.
void GameStateMachine::PopTo(const std::string& name) {
  while (!m_aryState.empty() && m_aryState.back()->name != name) PopUnsafe();
}

void GameStateMachine::PopAll() {
  while (!m_aryState.empty()) PopUnsafe();
}

bool GameStateMachine::IsState(const std::string& name) const {
  return !m_aryState.empty() && m_aryState.back()->name == name;
}

bool GameStateMachine::HasState(const std::string& name) const { return GetState(name) != nullptr; }

// The pointer is borrowed: it does not keep the state alive once popped.
GameState* GameStateMachine::GetState(const std::string& name) const {
  for (const auto& s : m_aryState)
    if (s->name == name) return s.get();
  return nullptr;
}

void GameStateMachine::OnUpdate() {
  for (int loop = 0; loop < MAX_UPDATE_LOOPS; ++loop) {
    if (m_aryState.empty()) return;
    // The copy keeps the state alive while it pops itself: DelayState still reads its members
    // afterwards.
    std::shared_ptr<GameState> top = m_aryState.back();
    top->OnUpdate();
    // Compared by name: a new top with another name runs in the same frame, as when a delay ends.
    // The loop limit stops states that keep replacing each other.
    if (!m_aryState.empty() && m_aryState.back()->name == top->name) return;
  }
}

bool GameStateMachine::FTryGetWaareq(WaaRequest& waareq) {
  for (size_t i = m_aryState.size(); i-- > 0;)
    if (m_aryState[i]->FTryGetWaareq(waareq)) return true;
  return false;
}

// Only the top counts, so a DelayState over character creation turns the overlay off.
bool GameStateMachine::allowDebugOverlay() const {
  return m_aryState.empty() || m_aryState.back()->F(GameStateFlags::AllowDebugOverlay);
}
