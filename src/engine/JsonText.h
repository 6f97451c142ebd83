#pragma once
// Reading outside JSON text the same way everywhere: a leading UTF-8 byte-order mark is skipped,
// the whole text must be one JSON value (a NUL byte or anything after the value is an error), and
// a rejection says what is wrong and the line and column where the text breaks.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::JsonText {

// Why a text is not JSON and where: line and column count from 1, columns in characters.
struct Problem {
  std::string what;
  size_t line = 0;
  size_t column = 0;

  // "at line L, column C: <what>" (or "at an unknown position: <what>"), to follow "... JSON".
  std::string Describe() const;
};

// What readers say about valid JSON whose value is not an object.
inline constexpr const char* NOT_AN_OBJECT = "the value is not a JSON object";

// The text without a leading UTF-8 byte-order mark.
std::string_view WithoutByteOrderMark(std::string_view text);

// Parses the whole text as one JSON value; on failure fills problem and leaves out untouched.
[[nodiscard]] bool Parse(std::string_view text, nlohmann::json& out, Problem& problem);
[[nodiscard]] bool Parse(std::string_view text, nlohmann::ordered_json& out, Problem& problem);

// The problem Parse would report for text, or none when it reads the text as JSON. For readers
// built on another parser, to describe a rejection the same way.
std::optional<Problem> FindProblem(std::string_view text);

}  // namespace engine::JsonText
