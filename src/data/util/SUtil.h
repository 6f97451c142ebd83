#pragma once
// List helpers.

#include <utility>
#include <vector>

#include "engine/Random.h"

namespace SUtil {

// Shuffles in place: each index i from the front swaps with a uniform index from i to the end.
template <typename T>
void Shuffle(std::vector<T>& list) {
  int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    int j = engine::Random::Range(i, count);
    if (i != j) std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  }
}

}  // namespace SUtil
