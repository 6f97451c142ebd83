/*
 * Finds ripple definitions by name and builds them from bucket lines. RippleFind serves a cache
 * that it empties when the store's load count changes, and on a miss has ReadLines fill a new
 * object. ReadLines works in line order: a "delay" line opens a ring and the other keys change the
 * ring opened last.
 */
#include "data/records/MRipple.h"

#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MRipple::Reset);
}  // namespace

namespace {
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

std::shared_ptr<MRipple> MRipple::RippleFind(const std::string& name) {
  int32_t loadCount = ModelManager::Instance().loadCount;
  if (s_loadcount != loadCount) {
    s_loadcount = loadCount;
    // Only the cache's share is dropped; a caller still holding a ripple keeps the old definition
    // alive.
    s_mpStrRipple.clear();
  }
  if (auto it = s_mpStrRipple.find(name); it != s_mpStrRipple.end()) return it->second;
  MBucket* bucket = ModelManager::GetBucket(name);
  // A missing bucket is not cached, so the next call looks for it again.
  if (!bucket) return nullptr;
  auto ripple = std::make_shared<MRipple>();
  s_mpStrRipple[name] = ripple;
  ripple->ReadLines(bucket->lines);
  return ripple;
}

void MRipple::ReadLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    size_t colon = line.find(':');
    // Lines with no colon, or more than one, are skipped.
    if (colon == std::string::npos || line.find(':', colon + 1) != std::string::npos) continue;
    std::string key = Lower(std::string(NumberText::TrimWhite(std::string_view(line).substr(0, colon))));
    std::optional<float> value = NumberText::ParseFloat(std::string_view(line).substr(colon + 1));
    if (key == "delay") {
      // The ring is added even when the number is unreadable, with delay 0. Keys before the first
      // "delay" get a ring of their own: "speed: 50" then "delay: 1" makes two rings, the second
      // with the default speed 100.
      AddRing();
      SetDelay(value.value_or(0.0f));
    } else if (key == "speed") {
      if (value) SetSpeed(*value);
    } else if (key == "width") {
      if (value) SetWidth(*value);
    } else if (key == "lifetime") {
      if (value) SetLifetime(*value);
    }
  }
}

void MRipple::AddRing() { rings.emplace_back(); }

MRipple::Ring& MRipple::LastRing() {
  if (rings.empty()) AddRing();
  return rings.back();
}

void MRipple::SetDelay(float t) { LastRing().delay = t; }
void MRipple::SetSpeed(float v) { LastRing().speed = v; }
void MRipple::SetWidth(float w) { LastRing().width = w; }
void MRipple::SetLifetime(float t) { LastRing().lifetime = t; }

void MRipple::Reset() {
  // Emptying the map is what forces a fresh read, whatever the load count is.
  s_mpStrRipple.clear();
  s_loadcount = 0;
}
