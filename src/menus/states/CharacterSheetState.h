#pragma once
// The character sheet's game state: blurs and pauses the world while uncovered; makes the
// pointer or the controller sheet (after the device of the last menu key) under the interface
// root when pushed, closes on the sheet's close event, the menu keys or a "close:" request, and
// when popped lets the controller sheet save and destroys the sheet.

#include "app/states/MenuOverlayState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class CharacterSheet;
class CharacterSheetSwitch;

class CharacterSheetState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "character_sheet";
  static constexpr const char* PREFAB = "prefabs/ui/character_sheet";
  static constexpr const char* PREFAB_SWITCH = "prefabs/ui/character_sheet_switch";

  CharacterSheetState();
  void OnPush() override;
  void OnPop() override;
  void OnClose() override;

  CharacterSheet* sheet() const { return m_sheet.get(); }
  CharacterSheetSwitch* sheetSwitch() const { return m_sheetSwitch.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<CharacterSheet> m_sheet;
  engine::Ref<CharacterSheetSwitch> m_sheetSwitch;
  int m_closeToken = 0;
};
