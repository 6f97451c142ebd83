#pragma once
// Display texts for logical keys and key codes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/keys/Key.h"
#include "engine/KeyCode.h"

namespace KeyExtensions {

// Inserts a space before each upper-case letter that follows a lower-case letter since the previous
// upper-case letter (or the start): CloseMenu gives Close Menu, UIScroll stays as it is.
std::string SplitCaps(std::string_view text);
std::optional<std::string> StrSplitCaps(const std::optional<std::string>& text);

// The key's name after its last underscore, through SplitCaps (Menus_CloseMenu gives Close Menu).
std::string Str(Key key);
// The key code's name through SplitCaps (LeftShift gives Left Shift).
std::string Str(engine::KeyCode keyCode);

// The key's name split at every underscore, each piece through SplitCaps; false for None or an
// empty name.
bool FTrySplitMenus(Key key, std::vector<std::string>& parts);

}  // namespace KeyExtensions
