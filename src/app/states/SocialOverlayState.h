#pragma once
// Open while the storefront overlay is up: pauses the Dialog clock (by its flag) and closes
// itself once the overlay has gone.

#include "app/states/GameState.h"

class SocialOverlayState : public GameState {
 public:
  static constexpr const char* NAME = "steam_overlay";

  SocialOverlayState() : GameState(NAME, GameStateFlags::PauseDialog) {}
  void OnUpdate() override;
};
