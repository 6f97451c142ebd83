#pragma once
// The journal's game state: holds a world pause and the world blur from push to pop; closes by
// the menu keys or a "close:" request. The journal screen is not built yet: an empty overlay
// stands in.

#include "app/states/MenuOverlayState.h"

class JournalState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "journal";
  static constexpr const char* PREFAB = "prefabs/ui/journal";

  JournalState();
  void OnPush() override;
  void OnPop() override;
  void OnClose() override { PopSelf(); }
};
