/*
 * Translates key codes to text names and back through one constant table, which also supplies the
 * sorted list of codes. Both lookups scan the table from the top and stop at the first match, so a
 * new key needs one new row and no other change in the functions. The sorted list is built from
 * the same rows on first use and then shared by its callers.
 */
#include "engine/KeyCode.h"

#include <algorithm>

namespace engine::KeyCodes {

namespace {
// One row of the table. The name is a view of a string literal, which lives as long as the
// program, so the views handed out by Name never dangle.
struct Entry {
  KeyCode code;
  std::string_view name;
};

// Keep codes and names unique. With two rows for one code, Name would give the first name only,
// FromName would accept both, and All would list the code twice. The order of the rows does not
// matter to All, which sorts its own copy.
constexpr Entry kEntries[] = {
    {KeyCode::None, "None"},
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Return, "Return"},
    {KeyCode::Pause, "Pause"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"},
    {KeyCode::Quote, "Quote"},
    {KeyCode::Comma, "Comma"},
    {KeyCode::Minus, "Minus"},
    {KeyCode::Period, "Period"},
    {KeyCode::Slash, "Slash"},
    {KeyCode::Digit0, "Digit0"},
    {KeyCode::Digit1, "Digit1"},
    {KeyCode::Digit2, "Digit2"},
    {KeyCode::Digit3, "Digit3"},
    {KeyCode::Digit4, "Digit4"},
    {KeyCode::Digit5, "Digit5"},
    {KeyCode::Digit6, "Digit6"},
    {KeyCode::Digit7, "Digit7"},
    {KeyCode::Digit8, "Digit8"},
    {KeyCode::Digit9, "Digit9"},
    {KeyCode::Semicolon, "Semicolon"},
    {KeyCode::Equals, "Equals"},
    {KeyCode::LeftBracket, "LeftBracket"},
    {KeyCode::Backslash, "Backslash"},
    {KeyCode::RightBracket, "RightBracket"},
    {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::A, "A"},
    {KeyCode::B, "B"},
    {KeyCode::C, "C"},
    {KeyCode::D, "D"},
    {KeyCode::E, "E"},
    {KeyCode::F, "F"},
    {KeyCode::G, "G"},
    {KeyCode::H, "H"},
    {KeyCode::I, "I"},
    {KeyCode::J, "J"},
    {KeyCode::K, "K"},
    {KeyCode::L, "L"},
    {KeyCode::M, "M"},
    {KeyCode::N, "N"},
    {KeyCode::O, "O"},
    {KeyCode::P, "P"},
    {KeyCode::Q, "Q"},
    {KeyCode::R, "R"},
    {KeyCode::S, "S"},
    {KeyCode::T, "T"},
    {KeyCode::U, "U"},
    {KeyCode::V, "V"},
    {KeyCode::W, "W"},
    {KeyCode::X, "X"},
    {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::Delete, "Delete"},
    {KeyCode::Keypad0, "Keypad0"},
    {KeyCode::Keypad1, "Keypad1"},
    {KeyCode::Keypad2, "Keypad2"},
    {KeyCode::Keypad3, "Keypad3"},
    {KeyCode::Keypad4, "Keypad4"},
    {KeyCode::Keypad5, "Keypad5"},
    {KeyCode::Keypad6, "Keypad6"},
    {KeyCode::Keypad7, "Keypad7"},
    {KeyCode::Keypad8, "Keypad8"},
    {KeyCode::Keypad9, "Keypad9"},
    {KeyCode::KeypadPeriod, "KeypadPeriod"},
    {KeyCode::KeypadDivide, "KeypadDivide"},
    {KeyCode::KeypadMultiply, "KeypadMultiply"},
    {KeyCode::KeypadMinus, "KeypadMinus"},
    {KeyCode::KeypadPlus, "KeypadPlus"},
    {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::KeypadEquals, "KeypadEquals"},
    {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::Insert, "Insert"},
    {KeyCode::Home, "Home"},
    {KeyCode::End, "End"},
    {KeyCode::PageUp, "PageUp"},
    {KeyCode::PageDown, "PageDown"},
    {KeyCode::F1, "F1"},
    {KeyCode::F2, "F2"},
    {KeyCode::F3, "F3"},
    {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"},
    {KeyCode::F6, "F6"},
    {KeyCode::F7, "F7"},
    {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"},
    {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"},
    {KeyCode::F12, "F12"},
    {KeyCode::NumLock, "NumLock"},
    {KeyCode::CapsLock, "CapsLock"},
    {KeyCode::ScrollLock, "ScrollLock"},
    {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::RightCommand, "RightCommand"},
    {KeyCode::LeftCommand, "LeftCommand"},
    {KeyCode::PrintScreen, "PrintScreen"},
    {KeyCode::Menu, "Menu"},
    {KeyCode::Mouse0, "Mouse0"},
    {KeyCode::Mouse1, "Mouse1"},
    {KeyCode::Mouse2, "Mouse2"},
    {KeyCode::Mouse3, "Mouse3"},
    {KeyCode::Mouse4, "Mouse4"},
    {KeyCode::PadButton0, "PadButton0"},
    {KeyCode::PadButton1, "PadButton1"},
    {KeyCode::PadButton2, "PadButton2"},
    {KeyCode::PadButton3, "PadButton3"},
    {KeyCode::PadButton4, "PadButton4"},
    {KeyCode::PadButton5, "PadButton5"},
    {KeyCode::PadButton6, "PadButton6"},
    {KeyCode::PadButton7, "PadButton7"},
    {KeyCode::PadButton8, "PadButton8"},
    {KeyCode::PadButton9, "PadButton9"},
    {KeyCode::PadButton10, "PadButton10"},
    {KeyCode::PadButton11, "PadButton11"},
    {KeyCode::PadButton12, "PadButton12"},
    {KeyCode::PadButton13, "PadButton13"},
    {KeyCode::PadButton14, "PadButton14"},
    {KeyCode::PadButton15, "PadButton15"},
};
}  // namespace

// Finds the name by a linear scan. A code and its name round-trip: KeyCode::Tab gives "Tab", and
// FromName("Tab") gives KeyCode::Tab again.
std::string_view Name(KeyCode code) {
  for (const Entry& e : kEntries)
    if (e.code == code) return e.name;
  // A code without a row has the empty name. No row uses that name, so FromName turns it into
  // nullopt and not into some key.
  return "";
}

// The comparison is exact and case-sensitive: "Escape" is found, "escape" is not.
std::optional<KeyCode> FromName(std::string_view name) {
  for (const Entry& e : kEntries)
    if (e.name == name) return e.code;
  // An unknown name is kept apart from the name "None", which is found and gives KeyCode::None.
  return std::nullopt;
}

// The codes of the table in rising numeric order, KeyCode::None included. The reference stays
// valid until the program's static objects are destroyed.
const std::vector<KeyCode>& All() {
  // The lambda runs once, on the first call; later calls return the same vector without sorting
  // again.
  static const std::vector<KeyCode> all = [] {
    std::vector<KeyCode> codes;
    for (const Entry& e : kEntries) codes.push_back(e.code);
    // Orders by the enumerators' numeric values, which need not follow the order of the rows.
    std::sort(codes.begin(), codes.end());
    return codes;
  }();
  return all;
}

}  // namespace engine::KeyCodes
