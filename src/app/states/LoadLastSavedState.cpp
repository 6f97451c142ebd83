/*
 * Asks for the last saved id again on each update, so a save that vanishes during the fade pops
 * the state instead of starting gameplay.
 */
#include "app/states/LoadLastSavedState.h"

#include "app/Gulchward.h"
#include "data/saves/SavedGame.h"
#include "render/RenderServices.h"

void LoadLastSavedState::OnUpdate() {
  std::optional<std::string> id = SavedGame::StrLastSaved();
  if (!id || id->empty()) {
    PopSelf();
    return;
  }
  if (RenderServices::Instance().FIsUIFaderOn() && Gulchward::instance) Gulchward::instance->StartGameplay(*id);
}
