#pragma once
// Making outside bytes safe to show: text that is valid UTF-8, with every broken sequence replaced.

#include <string>
#include <string_view>

namespace engine {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The text with each ill-formed sequence replaced by U+FFFD (one per maximal invalid subpart);
// valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);

}  // namespace engine
