#include "data/TextExtensions.h"

#include <algorithm>
#include <regex>

namespace TextExtensions {

std::string StrNoMarkup(std::string_view text) {
  static const std::regex bold("</?b>");
  static const std::regex link("</?link[^>]*>");
  std::string s(text);
  if (s.find('<') == std::string::npos) return s;
  s = std::regex_replace(s, bold, "");
  return std::regex_replace(s, link, "");
}

float DxMax(const engine::TextSettings& text, const std::vector<std::string>& strings) {
  float widest = 0.0f;
  for (const std::string& s : strings) widest = std::max(widest, engine::TextMeasure::PreferredWidth(text, StrNoMarkup(s)));
  return widest;
}

}  // namespace TextExtensions
