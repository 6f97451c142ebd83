#include "engine/JsonText.h"

#include <nlohmann/json.hpp>

namespace engine::JsonText {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr const char* NUL_BYTE = "unexpected NUL byte";
constexpr const char* TRAILING_BYTES = "unexpected text after the JSON value";

// The problem at byte index `at` of text: its line and its column in characters.
Problem At(std::string_view text, size_t at, std::string what) {
  at = std::min(at, text.size());
  Problem problem{std::move(what), 1, 1};
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++problem.line;
      problem.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++problem.column;
    }
  }
  return problem;
}

// The parser's message without its own prefixes ("[json.exception...] parse error at ...: "),
// since the readers give the position themselves.
std::string Reason(const nlohmann::json::exception& e, bool positioned) {
  std::string_view message = e.what();
  if (message.starts_with('[')) {
    const size_t close = message.find("] ");
    if (close != std::string_view::npos) message.remove_prefix(close + 2);
  }
  if (positioned) {
    const size_t colon = message.find(": ");
    if (colon != std::string_view::npos) message.remove_prefix(colon + 2);
  }
  return std::string(message);
}

template <typename Json>
bool ParseInto(std::string_view text, Json* out, Problem& problem) {
  text = WithoutByteOrderMark(text);
  try {
    Json value = Json::parse(text.begin(), text.end());
    // The parser takes a NUL byte outside a string for the end of the text: there it stopped.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
      problem = At(text, nul, NUL_BYTE);
      return false;
    }
    if (out) *out = std::move(value);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    const size_t at = e.byte > 0 ? e.byte - 1 : 0;
    std::string what = Reason(e, true);
    if (at < text.size() && text[at] == '\0')
      what = NUL_BYTE;
    else if (what.ends_with("expected end of input"))
      what = TRAILING_BYTES;
    problem = At(text, at, std::move(what));
  } catch (const nlohmann::json::exception& e) {
    // Not a syntax error (a number too large, say): the parser names no position.
    problem = Problem{Reason(e, false), 0, 0};
  }
  return false;
}

}  // namespace

std::string Problem::Describe() const {
  if (line == 0) return "at an unknown position: " + what;
  return "at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  return text;
}

bool Parse(std::string_view text, nlohmann::json& out, Problem& problem) { return ParseInto(text, &out, problem); }

bool Parse(std::string_view text, nlohmann::ordered_json& out, Problem& problem) {
  return ParseInto(text, &out, problem);
}

std::optional<Problem> FindProblem(std::string_view text) {
  Problem problem;
  if (ParseInto<nlohmann::json>(text, nullptr, problem)) return std::nullopt;
  return problem;
}

}  // namespace engine::JsonText
