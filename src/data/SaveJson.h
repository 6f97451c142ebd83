#pragma once
// The JSON of saves and flag files (nlohmann's ordered form, so fields keep their order) and the
// conversion of JSON objects to record text maps.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/OrderedMap.h"

namespace SaveJson {

using Json = nlohmann::ordered_json;

// The text map of an object: a string keeps its text, a number becomes its decimal text, a truth
// value "True" or "False"; nested objects, arrays and nulls are left out.
StringMap MapFromObject(const Json& object);

// Appends a field to an object that cannot hold its key yet (the keys come from one map, so they
// differ): no search, where the ordered form's operator[] compares with every field before it.
inline void AppendNew(Json& object, std::string key, Json value) {
  if (!object.is_object()) object = Json::object();
  Json::object_t& fields = *object.get_ptr<Json::object_t*>();
  static_cast<Json::object_t::Container&>(fields).emplace_back(std::move(key), std::move(value));
}

// Parses the whole text (a leading byte-order mark skipped); none, with what is wrong and where in
// error, when it is not one JSON value.
std::optional<Json> Parse(const std::string& text, std::string& error);

}  // namespace SaveJson
