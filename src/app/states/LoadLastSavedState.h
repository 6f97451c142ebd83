#pragma once
// Continue: once the interface has faded out, starts gameplay with the last saved game; without
// one it closes and the title stays.

#include "app/states/GameState.h"

class LoadLastSavedState : public GameState {
 public:
  static constexpr const char* NAME = "load_last_saved";

  LoadLastSavedState() : GameState(NAME, GameStateFlags::FadeUI) {}
  void OnUpdate() override;
};
