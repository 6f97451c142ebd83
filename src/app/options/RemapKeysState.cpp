/*
 * Ties the remapping screen to the state stack: OnPush creates it and makes its onClose pop this
 * state, and OnPop disconnects and destroys it. In between, OnUpdate decides whether the menu keys
 * are handled.
 */
#include "app/options/RemapKeysState.h"

#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/options/RemapKeys.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

void RemapKeysState::OnPush() {
  if (engine::GameObject* go = PrefabLoader::Instantiate(PREFAB, ScreenServices::Instance().UIRoot())) {
    m_goScreen = go;
    m_remapkeys = go->GetComponentInChildren<RemapKeys>(true);
  }
  if (RemapKeys* screen = m_remapkeys.get()) screen->onClose = [this] { PopSelf(); };
}

void RemapKeysState::OnUpdate() {
  RemapKeys* screen = m_remapkeys.get();
  // The second test matters when the screen updates first: the wait is then already over, though
  // the same Escape press is still new.
  if (screen && (screen->isWaitingForBinding() || screen->fBindingEndedThisFrame())) return;
  Gulchward::HandleMenuKeys();
}

void RemapKeysState::OnPop() {
  if (RemapKeys* screen = m_remapkeys.get()) screen->onClose = nullptr;
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_remapkeys = nullptr;
}
