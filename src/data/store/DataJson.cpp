#include "data/store/DataJson.h"

#include <simdjson.h>

#include "data/text/NumberText.h"

namespace DataJson {

namespace {

// Points text at the record text of a scalar value, written to buf (FORMAT_ROOM characters) for
// numbers; false for null, objects and arrays.
bool ScalarView(simdjson::dom::element value, char* buf, std::string_view& text) {
  using T = simdjson::dom::element_type;
  switch (value.type()) {
    case T::STRING:
      text = value.get_string().value_unsafe();
      return true;
    case T::INT64: {
      // Integers below ten million are exact as floats and print as themselves: skip the float form.
      int64_t n = value.get_int64().value_unsafe();
      size_t length = n > -10000000 && n < 10000000 ? NumberText::FormatIntTo(n, buf)
                                                     : NumberText::FormatFloatTo(static_cast<float>(n), buf);
      text = std::string_view(buf, length);
      return true;
    }
    case T::UINT64:
      text = std::string_view(buf, NumberText::FormatFloatTo(static_cast<float>(value.get_uint64().value_unsafe()), buf));
      return true;
    case T::DOUBLE:
      text = std::string_view(buf, NumberText::FormatFloatTo(static_cast<float>(value.get_double().value_unsafe()), buf));
      return true;
    case T::BOOL:
      text = value.get_bool().value_unsafe() ? "True" : "False";
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> ScalarText(simdjson::dom::element value) {
  char buf[NumberText::FORMAT_ROOM];
  std::string_view text;
  if (!ScalarView(value, buf, text)) return std::nullopt;
  return std::string(text);
}

StringMap MapFromObject(simdjson::dom::object object) {
  StringMap map;
  map.reserve(object.size() + 1);  // room for the "id" the record adds
  char buf[NumberText::FORMAT_ROOM];
  std::string_view text;
  for (auto field : object) {
    if (ScalarView(field.value, buf, text)) map.SetFrom(field.key, text);
  }
  return map;
}

std::optional<std::string> StringOf(simdjson::dom::element value) {
  std::string_view s;
  if (value.get_string().get(s) != simdjson::SUCCESS) return std::nullopt;
  return std::string(s);
}

}  // namespace DataJson
