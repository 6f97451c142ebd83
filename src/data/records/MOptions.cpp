/*
 * Turns the lines of one bucket into option rows kept in a static list. optionInfo compares the
 * store's load count with the remembered one and rebuilds the list only when they differ. Callers
 * get a reference to that list, so a later rebuild or Reset changes the rows under them.
 */
#include "data/records/MOptions.h"

#include "script/ScriptServices.h"
#include "data/store/ModelManager.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MOptions::Reset);
}  // namespace

namespace {
std::string WithoutParens(const std::string& s) {
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') return s.substr(1, s.size() - 2);
  return s;
}
}  // namespace

const std::vector<OptionInfo>& MOptions::optionInfo() {
  int32_t loadCount = ModelManager::Instance().loadCount;
  if (loadCount == s_loadcountLast) return s_aryOptinfo;
  s_loadcountLast = loadCount;
  s_aryOptinfo.clear();
  MBucket* bucket = ModelManager::GetBucket(BUCKET);
  // The new count is already stored, so a missing bucket means an empty list until the count
  // changes.
  if (!bucket) return s_aryOptinfo;

  for (const std::string& line : bucket->lines) {
    std::vector<std::string> parts = ScriptServices::Instance().SplitArgs(line);
    if (parts.size() < 2) continue;
    OptionInfo info;
    info.flag = parts[0];
    size_t i = 1;
    for (; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      if (p == "invert") info.invert = true;
      else if (p == "always") info.always = true;
      else if (p == "title") info.title = true;
      else if (p == "combat") info.combat = true;
      else break;
    }
    // For the parts "music", "invert", "Music", "(On)" the loop stops at i = 2, so the name is
    // Music and both tooltips are On. With nothing but modifiers after the flag there is no name
    // and no row.
    if (i >= parts.size()) continue;
    info.displayName = parts[i];
    if (i + 1 < parts.size()) info.tooltipChecked = WithoutParens(parts[i + 1]);
    if (i + 2 < parts.size()) info.tooltipUnchecked = WithoutParens(parts[i + 2]);
    else info.tooltipUnchecked = info.tooltipChecked;
    s_aryOptinfo.push_back(std::move(info));
  }
  return s_aryOptinfo;
}

void MOptions::Reset() {
  s_loadcountLast = -1;
  s_aryOptinfo.clear();
}
