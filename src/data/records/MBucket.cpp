/*
 * Turns JSON array elements or ready-made strings into a list of text lines, then serves them by
 * random pick or by index, answering a bracketed marker text instead of failing when no line fits.
 */
#include "data/records/MBucket.h"

#include <simdjson.h>
#include <cmath>

#include "data/text/NumberText.h"
#include "engine/Random.h"

MBucket::MBucket(std::string id, simdjson::dom::element json) : MData(BUCKET, std::move(id)) {
  simdjson::dom::array array;
  if (json.get_array().get(array) != simdjson::SUCCESS) return;
  for (simdjson::dom::element element : array) lines.push_back(LineFromJson(element));
}

MBucket::MBucket(std::string id, std::vector<std::string> lines) : MData(BUCKET, std::move(id)), lines(std::move(lines)) {}

std::string MBucket::LineFromJson(simdjson::dom::element element) {
  switch (element.type()) {
    case simdjson::dom::element_type::STRING:
      return std::string(std::string_view(element.get_string().value_unsafe()));
    case simdjson::dom::element_type::INT64:
      return NumberText::FormatInt(element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
      return std::to_string(element.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: {
      // Ties go to the even neighbour: 2.5 gives "2" and 3.5 gives "4".
      double rounded = NumberText::RoundHalfEven(element.get_double().value_unsafe());
      // The bound lies just below 2^63 (about 9.223e18), so the cast stays in range; larger values
      // and NaN fail the test and are formatted as doubles.
      if (std::fabs(rounded) < 9.2e18) return NumberText::FormatInt(static_cast<int64_t>(rounded));
      return NumberText::FormatDouble(rounded);
    }
    case simdjson::dom::element_type::BOOL:
      return element.get_bool().value_unsafe() ? "True" : "False";
    default:
      return simdjson::minify(element);
  }
}

std::string MBucket::StrRandom() const {
  if (lines.empty()) return "[BUCKET " + id + " IS EMPTY]";
  // Relies on Range excluding its upper bound, since lines.size() is no valid index.
  return lines[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(lines.size())))];
}

std::string MBucket::StrIndex(int i) const {
  if (i >= 0 && i < static_cast<int>(lines.size())) return lines[static_cast<size_t>(i)];
  return "[BUCKET " + id + " index out of range: " + NumberText::FormatInt(i) + "]";
}
