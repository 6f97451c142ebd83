#pragma once
// The NPC store's game state: holds a world pause and the world blur from push to pop (also
// while another state covers it), and closes only through its screen. The store screen is not
// built yet: an empty overlay stands in, closed by the menu keys.

#include "app/states/MenuOverlayState.h"

class StoreState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "store";
  static constexpr const char* PREFAB_NAME = "prefabs/ui/npc_store";

  StoreState();
  void OnPush() override;
  void OnPop() override;
  // The store screen's close event.
  void OnCloseUI() { PopSelf(); }
};
