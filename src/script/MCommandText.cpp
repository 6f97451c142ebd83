/*
 * Keeps a map of command texts and rebuilds it lazily: a lookup first compares the record store's
 * load count with the one the map was built from.
 */
#include "script/MCommandText.h"

#include "data/records/MBucket.h"
#include "script/ScriptModel.h"
#include "script/ScriptText.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MCommandText::Reset);
}  // namespace

std::optional<std::string> MCommandText::StrTextForCommand(const std::string& key, int32_t variant) {
  EnsureLoaded();
  std::string full = variant > 0 ? key + ScriptText::FormatInt(variant) : key;
  const std::string* text = s_mpStrStr.Find(full);
  if (!text) return std::nullopt;
  return *text;
}

void MCommandText::EnsureLoaded() {
  ScriptModel& model = ScriptModel::Instance();
  int32_t count = model.LoadCount();
  if (count == s_loadcount) return;
  // Stored before the bucket is fetched, so a missing bucket leaves an empty map and isn't looked
  // up again until the count changes.
  s_loadcount = count;
  s_mpStrStr.clear();
  MBucket* bucket = model.Bucket(BUCKET);
  if (!bucket) return;
  for (const std::string& line : bucket->lines) {
    size_t colon = line.find(':');
    // A line needs a key and a text; later colons stay in the text, so "a:b:c" gives "a" the text
    // "b:c".
    if (colon == std::string::npos || colon == 0 || colon >= line.size() - 1) continue;
    s_mpStrStr.Set(std::string_view(line).substr(0, colon), line.substr(colon + 1));
  }
}

void MCommandText::Reset() {
  s_mpStrStr.clear();
  s_loadcount = -1;
}
