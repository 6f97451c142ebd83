/*
 * Copies string maps and turns them into JSON objects.
 */
#include "data/util/ExtensionMethods.h"

#include <nlohmann/json.hpp>

namespace ExtensionMethods {

StringMap Clone(const StringMap& map) { return map; }

nlohmann::ordered_json Serialize(const StringMap& map) {
  // ordered_json keeps insertion order, while nlohmann's plain json sorts its keys.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : map) object[key] = value;
  return object;
}

}  // namespace ExtensionMethods
