/*
 * Shows one of two character sheets for as long as the state is pushed. The push picks the prefab
 * by the last menu key's device and subscribes to that sheet's close event, which pops the state.
 * The pop undoes this in turn: unsubscribe, let the controller sheet close, destroy the screen,
 * drop the references.
 */
#include "menus/states/CharacterSheetState.h"

#include "app/Gulchward.h"
#include "app/states/GameStateFlags.h"
#include "menus/charsheet/CharacterSheet.h"
#include "menus/charsheet/SkillListing.h"
#include "menus/states/MenuScreen.h"
#include "ui/DialogServices.h"

using F = GameStateFlags;

CharacterSheetState::CharacterSheetState()
    : MenuOverlayState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup) {}

void CharacterSheetState::OnPush() {
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  SkillListing::DeselectAll();
  const bool fGamepad = Gulchward::lastMenuKeyWasFromGamepad;
  if (engine::GameObject* go = MenuScreen::Make(fGamepad ? PREFAB_SWITCH : PREFAB)) {
    m_goScreen = go;
    if (fGamepad) {
      m_sheetSwitch = go->GetComponentInChildren<CharacterSheetSwitch>(true);
      // At most one of the two sheets is set per push, so a single token serves both.
      if (CharacterSheetSwitch* s = m_sheetSwitch.get()) m_closeToken = s->onClose.Subscribe([this] { OnClose(); });
    } else {
      m_sheet = go->GetComponentInChildren<CharacterSheet>(true);
      if (CharacterSheet* s = m_sheet.get()) m_closeToken = s->onClose.Subscribe([this] { OnClose(); });
    }
  }
  MenuScreen::Play(UISound::CHARACTERSHEETOPEN);
}

void CharacterSheetState::OnPop() {
  MenuScreen::Play(UISound::CHARACTERSHEETCLOSE);
  if (CharacterSheet* s = m_sheet.get()) s->onClose.Unsubscribe(m_closeToken);
  if (CharacterSheetSwitch* s = m_sheetSwitch.get()) {
    // Unsubscribing comes first, so a close event raised by the sheet's own OnClose could not ask
    // for a second pop.
    s->onClose.Unsubscribe(m_closeToken);
    s->OnClose();
  }
  SkillListing::DeselectAll();
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_goScreen = nullptr;
  m_sheet = nullptr;
  m_sheetSwitch = nullptr;
}

void CharacterSheetState::OnClose() { PopSelf(); }
