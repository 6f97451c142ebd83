#pragma once
// How game-data JSON becomes record text: scalar fields to strings, in document order.

#include <optional>
#include <stdexcept>
#include <string>

#include "data/store/JsonFwd.h"

#include "data/util/OrderedMap.h"

// A failure while reading a game-data file: invalid JSON, a repeated id, a value of the wrong kind.
class DataParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace DataJson {

// The record text of a scalar value; none for null, objects and arrays. Numbers are held as
// single-precision floats and written with at most 7 significant digits.
std::optional<std::string> ScalarText(simdjson::dom::element value);

// The scalar fields of an object, in field order; a repeated field keeps its first place and
// takes the later value.
StringMap MapFromObject(simdjson::dom::object object);

// The text of a JSON string value, or none.
std::optional<std::string> StringOf(simdjson::dom::element value);

}  // namespace DataJson
