/*
 * Converts between JSON and text for saves: objects flatten into string maps, text parses into a
 * value, and PrettyWriter streams indented JSON straight into the caller's string. The writer
 * keeps a stack of open levels, whose depth gives the indentation and whose counts decide the
 * commas. Calls must nest correctly, with each Begin matched by its End, since the stack is not
 * checked.
 */
#include "data/saves/SaveJson.h"

#include "data/text/NumberText.h"
#include "engine/JsonText.h"

namespace SaveJson {

StringMap MapFromObject(const Json& object) {
  StringMap map;
  if (!object.is_object()) return map;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Unsigned numbers are read in their own type, as a value above the int64_t maximum would
    // otherwise come out negative.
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

// Its serializer appends to the same string as the writer, so pieces from both land in call order.
struct PrettyWriter::Library {
  explicit Library(std::string& out, char indentChar)
      : serializer(nlohmann::detail::output_adapter<char>(out), indentChar, Json::error_handler_t::replace) {}
  nlohmann::detail::serializer<Json> serializer;
};

PrettyWriter::PrettyWriter(std::string& out, int indent, char indentChar)
    : m_out(out), m_step(indent > 0 ? static_cast<unsigned>(indent) : 0), m_char(indentChar) {}

PrettyWriter::~PrettyWriter() = default;

void PrettyWriter::NewMember(Level& level) {
  m_out.append(level.count == 0 ? "\n" : ",\n");
  ++level.count;
  m_out.append(CurrentIndent(), m_char);
}

void PrettyWriter::BeforeValue() {
  // The key has already written the comma and indentation, so its value takes none; the flag
  // serves one value.
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_levels.empty()) NewMember(m_levels.back());
}

void PrettyWriter::BeginObject() {
  BeforeValue();
  m_out.push_back('{');
  m_levels.push_back({false, 0});
}

void PrettyWriter::BeginArray() {
  BeforeValue();
  m_out.push_back('[');
  m_levels.push_back({true, 0});
}

void PrettyWriter::EndObject() {
  const size_t count = m_levels.back().count;
  // Popped first so that the closing brace lines up with the parent: with step 2 and two levels
  // open, members get 4 spaces and the brace 2. An empty object stays "{}".
  m_levels.pop_back();
  if (count > 0) {
    m_out.push_back('\n');
    m_out.append(CurrentIndent(), m_char);
  }
  m_out.push_back('}');
}

void PrettyWriter::EndArray() {
  const size_t count = m_levels.back().count;
  m_levels.pop_back();
  if (count > 0) {
    m_out.push_back('\n');
    m_out.append(CurrentIndent(), m_char);
  }
  m_out.push_back(']');
}

void PrettyWriter::Key(std::string_view key) {
  NewMember(m_levels.back());
  Quoted(key);
  m_out.append(": ");
  m_afterKey = true;
}

void PrettyWriter::String(std::string_view text) {
  BeforeValue();
  Quoted(text);
}

void PrettyWriter::Int(int64_t n) {
  BeforeValue();
  m_out.append(std::to_string(n));
}

void PrettyWriter::Value(const Json& value) {
  BeforeValue();
  if (!m_library) m_library = std::make_unique<Library>(m_out, m_char);
  m_library->serializer.dump(value, true, false, m_step, CurrentIndent());
}

void PrettyWriter::Quoted(std::string_view text) {
  // Printable ASCII without quotes or backslashes stands as it is; anything else (escapes, UTF-8,
  // bytes that are not UTF-8) goes through the library's writer, which decides how it is shown.
  for (char c : text) {
    // UTF-8 bytes are caught whether char is signed (negative, so below 0x20) or unsigned (above
    // 0x7e).
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      if (!m_library) m_library = std::make_unique<Library>(m_out, m_char);
      m_library->serializer.dump(Json(std::string(text)), false, false, 0, 0);
      return;
    }
  }
  m_out.push_back('"');
  m_out.append(text);
  m_out.push_back('"');
}

std::optional<Json> Parse(const std::string& text, std::string& error) {
  Json json;
  engine::JsonText::Problem problem;
  if (!engine::JsonText::Parse(text, json, problem)) {
    // Written only on failure, so after a success error still holds whatever the caller had in it.
    error = problem.Describe();
    return std::nullopt;
  }
  return json;
}

}  // namespace SaveJson
