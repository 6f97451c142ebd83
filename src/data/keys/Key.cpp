/*
 * Translates between logical keys and their enumeration names in both directions, over one table
 * indexed by the key's number. None and Max lie outside the table, so each direction handles them
 * separately.
 */
#include "data/keys/Key.h"

#include <array>

namespace KeyNames {

namespace {
// Entry i must name the key whose value is i, so a key added to the enumeration needs its name at
// the same position here. Too many names fail to compile, but too few compile and leave empty
// names at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Max)> kNames = {
    "Movement_Up",       "Movement_Left",      "Movement_Down",      "Movement_Right",
    "Movement_Jump",     "Interact",           "Menus_ShowHideOverlay", "Menus_CharacterSheet",
    "Menus_Inventory",   "Menus_Map",          "Menus_Options",      "Menus_CloseMenu",
    "Map_ScrollUp",      "Map_ScrollLeft",     "Map_ScrollDown",     "Map_ScrollRight",
    "Map_Wander",        "Map_Select",         "Map_ZoomIn",         "Map_ZoomOut",
    "UI_Up",             "UI_Left",            "UI_Down",            "UI_Right",
    "UI_ScrollUp",       "UI_ScrollLeft",      "UI_ScrollDown",      "UI_ScrollRight",
    "UI_Confirm",        "UI_Sort",            "UI_LeftTrigger",     "UI_RightTrigger",
    "Combat_Action_Up",  "Combat_Action_Left", "Combat_Action_Down", "Combat_Action_Right",
    "Combat_Target_Up",  "Combat_Target_Left", "Combat_Target_Down", "Combat_Target_Right",
    "Combat_Target_Next", "Combat_Action",     "Combat_Options",     "Dialog_Button_1",
    "Dialog_Button_2",   "Dialog_OptionUp",    "Dialog_OptionDown",  "Dialog_ScrollUp",
    "Dialog_ScrollDown",
};
}  // namespace

std::string_view Name(Key key) {
  if (key == Key::None) return "None";
  if (key == Key::Max) return "Max";
  auto i = static_cast<int32_t>(key);
  // An enum can hold a number cast from elsewhere, so the range is checked before indexing.
  if (i < 0 || i >= static_cast<int32_t>(kNames.size())) return "";
  return kNames[static_cast<size_t>(i)];
}

std::optional<Key> FromName(std::string_view name) {
  if (name == "None") return Key::None;
  if (name == "Max") return Key::Max;
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

}  // namespace KeyNames
