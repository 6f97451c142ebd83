/*
 * Converts parsed save JSON to record text maps and wraps the engine's parser, so that a failure
 * comes back as none with a description in error.
 */
#include "data/SaveJson.h"

#include "data/NumberText.h"
#include "engine/JsonText.h"

namespace SaveJson {

StringMap MapFromObject(const Json& object) {
  StringMap map;
  // Anything but an object gives an empty map rather than a failure.
  if (!object.is_object()) return map;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const Json& v = it.value();
    if (v.is_string())
      map.Set(it.key(), v.get<std::string>());
    else if (v.is_number_integer())
      map.Set(it.key(), v.is_number_unsigned() ? std::to_string(v.get<uint64_t>()) : NumberText::FormatInt(v.get<int64_t>()));
    else if (v.is_number_float())
      map.Set(it.key(), NumberText::FormatDouble(v.get<double>()));
    else if (v.is_boolean())
      map.Set(it.key(), v.get<bool>() ? "True" : "False");
  }
  return map;
}

std::optional<Json> Parse(const std::string& text, std::string& error) {
  Json json;
  engine::JsonText::Problem problem;
  if (!engine::JsonText::Parse(text, json, problem)) {
    error = problem.Describe();
    return std::nullopt;
  }
  return json;
}

}  // namespace SaveJson
