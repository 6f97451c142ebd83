#pragma once
// The pieces of a comma-separated line of game data.

#include <string_view>
#include <vector>

// The text between each pair of commas, in order: empty pieces kept, nothing trimmed, no
// escapes; at least one piece. The pieces point into text.
inline std::vector<std::string_view> CommaPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}
