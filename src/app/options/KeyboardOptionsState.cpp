/*
 * Creates the screen from its prefab on push, refreshes it on entry and destroys it on pop. A
 * failed load leaves the references empty, and each step then skips the screen.
 */
#include "app/options/KeyboardOptionsState.h"

#include "app/assets/PrefabLoader.h"
#include "app/options/KeyboardOptions.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"
#include "world/WaaServices.h"

void KeyboardOptionsState::OnPush() {
  if (engine::GameObject* go = PrefabLoader::Instantiate(PREFAB, ScreenServices::Instance().UIRoot())) {
    m_goScreen = go;
    m_keyopts = go->GetComponentInChildren<KeyboardOptions>(true);
  }
  if (KeyboardOptions* screen = m_keyopts.get()) screen->onClose = [this] { PopSelf(); };
}

void KeyboardOptionsState::OnEnter() {
  if (KeyboardOptions* screen = m_keyopts.get()) screen->Refresh();
}

void KeyboardOptionsState::OnPop() {
  WaaServices& waa = WaaServices::Instance();
  if (waa.FExists()) waa.UpdateElementsAfterScript();
  if (KeyboardOptions* screen = m_keyopts.get()) {
    // Cleared first so that OnClose only hides the dropdown list and does not ask for another pop.
    screen->onClose = nullptr;
    screen->OnClose();
  }
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_keyopts = nullptr;
}
