/*
 * Passes the button's press on to the game instance; without one, nothing happens.
 */
#include "ui/title/ExitGameButton.h"

#include "app/Gulchward.h"
#include "engine/core/Reflect.h"

void ExitGameButton::ExitGame() {
  if (Gulchward::instance) Gulchward::instance->QuitGame();
}

void ExitGameButton::Reflect(engine::Reflector& r) { r.Handler("ExitGame", &ExitGameButton::ExitGame); }
