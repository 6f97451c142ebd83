#pragma once
// The named keyboard mappings: those the game data offers in the bucket "keymappings2" and those
// the player made, stored as permanent flags "keymap_" + name. Each is kept as a mapping text:
//   name ":" entry ("," entry)*   with   entry = KeyName "=" code ("|" code){0,2}
// where codes are key-code names. The table is rebuilt lazily after every load of the game data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/keys/Key.h"
#include "data/keys/KeyMapping.h"
#include "data/util/OrderedMap.h"
#include "engine/KeyCode.h"

class MKeyMapping {
 public:
  static constexpr const char* BUCKET = "keymappings2";
  static constexpr const char* KEY_KEYMAP_PREFIX = "keymap_";

  static inline OrderedMap<KeyMapping> s_mpStrKeymap;
  static inline std::optional<std::string> s_strDefault;
  static inline int32_t s_nLoadcount = -1;
  static inline std::string s_strLogCategory;

  // The names in the table, in the order they were added.
  static std::vector<std::string> names();
  // Builds the table when the record store's load counter has changed.
  static void EnsureKeyMappings();
  // The mapping of that name; for an empty or unknown name the default mapping (nameUsed its
  // name), or an empty mapping (nameUsed the name given) when there is no default.
  static KeyMapping KeymapFindOrGetDefault(const std::string& name, std::string& nameUsed);
  // Puts the mapping into the table and its text form into the permanent flag "keymap_" + name.
  // The permanent-flags file is not written here.
  static void AddOrUpdateMapping(const std::string& name, const std::optional<std::vector<KeyMapping::KeyInfo>>& keys);

  // Reads a mapping text. Rejected: no ':' or an empty name. Entries that are empty, lack '=' or
  // name no key are dropped (kept as empty entries they would hide the real first key's entry).
  [[nodiscard]] static bool FTryParseKeymapping(std::string_view text, KeyMapping& mapping);
  // The key of that exact name; Key::None for anything else (None itself included).
  static Key KeyFromString(std::string_view text);
  // The key code of that exact name; KeyCode::None for anything else.
  static engine::KeyCode KeyCodeFromString(std::string_view text);
  // The text form of a mapping under a name.
  static std::string StrFromKeymapping(const std::string& name, const std::optional<std::vector<KeyMapping::KeyInfo>>& keys);

  // Where the readers' rejection texts go; they are not shown.
  static void Log(const std::string&) {}

  static void Reset();
};
