#pragma once
// A screen or mode of the game: a name, flags and hooks called by the game-state stack.
// States are created by whoever pushes them (as shared pointers) and dropped when popped.

#include <cstdint>
#include <memory>
#include <string>

#include "app/states/GameStateFlags.h"

class GameStateMachine;
class WaaRequest;

class GameState {
 public:
  enum class GameStateState : int32_t { None = 0, Pushed = 1, Entered = 2 };

  GameState(std::string name, GameStateFlags flags);
  virtual ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  std::string name;
  GameStateFlags flags;
  GameStateMachine* statemachineCur = nullptr;  // set at the first push, never cleared
  int32_t controlGroup = 0;
  GameStateState state = GameStateState::None;

  bool F(GameStateFlags want) const { return FHasFlags(flags, want); }
  void AddFlags(GameStateFlags add) { flags |= add; }
  void RemoveFlags(GameStateFlags remove) { flags &= ~remove; }

  // Pops the top of the owning stack when the top bears this state's name.
  void PopSelf();
  // Pushes a state on the owning stack; nothing without one.
  void PushState(std::shared_ptr<GameState> stateNew);

  // Whether this state supplies the area request (the base does not).
  [[nodiscard]] virtual bool FTryGetWaareq(WaaRequest& waareq);
  virtual void OnPush() {}
  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnExit() {}
  virtual void OnPop() {}
  virtual void OnClose() {}
};
