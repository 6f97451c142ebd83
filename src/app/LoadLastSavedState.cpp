/*
 * Starts the last saved game once the UI fader is on, retrying each update; without a save the
 * state pops itself.
 */
#include "app/LoadLastSavedState.h"

#include "app/GameStateHooks.h"
#include "app/Gulchward.h"
#include "data/SavedGame.h"

void LoadLastSavedState::OnUpdate() {
  std::optional<std::string> id = SavedGame::StrLastSaved();
  if (!id || id->empty()) {
    PopSelf();
    return;
  }
  if (GameStateHooks::fades().FIsUIFaderOn() && Gulchward::instance) Gulchward::instance->StartGameplay(*id);
}
