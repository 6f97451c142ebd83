/*
 * Turns parsed simdjson values into the text form that records keep. MapFromObject passes each
 * field through ScalarText and stores what comes back, while StringOf takes strings alone and
 * converts nothing.
 */
#include "data/DataJson.h"

#include <simdjson.h>

#include "data/NumberText.h"

namespace DataJson {

std::optional<std::string> ScalarText(simdjson::dom::element value) {
  using T = simdjson::dom::element_type;
  switch (value.type()) {
    case T::STRING:
      return std::string(std::string_view(value.get_string().value_unsafe()));
    case T::INT64: {
      // Integers below ten million are exact as floats and print as themselves: skip the float form.
      int64_t n = value.get_int64().value_unsafe();
      // Both bounds are exclusive: 9999999 takes this path, 10000000 the float one.
      if (n > -10000000 && n < 10000000) return NumberText::FormatInt(n);
      // The cast rounds to the nearest float, so 16777217 is formatted as 16777216.
      return NumberText::FormatFloat(static_cast<float>(n));
    }
    case T::UINT64:
      return NumberText::FormatFloat(static_cast<float>(value.get_uint64().value_unsafe()));
    case T::DOUBLE:
      return NumberText::FormatFloat(static_cast<float>(value.get_double().value_unsafe()));
    case T::BOOL:
      return std::string(value.get_bool().value_unsafe() ? "True" : "False");
    default:
      // Nulls, arrays and nested objects have no text, so MapFromObject leaves their keys out.
      return std::nullopt;
  }
}

StringMap MapFromObject(simdjson::dom::object object) {
  StringMap map;
  map.reserve(object.size() + 1);  // room for the "id" the record adds
  for (auto field : object) {
    // A key that occurs twice keeps its first position but takes the later value.
    if (auto text = ScalarText(field.value)) map.Set(field.key, std::move(*text));
  }
  return map;
}

std::optional<std::string> StringOf(simdjson::dom::element value) {
  std::string_view s;
  if (value.get_string().get(s) != simdjson::SUCCESS) return std::nullopt;
  return std::string(s);
}

}  // namespace DataJson
