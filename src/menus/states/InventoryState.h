#pragma once
// The inventory's game state: blurs and pauses the world while it is uncovered, makes the
// inventory screen under the interface root when pushed (the controller form when the last menu
// key came from a game controller, else the pointer form), closes it on the screen's close event
// or the menu keys, and destroys it when popped.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "app/states/MenuOverlayState.h"

class Inventory;
class InventorySwitch;

class InventoryState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "inventory";
  static constexpr const char* PREFAB = "prefabs/ui/inventory";
  static constexpr const char* PREFAB_SWITCH = "prefabs/ui/inventory_switch";

  InventoryState();

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;
  void OnClose() override;

  Inventory* inventory() const { return m_inventory.get(); }
  InventorySwitch* inventorySwitch() const { return m_inventorySwitch.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<Inventory> m_inventory;
  engine::Ref<InventorySwitch> m_inventorySwitch;
  int m_closeToken = 0;
};
