#pragma once
// The button that quits the game.

#include "engine/core/Component.h"

class ExitGameButton : public engine::Component {
 public:
  void ExitGame();
  void Reflect(engine::Reflector& r) override;
};
