#pragma once
// The interface sounds that menus and dialogs play through SoundPlayer::PlayUISound; the sound of
// each is a line of the "uisounds" table.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class UISound : int32_t {
  NIL = -1,
  BUTTONCLICK = 0,
  BUTTONSELECT = 1,
  BUTTONDIALOG = 2,
  INVENTORYOPEN = 3,
  INVENTORYCLOSE = 4,
  CHARACTERSHEETOPEN = 5,
  CHARACTERSHEETCLOSE = 6,
  OPTIONSOPEN = 7,
  OPTIONSCLOSE = 8,
  SETTINGSOPEN = 9,
  SETTINGSCLOSE = 10,
  MAPOPEN = 11,
  MAPCLOSE = 12,
  UPGRADESKILL = 13,
  SFXTEST = 14,
  RETURNTOTITLE = 15,
  DELETECHARCHECK = 16,
  DELETECHARUNCHECK = 17,
  DELETECHARBUTTON = 18,
  DELETECHARCONFIRM = 19,
  DELETECHARCANCEL = 20,
  STOREOPEN = 21,
  STORECLOSE = 22,
  STOREBUYITEM = 23,
  STORESELLITEM = 24,
};

inline constexpr std::array<std::string_view, 25> UI_SOUND_NAMES = {
    "BUTTONCLICK",    "BUTTONSELECT",      "BUTTONDIALOG",        "INVENTORYOPEN",    "INVENTORYCLOSE",
    "CHARACTERSHEETOPEN", "CHARACTERSHEETCLOSE", "OPTIONSOPEN",   "OPTIONSCLOSE",     "SETTINGSOPEN",
    "SETTINGSCLOSE",  "MAPOPEN",           "MAPCLOSE",            "UPGRADESKILL",     "SFXTEST",
    "RETURNTOTITLE",  "DELETECHARCHECK",   "DELETECHARUNCHECK",   "DELETECHARBUTTON", "DELETECHARCONFIRM",
    "DELETECHARCANCEL", "STOREOPEN",       "STORECLOSE",          "STOREBUYITEM",     "STORESELLITEM"};

// The interface sound of that name, compared without regard to case ("NIL" included); none for
// any other text.
inline std::optional<UISound> UISoundFromName(std::string_view name) {
  auto equal = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char c = a[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != b[i]) return false;
    }
    return true;
  };
  if (equal(name, "NIL")) return UISound::NIL;
  for (size_t i = 0; i < UI_SOUND_NAMES.size(); ++i)
    if (equal(name, UI_SOUND_NAMES[i])) return static_cast<UISound>(i);
  return std::nullopt;
}
