#pragma once
// The game's logical keys. Their names are data: key-mapping texts name keys by them and the
// remapping screen groups and labels keys by splitting them at underscores.

#include <cstdint>
#include <optional>
#include <string_view>

enum class Key : int32_t {
  None = -1,
  Movement_Up = 0,
  Movement_Left,
  Movement_Down,
  Movement_Right,
  Movement_Jump,
  Interact,
  Menus_ShowHideOverlay,
  Menus_CharacterSheet,
  Menus_Inventory,
  Menus_Map,
  Menus_Options,
  Menus_CloseMenu,
  Map_ScrollUp,
  Map_ScrollLeft,
  Map_ScrollDown,
  Map_ScrollRight,
  Map_Wander,
  Map_Select,
  Map_ZoomIn,
  Map_ZoomOut,
  UI_Up,
  UI_Left,
  UI_Down,
  UI_Right,
  UI_ScrollUp,
  UI_ScrollLeft,
  UI_ScrollDown,
  UI_ScrollRight,
  UI_Confirm,
  UI_Sort,
  UI_LeftTrigger,
  UI_RightTrigger,
  Combat_Action_Up,
  Combat_Action_Left,
  Combat_Action_Down,
  Combat_Action_Right,
  Combat_Target_Up,
  Combat_Target_Left,
  Combat_Target_Down,
  Combat_Target_Right,
  Combat_Target_Next,
  Combat_Action,
  Combat_Options,
  Dialog_Button_1,
  Dialog_Button_2,
  Dialog_OptionUp,
  Dialog_OptionDown,
  Dialog_ScrollUp,
  Dialog_ScrollDown,
  Max,  // 49: the number of logical keys
};

namespace KeyNames {

// The enumeration name of a key ("Menus_CloseMenu"), "None" and "Max" included; "" for other values.
std::string_view Name(Key key);
// The key with exactly that name (letter case matters); none for an unknown name.
std::optional<Key> FromName(std::string_view name);

}  // namespace KeyNames
