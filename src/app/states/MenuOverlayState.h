#pragma once
// The game state of the menu screens: each frame it runs the main component's menu hot-keys.

#include <string>

#include "app/states/GameState.h"

class MenuOverlayState : public GameState {
 public:
  MenuOverlayState(std::string name, GameStateFlags flags) : GameState(std::move(name), flags) {}
  void OnUpdate() override;
};
