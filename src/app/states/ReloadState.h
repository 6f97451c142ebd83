#pragma once
// A reload pause: holds the Console clock and closes the main dialog and the popup for one frame.
// Nothing in the game pushes it.

#include <functional>

#include "app/states/GameState.h"

class ReloadState : public GameState {
 public:
  static constexpr const char* NAME = "reload";

  ReloadState() : GameState(NAME, GameStateFlags::RunApplicationInBackground) {}
  // The reload actions are not used.
  ReloadState(std::function<void()>, bool, std::function<void()>, std::function<void()>) : ReloadState() {}

  void OnPush() override;
  void OnUpdate() override { PopSelf(); }
  void OnPop() override;

 private:
  bool m_fPaused = false;
};
