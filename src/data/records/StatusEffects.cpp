/*
 * Parses the bucket's comma-separated lines into one static table and serves both lookups from it.
 * Each lookup goes through Table, which rebuilds after the load count changes or Reset drops the
 * table, so a pointer from GetInfo must not be kept across either.
 */
#include "data/records/StatusEffects.h"

#include "data/text/CommaSplit.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&StatusEffects::Reset);
}  // namespace

OrderedMap<StatusEffectInfo>& StatusEffects::Table() {
  int32_t loadCount = ModelManager::Instance().loadCount;
  if (s_mpStrSei && s_nLoadCount == loadCount) return *s_mpStrSei;
  // Stored even when the bucket is missing, so the empty table is kept until the next load.
  s_nLoadCount = loadCount;
  s_mpStrSei.emplace();
  if (MBucket* bucket = ModelManager::GetBucket(KEY_BUCKET_NAME)) {
    for (const std::string& line : bucket->lines) {
      std::vector<std::string_view> fields = CommaPieces(line);
      // A line needs exactly four pieces: id, script, sprite and grey level.
      if (fields.size() != 4) continue;
      std::string id(fields[0]);
      s_mpStrSei->Set(id, StatusEffectInfo{id, std::string(fields[1]), std::string(fields[2]),
                                           NumberText::ParseFloat(fields[3]).value_or(0.0f)});
    }
  }
  return *s_mpStrSei;
}

std::vector<StatusEffectInfo> StatusEffects::effects() {
  std::vector<StatusEffectInfo> rows;
  for (const auto& [id, info] : Table()) rows.push_back(info);
  return rows;
}

const StatusEffectInfo* StatusEffects::GetInfo(const std::string& id) { return Table().Find(id); }

void StatusEffects::Reset() {
  s_mpStrSei.reset();
  s_nLoadCount = -1;
}
