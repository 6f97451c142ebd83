/*
 * Stores a record as text values under string keys and converts them to numbers, booleans and
 * lists on each access. Typed reads start from the virtual GetString, so a subclass that overrides
 * it changes them too, while numeric writes, removals and prefix operations work directly on the
 * record's own map. Lists live in one comma-separated text: SplitArray and JoinArray translate
 * between the two forms, with a backslash protecting commas inside an item. The static text
 * functions at the end do the escaping and trimming for this.
 */
#include "data/records/MData.h"

#include "data/text/CommaSplit.h"
#include "script/ScriptServices.h"
#include "data/text/NumberText.h"


namespace {
constexpr std::string_view FAKE_COMMA = "__FAKE_COMMA__";

bool HasAsciiAlnum(std::string_view s) {
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return false;
}
}  // namespace

// Reads this->id because the parameter of the same name has already been moved from.
MData::MData(Category category, std::string id) : id(std::move(id)), category(category) { data.Set("id", this->id); }

MData::MData(Category category, std::string id, StringMap&& map)
    : id(std::move(id)), category(category), data(std::move(map)) {
  data.TryEmplace("id", this->id);
}

const char* MData::CategoryName(Category category) {
  // Indexed by the enum value, so the order must match Category: BUCKET is 5 and stands at index
  // 5. A new category needs its name at the same position.
  static const char* const names[] = {
      "INVALID", "COMMAND",         "CONDITION", "EXPRESSION", "ACTOR",    "BUCKET",    "COMBAT_SKILL", "EFFECT",
      "FLAGS",   "INVENTORY_ITEM",  "ITEM",      "PARTICLE_SYSTEM", "PLAYER", "PROJECTILE", "SAVESTATE", "SCRIPT",
      "SKILL",   "SKILL_LEVEL",     "STAT_ADJUSTMENTS", "STORE", "WAA",      "WAA_ELEMENT"};
  int index = static_cast<int>(category);
  if (index < 0 || index >= static_cast<int>(std::size(names))) return "INVALID";
  return names[index];
}

std::string MData::ToString() { return std::string(CategoryName(category)) + "(" + id + "," + name() + ")"; }

void MData::Clear() { data.clear(); }

std::string MData::Dump() {
  std::string out = ToString();
  for (const auto& [key, value] : data) out += "\n" + key + ": " + value;
  return out;
}

MData* MData::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  strKeyOut = key;
  return this;
}

bool MData::HasKey(const std::string& key) { return data.Contains(key); }

// The base ignores the warning flag and looks only in its own map.
std::optional<std::string> MData::GetString(const std::string& key, const std::optional<std::string>& def, bool) {
  if (const std::string* value = data.Find(key)) return *value;
  return def;
}

void MData::SetString(const std::string& key, const std::string& value) { data.Set(key, value); }

int32_t MData::GetInt(const std::string& key, int32_t def, bool warnIfNotFound) {
  std::optional<std::string> text = GetString(key, std::nullopt, warnIfNotFound);
  // Empty text counts as missing here, although GetString itself returns it as a found value.
  if (!text || text->empty()) return def;
  return NumberText::ParseInt(*text).value_or(def);
}

std::string MData::name() { return GetString("name", std::string(NONAME), false).value_or(NONAME); }

// A nonzero integer is true; text that does not parse as an integer gives def.
bool MData::GetBool(const std::string& key, bool def, bool warn) { return GetInt(key, def ? 1 : 0, warn) != 0; }

void MData::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

void MData::SetInt(const std::string& key, int32_t n) {
  // While removeZeroes is set, zero is stored as an absent key, so a later GetInt answers its
  // caller's default, not necessarily 0. SetBool(key, false) removes the key in the same way.
  if (n != 0 || !removeZeroes) {
    data.Set(key, NumberText::FormatInt(n));
  } else {
    data.Remove(key);
  }
}

void MData::AddToInt(const std::string& key, int32_t n) {
  // 32-bit wrap-around, without signed overflow.
  uint32_t sum = static_cast<uint32_t>(n) + static_cast<uint32_t>(GetInt(key, 0, false));
  // Going through SetInt means a sum of zero, such as 5 plus -5, removes the key when removeZeroes
  // is set.
  SetInt(key, static_cast<int32_t>(sum));
}

int32_t MData::GetMadlibbedInt(const std::string& key, int32_t def, bool warn) {
  std::optional<std::string> text = GetString(key, std::nullopt, warn);
  if (!text || text->empty()) return def;
  // The stored text may be a template, so it is expanded before parsing; an expansion that is
  // empty or not an integer falls back to def.
  std::string expanded = ScriptServices::Instance().MadlibString(*text);
  if (expanded.empty()) return def;
  return NumberText::ParseInt(expanded).value_or(def);
}

float MData::GetFloat(const std::string& key, float def, bool warn) {
  std::string text = GetString(key, std::string(), warn).value_or("");
  if (text.empty()) return def;
  return NumberText::ParseFloat(text).value_or(def);
}

void MData::SetFloat(const std::string& key, float f) { data.Set(key, NumberText::FormatFloat(f)); }

std::vector<std::string> MData::GetArray(const std::string& key) {
  return SplitArray(GetString(key, std::string(), false).value_or(""), true);
}

void MData::SetArray(const std::string& key, const std::vector<std::string>& list) { SetString(key, JoinArray(list)); }

void MData::AddToArray(const std::string& key, const std::string& value) {
  std::vector<std::string> list = HasKey(key) ? GetArray(key) : std::vector<std::string>{};
  // Trimmed as SplitArray would trim it on reading, so the stored item equals what GetArray
  // returns.
  list.push_back(TrimMore(value));
  SetArray(key, list);
}

void MData::RemoveKey(const std::string& key) { data.Remove(key); }

std::string MData::GetAndRemoveString(const std::string& key, const std::string& def) {
  std::string* value = data.Find(key);
  if (!value) return def;
  // The text is moved out before Remove, because value points into the map entry that Remove
  // destroys.
  std::string result = std::move(*value);
  data.Remove(key);
  return result;
}

void MData::CopyNoOverwrite(const MData& other) {
  for (const auto& [key, value] : other.data) {
    const std::string* mine = data.Find(key);
    // An empty text of this record's own counts as missing and is replaced.
    if (!mine || mine->empty()) data.Set(key, value);
  }
}

int MData::CstrCountFlags(std::string_view prefix) const {
  if (prefix.empty()) return static_cast<int>(data.size());
  int count = 0;
  for (const auto& kv : data)
    if (kv.first.starts_with(prefix)) ++count;
  return count;
}

void MData::RemoveKeysWithPrefix(std::string_view prefix) {
  // Matching keys are copied first and removed afterwards, so the map is not changed while it is
  // being iterated. An empty prefix matches every key, "id" included.
  std::vector<std::string> doomed;
  for (const auto& kv : data)
    if (kv.first.starts_with(prefix)) doomed.push_back(kv.first);
  for (const auto& key : doomed) data.Remove(key);
}

bool MData::FIsDataKey(std::string_view key) { return key != "id" && key != "name" && HasAsciiAlnum(key); }

std::vector<std::string> MData::GetDataKeys() const {
  std::vector<std::string> keys;
  for (const auto& kv : data) {
    if (!FIsDataKey(kv.first)) continue;
    keys.push_back(kv.first);
  }
  return keys;
}

std::string MData::ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern would be found at pos again and again without advancing, and the loop would
  // never end.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Resumes after the match in the source, so inserted text is not searched again: replacing
    // "aa" by "b" in "aaa" gives "ba".
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string MData::UnescapeWhitespace(std::string_view s) {
  if (s.find("\\\\") == std::string_view::npos) {
    // Without a doubled backslash the six replacements below never touch each other's results:
    // one pass does them all.
    // The text between escapes is copied a run at a time.
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t i = s.find('\\'); i != std::string_view::npos; i = s.find('\\', i)) {
      // The '\0' stands in for the character after a trailing backslash, which is then kept as
      // ordinary text.
      const char e = i + 1 < s.size() ? s[i + 1] : '\0';
      if (e != 'r' && e != 'n' && e != 't') {
        ++i;
        continue;
      }
      out.append(s.substr(from, i - from));
      // An escaped r is dropped altogether; n and t become a newline and a tab.
      if (e != 'r') out += e == 'n' ? '\n' : '\t';
      i += 2;
      from = i;
    }
    out.append(s.substr(from));
    return out;
  }
  // Each doubled form goes before its single form. With the single one first, two backslashes and
  // an n would become a backslash followed by a newline instead of just a newline.
  std::string out = ReplaceAll(s, "\\\\r", "");
  out = ReplaceAll(out, "\\r", "");
  out = ReplaceAll(out, "\\\\n", "\n");
  out = ReplaceAll(out, "\\n", "\n");
  out = ReplaceAll(out, "\\\\t", "\t");
  return ReplaceAll(out, "\\t", "\t");
}

std::string MData::TrimMore(std::string_view s) {
  // Without a backslash there is no escape to resolve: only the trim, and none when the text
  // starts and ends with a visible ASCII character.
  if (s.find('\\') == std::string_view::npos) {
    // Bytes of non-ASCII characters fail this test whether char is signed or not, so such text
    // goes through TrimWhite.
    auto visible = [](char c) { return c > ' ' && c < 0x7f; };
    if (!s.empty() && visible(s.front()) && visible(s.back())) return std::string(s);
    return std::string(NumberText::TrimWhite(s));
  }
  // Unescaping comes before trimming so that white space written as an escape at either end is
  // trimmed as well.
  std::string unescaped = UnescapeWhitespace(s);
  std::string_view trimmed = NumberText::TrimWhite(unescaped);
  if (trimmed.size() == unescaped.size()) return unescaped;
  // trimmed is a view into the local unescaped, so it must be copied before returning.
  return std::string(trimmed);
}

std::string MData::UnescapeQuote(std::string_view s) { return ReplaceAll(s, "\\\"", "\""); }
std::string MData::EscapeQuote(std::string_view s) { return ReplaceAll(s, "\"", "\\\""); }
std::string MData::UnescapeComma(std::string_view s) { return ReplaceAll(s, "\\,", ","); }
std::string MData::EscapeComma(std::string_view s) { return ReplaceAll(s, ",", "\\,"); }

std::vector<std::string> MData::SplitArray(std::string_view s, bool fRemoveEmpty) {
  // Hides escaped commas from the split. The text a\,b,c becomes a__FAKE_COMMA__b,c, splits into
  // two pieces and yields "a,b" and "c".
  std::string marked = ReplaceAll(s, "\\,", FAKE_COMMA);
  std::vector<std::string> result;
  for (std::string_view piece : CommaPieces(marked)) {
    std::string item = TrimMore(piece);
    // Emptiness is tested after trimming, so blank pieces are dropped too. The final UnescapeComma
    // handles a comma behind two backslashes: the marker takes one of them, and restoring the
    // comma leaves another escaped comma to resolve.
    if (!(fRemoveEmpty && item.empty())) result.push_back(UnescapeComma(ReplaceAll(item, FAKE_COMMA, ",")));
  }
  return result;
}

// Escapes the commas inside items so that SplitArray finds the same boundaries again. An empty
// list and a list holding one empty text both give an empty result.
std::string MData::JoinArray(const std::vector<std::string>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += EscapeComma(list[i]);
  }
  return out;
}
