#pragma once
// The character sheet's game state: blurs and pauses the world while uncovered; closes by the
// menu keys or a "close:" request. The sheet itself is not built yet: an empty overlay stands in.

#include "app/states/MenuOverlayState.h"

class CharacterSheetState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "character_sheet";
  static constexpr const char* PREFAB = "prefabs/ui/character_sheet";
  static constexpr const char* PREFAB_SWITCH = "prefabs/ui/character_sheet_switch";

  CharacterSheetState();
  void OnPush() override;
  void OnPop() override;
  void OnClose() override;
};
