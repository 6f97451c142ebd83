/*
 * Strips bold and link tags from rich text and measures how wide the stripped strings come out.
 * StrNoMarkup takes out the bold tags first and hands the result to StrNoLinks; DxMax passes each
 * string through it before the generator lays it out.
 */
#include "data/text/TextExtensions.h"

#include <algorithm>

#include "engine/text/TextGenerator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace TextExtensions {

namespace {

// substr stops at the end of s, so a tag cut off there compares unequal; i must not exceed
// s.size(), or substr throws.
bool At(std::string_view s, size_t i, std::string_view what) { return s.substr(i, what.size()) == what; }

std::string StrNoBold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (At(text, i, "<b>")) {
      i += 3;
    } else if (At(text, i, "</b>")) {
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::string StrNoLinks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('<', i);
    if (open == std::string_view::npos) break;
    out.append(text, i, open - i);
    i = open;
    if (At(text, i, "<link") || At(text, i, "</link")) {
      size_t close = text.find('>', i);
      if (close == std::string_view::npos) break;  // no '>' anywhere after: the rest stays
      i = close + 1;
    } else {
      out += text[i++];
    }
  }
  // After a break, i still marks the start of what was not handled, so that tail is copied whole.
  out.append(text, std::min(i, text.size()));
  return out;
}

std::string StrNoMarkup(std::string_view text) {
  if (text.find('<') == std::string_view::npos) return std::string(text);
  return StrNoLinks(StrNoBold(text));
}

float DxMax(engine::Text& text, const std::vector<std::string>& strings) {
  engine::RectTransform* rt = text.rectTransform();
  float width = rt ? rt->size().x : 0.0f;
  engine::TextGenerationSettings settings = text.GetGenerationSettings({width, 0.0f});
  settings.truncate = false;
  float ppu = text.pixelsPerUnit();
  engine::TextGenerator generator;
  float widest = 0.0f;
  for (const std::string& s : strings) {
    // One string that fails to lay out makes the whole result 0, whatever was measured before it.
    if (!generator.Populate(StrNoMarkup(s), settings)) return 0.0f;
    widest = std::max(widest, generator.size().x / ppu);
  }
  return widest;
}

}  // namespace TextExtensions
