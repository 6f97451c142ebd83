/*
 * Runs the inventory screen from push to pop, in a pointer or a controller form. The two forms are
 * different component types, so each has its own reference and at most one is set per push. The
 * screen's close event leads to a pop, which closes the form before destroying its object.
 */
#include "menus/states/InventoryState.h"

#include "app/Gulchward.h"
#include "app/states/GameStateFlags.h"
#include "menus/inventory/Inventory.h"
#include "menus/inventory/InventorySwitch.h"
#include "menus/states/MenuScreen.h"
#include "ui/DialogServices.h"

using F = GameStateFlags;

InventoryState::InventoryState()
    : MenuOverlayState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup) {}

void InventoryState::OnPush() {
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  const bool fGamepad = Gulchward::lastMenuKeyWasFromGamepad;
  if (engine::GameObject* go = MenuScreen::Make(fGamepad ? PREFAB_SWITCH : PREFAB)) {
    m_goScreen = go;
    if (fGamepad)
      m_inventorySwitch = go->GetComponentInChildren<InventorySwitch>(true);
    else
      m_inventory = go->GetComponentInChildren<Inventory>(true);
  }
  // Both checks are skipped when no screen was made or the component was not found; the state then
  // runs without a subscription.
  if (Inventory* screen = m_inventory.get()) m_closeToken = screen->onClose.Subscribe([this] { OnClose(); });
  if (InventorySwitch* screen = m_inventorySwitch.get()) m_closeToken = screen->onClose.Subscribe([this] { OnClose(); });
  MenuScreen::Play(UISound::INVENTORYOPEN);
}

void InventoryState::OnUpdate() {
  DialogServices& dialogs = DialogServices::Instance();
  // While the item popup is up, the base update does not run, so its key handling cannot act on
  // the inventory beneath. The existence check comes before the trigger check.
  if (dialogs.FExists(DialogServices::Window::InventoryPopup) &&
      dialogs.FIsTriggered(DialogServices::Window::InventoryPopup))
    return;
  MenuOverlayState::OnUpdate();
}

void InventoryState::OnPop() {
  MenuScreen::Play(UISound::INVENTORYCLOSE);
  if (Inventory* screen = m_inventory.get()) {
    screen->onClose.Unsubscribe(m_closeToken);
    // The screen gets its own close call while its object still exists, and after the
    // unsubscription, so the event cannot come back here.
    screen->OnClose();
  }
  if (InventorySwitch* screen = m_inventorySwitch.get()) {
    screen->onClose.Unsubscribe(m_closeToken);
    screen->OnClose();
  }
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_inventory = nullptr;
  m_inventorySwitch = nullptr;
  m_goScreen = nullptr;
}

void InventoryState::OnClose() { PopSelf(); }
