/*
 * Splits text at commas outside parentheses, without trimming: "a,f(b,c)" gives "a" and "f(b,c)".
 */
#include "data/ArgSplit.h"

std::vector<std::string> ArgSplitHook::SplitPlain(std::string_view text) {
  std::vector<std::string> pieces;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth <= 0) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Text ending in a comma gets no empty last piece.
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}
