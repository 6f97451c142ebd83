#pragma once
// The rows of the game-option toggles listed in the bucket "options", which the options screen
// shows. Each line: flag, any of the modifiers "invert", "always", "title", "combat", the display
// name, then optionally the ticked-state and unticked-state tooltips (an outer "(" ... ")" pair is
// removed, so a tooltip may hold commas).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OptionInfo {
  std::string flag;  // the player flag "option_" + flag holds the option's state
  std::string displayName;
  std::optional<std::string> tooltipChecked;
  std::optional<std::string> tooltipUnchecked;
  bool always = false;
  bool invert = false;
  bool title = false;
  bool combat = false;
};

class MOptions {
 public:
  static constexpr const char* BUCKET = "options";

  static inline int32_t s_loadcountLast = -1;
  static inline std::vector<OptionInfo> s_aryOptinfo;

  // The rows, rebuilt when the game data have been loaded again.
  static const std::vector<OptionInfo>& optionInfo();

  static void Reset();
};
