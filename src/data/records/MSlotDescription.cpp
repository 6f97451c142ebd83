/*
 * Looks up slot descriptions in a static table that is rebuilt from its bucket when the store's
 * load count changes. The refresh comes before the check for an absent slot, so even such a call
 * brings the table up to date.
 */
#include "data/records/MSlotDescription.h"

#include "data/store/ModelManager.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MSlotDescription::Reset);
}  // namespace

StringMap MSlotDescription::s_mpSlotDesc;
int MSlotDescription::s_cLoad = -1;

std::optional<std::string> MSlotDescription::StrDescribeSlot(const std::optional<std::string>& slot) {
  ModelManager& store = ModelManager::Instance();
  if (store.loadCount != s_cLoad) {
    s_cLoad = store.loadCount;
    s_mpSlotDesc.clear();
    if (MBucket* bucket = ModelManager::GetBucket("itemtypes")) {
      for (const std::string& line : bucket->lines) {
        size_t comma = line.find(',');
        // Lines without a comma or with nothing after it are dropped. Only the first comma splits,
        // so "hat,Warm, soft" describes hat as "Warm, soft".
        if (comma == std::string::npos || comma + 1 == line.size()) continue;
        s_mpSlotDesc.Set(std::string_view(line).substr(0, comma), line.substr(comma + 1));
      }
    }
  }
  if (!slot) return std::nullopt;
  if (const std::string* desc = s_mpSlotDesc.Find(*slot)) return *desc;
  return std::nullopt;
}
