#pragma once
// The live list of a kind of sorter: walked from last to first, each destroyed entry replaced by
// the last one and the list shortened, so every live entry is visited once.

#include <vector>

#include "engine/core/Ref.h"

template <typename T, typename Fn>
void WalkSorters(std::vector<engine::Ref<T>>& list, Fn fn) {
  for (size_t i = list.size(); i-- > 0;) {
    while (i < list.size() && !list[i]) {
      list[i] = list.back();
      list.pop_back();
    }
    if (i < list.size()) fn(*list[i]);
  }
}
