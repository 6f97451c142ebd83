#pragma once
// The JSON of saves and flag files (nlohmann's ordered form, so fields keep their order) and the
// conversion of JSON objects to record text maps.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/util/OrderedMap.h"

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

// Writes JSON text exactly as Json::dump(indent, indentChar, false, replace) writes the same value,
// without making the value first: the large flat maps of saves go straight from the records to
// the text. Values come in document order: in an object each after its Key.
class PrettyWriter {
 public:
  // Appends to out, indent characters per level (as dump's indent, at least 0).
  PrettyWriter(std::string& out, int indent, char indentChar);
  ~PrettyWriter();

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the open object.
  void Key(std::string_view key);
  void String(std::string_view text);
  void Int(int64_t n);
  // Any value, written by the library's own writer at the current depth.
  void Value(const Json& value);

 private:
  struct Level {
    bool array = false;
    size_t count = 0;
  };
  // What goes before a value: nothing after a key, else the separator and indentation an array
  // element takes.
  void BeforeValue();
  void NewMember(Level& level);
  void Quoted(std::string_view text);
  unsigned CurrentIndent() const { return static_cast<unsigned>(m_levels.size()) * m_step; }

  std::string& m_out;
  unsigned m_step;
  char m_char;
  bool m_afterKey = false;
  std::vector<Level> m_levels;
  struct Library;
  std::unique_ptr<Library> m_library;  // made on first use: most texts never need it
};

// Parses the whole text (a leading byte-order mark skipped); none, with what is wrong and where in
// error, when it is not one JSON value.
std::optional<Json> Parse(const std::string& text, std::string& error);

}  // namespace SaveJson
