#pragma once
// The JSON types that record headers name in their signatures, declared without the readers
// themselves: simdjson.h and nlohmann/json.hpp are included only by the .cpp files that read or
// write JSON, so that the many files that only use records compile without them.

#include <nlohmann/json_fwd.hpp>

namespace simdjson::dom {
class element;
class object;
class array;
}  // namespace simdjson::dom
