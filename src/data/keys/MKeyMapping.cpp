/*
 * Builds and serves the table of named mappings, first from the bucket's lines and then from the
 * permanent flags, so that a player's mapping takes the place of a data mapping with the same
 * name. Lookups and updates call EnsureKeyMappings first, which rebuilds only when the load
 * counter has moved. FTryParseKeymapping and StrFromKeymapping read and write the same text format
 * and must change together.
 */
#include "data/keys/MKeyMapping.h"

#include "data/text/CommaSplit.h"
#include "data/log/MLog.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MKeyMapping::Reset);
}  // namespace

std::vector<std::string> MKeyMapping::names() {
  EnsureKeyMappings();
  return s_mpStrKeymap.Keys();
}

void MKeyMapping::EnsureKeyMappings() {
  int32_t loadCount = ModelManager::Instance().loadCount;
  if (loadCount == s_nLoadcount) return;
  // Recorded before the build, so a build that ends early for want of a bucket or of permanent
  // flags is not repeated until the counter changes.
  s_nLoadcount = loadCount;
  s_mpStrKeymap.clear();
  s_strDefault.reset();

  MBucket* bucket = ModelManager::GetBucket(BUCKET);
  if (!bucket || bucket->lines.empty()) return;

  s_strLogCategory = MLog::DATA;
  for (const std::string& line : bucket->lines) {
    KeyMapping mapping;
    if (!FTryParseKeymapping(line, mapping)) continue;
    // The first mapping that parses becomes the default, so the order of the bucket's lines
    // matters.
    if (!s_strDefault) s_strDefault = mapping.name;
    std::string name = mapping.name;
    s_mpStrKeymap.Set(name, std::move(mapping));
  }

  s_strLogCategory = MLog::SAVED_GAME;
  std::shared_ptr<MData> permaflags = MPlayer::instance().permaflags;
  if (!permaflags) return;
  for (const auto& [key, value] : permaflags->data) {
    // The prefix only selects the flag; the table name comes from the text in the value, not from
    // the rest of the flag's key.
    if (!key.starts_with(KEY_KEYMAP_PREFIX)) continue;
    KeyMapping mapping;
    // A mapping without keys is written as its name alone; it reads back as that name with no keys.
    if (!value.empty() && value.find(':') == std::string::npos)
      mapping = KeyMapping{value, std::vector<KeyMapping::KeyInfo>{}};
    else if (!FTryParseKeymapping(value, mapping))
      continue;
    if (!s_strDefault) s_strDefault = mapping.name;
    std::string name = mapping.name;
    s_mpStrKeymap.Set(name, std::move(mapping));
  }
}

KeyMapping MKeyMapping::KeymapFindOrGetDefault(const std::string& name, std::string& nameUsed) {
  EnsureKeyMappings();
  if (!name.empty())
    if (const KeyMapping* found = s_mpStrKeymap.Find(name)) {
      nameUsed = name;
      return *found;
    }
  if (s_strDefault)
    if (const KeyMapping* def = s_mpStrKeymap.Find(*s_strDefault)) {
      nameUsed = *s_strDefault;
      return *def;
    }
  // AddOrUpdateMapping sets no default, so this point can be reached even when the table has
  // entries. The mapping returned has null keys, which isNull tells apart from an empty list.
  nameUsed = name;
  return KeyMapping{};
}

void MKeyMapping::AddOrUpdateMapping(const std::string& name, const std::optional<std::vector<KeyMapping::KeyInfo>>& keys) {
  // Brings the table up to date before writing, since a rebuild at the next lookup would clear an
  // entry set now.
  EnsureKeyMappings();
  s_mpStrKeymap.Set(name, KeyMapping{name, keys});
  if (std::shared_ptr<MData> permaflags = MPlayer::instance().permaflags)
    permaflags->SetString(KEY_KEYMAP_PREFIX + name, StrFromKeymapping(name, keys));
}

bool MKeyMapping::FTryParseKeymapping(std::string_view text, KeyMapping& mapping) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    Log("Key mapping [" + std::string(text) + "] has no name");
    return false;
  }
  mapping.name = std::string(text.substr(0, colon));
  mapping.keys.emplace();
  std::string_view rest = text.substr(colon + 1);
  for (std::string_view piece : CommaPieces(rest)) {
    size_t equals = piece.find('=');
    if (piece.empty() || equals == std::string_view::npos) {
      // Empty pieces, such as one left by a trailing comma, are skipped without a report.
      if (!piece.empty()) Log("Key mapping entry [" + std::string(piece) + "] has no '='");
      continue;
    }
    Key key = KeyFromString(piece.substr(0, equals));
    if (key == Key::None) {
      Log("Key mapping entry [" + std::string(piece) + "] names no key");
      continue;
    }
    KeyMapping::KeyInfo info;
    info.key = key;
    engine::KeyCode* slots[3] = {&info.keyMapped1, &info.keyMapped2, &info.keyMapped3};
    std::string_view codes = piece.substr(equals + 1);
    size_t codeStart = 0;
    // For the codes A|B the first pass stores A and moves codeStart to 2; the second finds no bar,
    // stores B and stops, leaving slot three as None. Codes after the third are ignored.
    for (int slot = 0; slot < 3 && codeStart <= codes.size(); ++slot) {
      size_t bar = codes.find('|', codeStart);
      std::string_view code = codes.substr(codeStart, bar == std::string_view::npos ? codes.npos : bar - codeStart);
      *slots[slot] = KeyCodeFromString(code);
      if (bar == std::string_view::npos) break;
      codeStart = bar + 1;
    }
    mapping.keys->push_back(info);
  }
  return true;
}

Key MKeyMapping::KeyFromString(std::string_view text) {
  std::optional<Key> key = KeyNames::FromName(text);
  // FromName accepts None and Max, but neither is a key that can be mapped.
  if (!key || *key == Key::None || *key == Key::Max) {
    Log("Unknown key [" + std::string(text) + "]");
    return Key::None;
  }
  return *key;
}

engine::KeyCode MKeyMapping::KeyCodeFromString(std::string_view text) {
  // An entry may have nothing after its equals sign, so an empty code means None and is not
  // reported as unknown.
  if (text.empty()) return engine::KeyCode::None;
  std::optional<engine::KeyCode> code = engine::KeyCodes::FromName(text);
  if (!code) {
    Log("Unknown key code [" + std::string(text) + "]");
    return engine::KeyCode::None;
  }
  return *code;
}

// Interact on A and B under the name mine gives mine:Interact=A|B. Null or empty keys both give
// the bare name without a colon, a form the parser rejects and EnsureKeyMappings handles itself
// for stored flags.
std::string MKeyMapping::StrFromKeymapping(const std::string& name, const std::optional<std::vector<KeyMapping::KeyInfo>>& keys) {
  std::string text = name;
  if (!keys) return text;
  bool first = true;
  for (const KeyMapping::KeyInfo& info : *keys) {
    text += first ? ":" : ",";
    first = false;
    text += KeyNames::Name(info.key);
    text += "=";
    text += engine::KeyCodes::Name(info.keyMapped1);
    if (info.keyMapped2 != engine::KeyCode::None) text += "|" + std::string(engine::KeyCodes::Name(info.keyMapped2));
    if (info.keyMapped3 != engine::KeyCode::None) text += "|" + std::string(engine::KeyCodes::Name(info.keyMapped3));
  }
  return text;
}

void MKeyMapping::Reset() {
  s_mpStrKeymap.clear();
  s_strDefault.reset();
  // Back to the starting value, so the next lookup rebuilds the table for any load counter other
  // than -1.
  s_nLoadcount = -1;
  s_strLogCategory.clear();
}
