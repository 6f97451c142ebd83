/*
 * Builds the saved-game menu from one of two prefabs, preselects the last save and routes the
 * menu's buttons to OnButton. The menu sits under the UI root, and a Ref to it is checked before
 * each use.
 */
#include "app/states/LoadState.h"

#include "app/assets/PrefabLoader.h"
#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

using F = GameStateFlags;

LoadState::LoadState(bool fGamepad)
    : MenuOverlayState(NAME, F::Default | F::BlurWorld | F::PauseWorld), m_fGamepadStyle(fGamepad) {}

void LoadState::OnPush() {
  ScreenServices& screens = ScreenServices::Instance();
  m_loadmenu = PrefabLoader::Instantiate(m_fGamepadStyle ? "prefabs/ui/load_menu_switch" : "prefabs/ui/load_menu",
                                         screens.UIRoot());
  if (engine::GameObject* menu = m_loadmenu.get()) {
    screens.LoadMenuTrySelectSaveFile(*menu, SavedGame::StrLastSaved());
    // The callback holds a bare pointer to this state, so the menu must not call it once the state
    // is gone.
    screens.LoadMenuOnButton(*menu, [this](const std::string& text) { OnButton(text); });
  }
}

void LoadState::OnUpdate() {
  engine::GameObject* menu = m_loadmenu.get();
  if (menu && !ScreenServices::Instance().FLoadMenuHasEntries(*menu)) {
    PopSelf();
    // Returning here keeps the menu keys from running for a state that has just popped itself.
    return;
  }
  MenuOverlayState::OnUpdate();
}

void LoadState::OnButton(const std::string& text) {
  if (text == "back")
    PopSelf();
  else
    engine::Log::Info("LoadState: unhandled button [" + text + "]");
}

void LoadState::OnPop() {
  if (engine::GameObject* menu = m_loadmenu.get()) engine::Destroy(*menu);
}
