#include "menus/states/InventoryState.h"

#include "app/Gulchward.h"
#include "app/states/GameStateFlags.h"
#include "menus/inventory/Inventory.h"
#include "menus/states/MenuScreen.h"
#include "ui/DialogServices.h"

using F = GameStateFlags;

InventoryState::InventoryState()
    : MenuOverlayState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup) {}

void InventoryState::OnPush() {
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  // The controller screen is not built yet: the pointer screen serves both.
  if (Gulchward::lastMenuKeyWasFromGamepad) MenuScreen::ReportNotBuilt(PREFAB_SWITCH);
  if (engine::GameObject* go = MenuScreen::Make(PREFAB)) {
    m_goScreen = go;
    m_inventory = go->GetComponentInChildren<Inventory>(true);
  }
  if (Inventory* screen = m_inventory.get()) m_closeToken = screen->onClose.Subscribe([this] { OnClose(); });
  MenuScreen::Play(UISound::INVENTORYOPEN);
}

void InventoryState::OnUpdate() {
  DialogServices& dialogs = DialogServices::Instance();
  if (dialogs.FExists(DialogServices::Window::InventoryPopup) &&
      dialogs.FIsTriggered(DialogServices::Window::InventoryPopup))
    return;
  MenuOverlayState::OnUpdate();
}

void InventoryState::OnPop() {
  MenuScreen::Play(UISound::INVENTORYCLOSE);
  if (Inventory* screen = m_inventory.get()) {
    screen->onClose.Unsubscribe(m_closeToken);
    screen->OnClose();
  }
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_inventory = nullptr;
  m_goScreen = nullptr;
}

void InventoryState::OnClose() { PopSelf(); }
