#pragma once
// The stack of game states. Only the top state runs each frame. The machine applies the flag
// effects of a state when it becomes the active top (enter) and undoes them when it stops being
// the active top (exit); a transition (IsTransition) slides over the state below without
// exiting or re-entering it.

#include <memory>
#include <string>
#include <vector>

#include "app/states/GameState.h"

class GameStateMachine {
 public:
  static constexpr int MAX_UPDATE_LOOPS = 100;

  GameStateMachine() = default;

  void Push(std::shared_ptr<GameState> stateNew);
  // Pops the top when it bears the name; otherwise nothing.
  void Pop(const std::string& name);
  // Pops the top; the stack must not be empty.
  void PopUnsafe();
  // Pops until the top bears the name (the stack ends empty when none does).
  void PopTo(const std::string& name);
  void PopAll();

  // The top state, or none.
  GameState* state() const { return m_aryState.empty() ? nullptr : m_aryState.back().get(); }
  bool IsState(const std::string& name) const;
  bool HasState(const std::string& name) const;
  // The state nearest the bottom bearing the name, or none.
  GameState* GetState(const std::string& name) const;

  // The per-frame step: runs the top, and the new top when that run changed it (at most
  // MAX_UPDATE_LOOPS runs in one frame).
  void OnUpdate();
  // Asks the states from the top down for the area request.
  [[nodiscard]] bool FTryGetWaareq(WaaRequest& waareq);
  bool allowDebugOverlay() const;
  void LogStates() const {}

  const std::vector<std::shared_ptr<GameState>>& states() const { return m_aryState; }

 private:
  void Enter(GameState& s);
  void Exit(GameState& s);

  std::vector<std::shared_ptr<GameState>> m_aryState;
};
