#include "menus/states/CharacterSheetState.h"

#include "app/states/GameStateFlags.h"
#include "menus/states/MenuScreen.h"
#include "ui/DialogServices.h"

using F = GameStateFlags;

CharacterSheetState::CharacterSheetState()
    : MenuOverlayState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup) {}

void CharacterSheetState::OnPush() {
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  MenuScreen::ReportNotBuilt(NAME);
  MenuScreen::Play(UISound::CHARACTERSHEETOPEN);
}

void CharacterSheetState::OnPop() { MenuScreen::Play(UISound::CHARACTERSHEETCLOSE); }

void CharacterSheetState::OnClose() { PopSelf(); }
