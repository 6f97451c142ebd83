/*
 * Parses the text lines of a bucket into a map with a background, obstacles and nodes, and answers
 * lookups on the result. MapFind is the entry point: it builds a map on first request and keeps it
 * in a shared cache that lasts until the game data's load count changes or Reset runs. Background
 * replacements are only stored while parsing; their conditions are evaluated on each StrBackground
 * call, so the picture can follow the game state.
 */
#include "data/records/MMap.h"

#include <algorithm>

#include "data/log/MLog.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "script/ScriptServices.h"
#include "engine/core/Resets.h"

namespace {
// Exists for its initializer, which registers Reset during static initialization.
const bool s_registeredReset = engine::Resets::Register(&MMap::Reset);
}  // namespace

const MMap::Node MMap::Node::Nil{};

namespace {
std::string Trimmed(const std::string& s) { return std::string(NumberText::TrimWhite(s)); }
}  // namespace

MMap::MMap(std::string mapId, const std::vector<std::string>& lines) : id(std::move(mapId)) {
  for (const std::string& line : lines) ReadLine(line);
}

void MMap::ReadLine(const std::string& line) {
  size_t colon = line.find(':');
  // Lines without a colon, or with nothing before it, are skipped.
  if (colon == std::string::npos || colon == 0) return;
  // The key is not trimmed, so a keyword with stray spaces does not match below and is read as a
  // node id.
  std::string key = line.substr(0, colon);
  std::vector<std::string> args = ScriptServices::Instance().SplitArgs(line.substr(colon + 1));
  // Gives none for an absent argument, keeping it distinct from one that is present but empty.
  auto arg = [&](size_t i) -> std::optional<std::string> {
    return i < args.size() ? std::optional<std::string>(args[i]) : std::nullopt;
  };

  if (key == "background") {
    background = args.empty() ? std::string() : Trimmed(args[0]);
    isScrolling = false;
    width = height = 1;
    // Scrolling needs exactly three arguments: forest, 3 and 2 give a scrolling map 3 wide and 2
    // high.
    if (args.size() == 3) {
      std::optional<int32_t> w = NumberText::ParseInt(args[1]);
      std::optional<int32_t> h = NumberText::ParseInt(args[2]);
      if (w && h) {
        isScrolling = true;
        width = *w;
        height = *h;
      } else {
        // A size that does not read leaves a whole, fixed map rather than a half-built scrolling one.
        MLog::Instance().LogWarningInternal(MLog::DATA, "map " + id,
                                            "background size [" + args[1] + "," + args[2] +
                                                "] is not two integers; the map does not scroll");
      }
    }
  } else if (key == "travelwaa") {
    waaidTravel = args.empty() ? std::string() : Trimmed(args[0]);
  } else if (key == "replace") {
    if (args.size() >= 3) m_aryBgrep.push_back({Trimmed(args[0]), args[1], Trimmed(args[2])});
  } else if (key == "obstacle") {
    if (args.size() < 4) return;
    std::optional<int32_t> v[4];
    for (size_t i = 0; i < 4; ++i) {
      v[i] = NumberText::ParseInt(args[i]);
      if (!v[i]) return;
    }
    // The two corners may come in either order: 30, 5, 10, 20 is stored as 10, 5, 30, 20.
    obstacles.push_back({std::min(*v[0], *v[2]), std::min(*v[1], *v[3]), std::max(*v[0], *v[2]), std::max(*v[1], *v[3])});
  } else {
    Node node;
    node.id = key;
    node.x = args.size() > 0 ? NumberText::ParseInt(args[0]).value_or(0) : 0;
    node.y = args.size() > 1 ? NumberText::ParseInt(args[1]).value_or(0) : 0;
    node.waaid = arg(2);
    node.icon = arg(3);
    node.text = arg(4);
    node.region = arg(5);
    // Both coordinates must be negative; a missing or unreadable one counts as 0 and makes the
    // node fixed.
    node.isMovable = node.x < 0 && node.y < 0;
    nodes.push_back(std::move(node));
  }
}

std::shared_ptr<MMap> MMap::MapFind(const std::string& mapId) {
  int32_t loadCount = ModelManager::Instance().loadCount;
  // A changed load count means the cached maps came from older data. Callers still holding a
  // shared pointer keep their old map alive.
  if (s_loadCountLast != loadCount) {
    s_aryMap.reset();
  } else if (s_aryMap) {
    for (const auto& map : *s_aryMap)
      if (map->id == mapId) return map;
  }
  MBucket* bucket = ModelManager::GetBucket(mapId);
  // An unknown id is not cached, so the bucket is looked up again on the next call.
  if (!bucket) return nullptr;
  auto map = std::make_shared<MMap>(mapId, bucket->lines);
  if (!s_aryMap) s_aryMap.emplace();
  s_aryMap->push_back(map);
  s_loadCountLast = loadCount;
  return map;
}

std::string MMap::StrBackground(int i) const {
  // Picture names count from 1, so index 0 of "forest" is "forest1". Widening before the addition
  // avoids overflow at the largest int.
  std::string name = background + NumberText::FormatInt(static_cast<int64_t>(i) + 1);
  const std::string* replacement = nullptr;
  for (const BackgroundReplacement& rep : m_aryBgrep)
    if (rep.spriteOrig == name && ScriptServices::Instance().Evaluate(rep.expr) != 0) replacement = &rep.spriteReplace;
  return replacement ? *replacement : name;
}

std::optional<std::string> MMap::NodeIdFromWaaid(const std::string& waaid) const {
  for (const Node& node : nodes)
    if (node.waaid && *node.waaid == waaid) return node.id;
  return std::nullopt;
}

// Returns a reference into nodes, or the shared Nil when no id matches, so it must not outlive the
// map. With duplicate ids the first node wins.
const MMap::Node& MMap::NodeForLocation(const std::string& nodeId) const {
  for (const Node& node : nodes)
    if (node.id == nodeId) return node;
  return Node::Nil;
}

void MMap::Reset() {
  s_aryMap.reset();
  s_loadCountLast = -1;
}
