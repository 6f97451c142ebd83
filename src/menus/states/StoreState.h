#pragma once
// The NPC store's game state: holds a world pause and the world blur from push to pop (also
// while another state covers it, such as the store's own confirmations), makes the store screen
// under the interface root when pushed and destroys it when popped. It closes through its
// screen's close event or the menu keys (either way the items the player sold leave the store);
// a "close:" request by name does nothing.

#include "app/states/MenuOverlayState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class NpcStore;

class StoreState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "store";
  static constexpr const char* PREFAB_NAME = "prefabs/ui/npc_store";

  StoreState();
  void OnPush() override;
  void OnPop() override;
  // The store screen's close event.
  void OnCloseUI() { PopSelf(); }

  NpcStore* npcstore() const { return m_npcstore.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<NpcStore> m_npcstore;
  int m_closeToken = 0;
};
