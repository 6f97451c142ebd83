#pragma once
// Text measurement shared by the option screens and menus.

#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextMeasure.h"

namespace TextExtensions {

// The widest preferred width among strings laid out with the text's settings at its rectangle's
// width, each stripped of bold and link mark-up first, in the text's units; 0 for an empty list.
float DxMax(const engine::TextSettings& text, const std::vector<std::string>& strings);

// The text without its bold tags and link tags, which take no width when drawn.
std::string StrNoMarkup(std::string_view text);

}  // namespace TextExtensions
