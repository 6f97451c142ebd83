#pragma once
// Shared helpers on the game's string maps.

#include <nlohmann/json_fwd.hpp>

#include "data/util/OrderedMap.h"

namespace ExtensionMethods {

// A copy of the map, in its order, so that a clone never shares its map with its source.
StringMap Clone(const StringMap& map);
// A JSON object with one string field per key, in map order.
nlohmann::ordered_json Serialize(const StringMap& map);

}  // namespace ExtensionMethods
