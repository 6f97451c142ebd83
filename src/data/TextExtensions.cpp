/*
 * Measures how wide a set of strings gets in a text element, removing bold and link tags before
 * each layout.
 */
#include "data/TextExtensions.h"

#include <algorithm>
#include <regex>

#include "engine/text/TextGenerator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace TextExtensions {

std::string StrNoMarkup(std::string_view text) {
  static const std::regex bold("</?b>");
  static const std::regex link("</?link[^>]*>");
  std::string s(text);
  // Without a '<' there is no tag to remove, so both regex passes are skipped.
  if (s.find('<') == std::string::npos) return s;
  s = std::regex_replace(s, bold, "");
  return std::regex_replace(s, link, "");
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
    // The generator's size is divided into text units: 200 at 2 pixels per unit counts as 100.
    widest = std::max(widest, generator.size().x / ppu);
  }
  return widest;
}

}  // namespace TextExtensions
