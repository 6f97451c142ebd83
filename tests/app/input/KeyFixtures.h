#pragma once
// Makes the current key mapping one named "test" that maps each key to its codes, in order (a key
// may come more than once, up to its three codes).

#include <initializer_list>
#include <utility>

#include "data/keys/KeyMapping.h"

inline void UseTestMapping(std::initializer_list<std::pair<Key, engine::KeyCode>> keys) {
  KeyMapping mapping;
  mapping.name = "test";
  for (const auto& [key, code] : keys) mapping.FMapKey(key, code);
  KeyMapping::current = mapping;
}
