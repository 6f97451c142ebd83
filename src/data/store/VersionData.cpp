/*
 * Converts a version record to and from JSON text, and to a short display text. Reading starts
 * from a default record and fills in each field that the JSON gives in usable form, so one bad
 * field costs only itself. Text that is not a JSON object yields None and a logged error.
 */
#include "data/store/VersionData.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "data/text/NumberText.h"
#include "engine/JsonText.h"
#include "engine/Log.h"

const VersionData VersionData::None{};

std::string VersionData::ToString() const {
  // Appended piece by piece: g++ 12 warns wrongly about "literal" + text at -O3.
  std::string text("d");
  text += NumberText::FormatInt(json);
  text += "/a";
  text += NumberText::FormatInt(assets);
  text += "/s";
  text += NumberText::FormatInt(sfx);
  return text;
}

namespace {

// A JSON number truncated to a 32-bit integer; fallback for anything else.
int32_t TruncatedInt(const nlohmann::json& object, const char* key, int32_t fallback) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return fallback;
  double d = std::trunc(it->get<double>());
  // The range is tested after truncation, so 2147483647.9 gives 2147483647 but 2147483648 gives
  // the fallback. Out of range, the cast below would be undefined.
  if (!(d >= INT32_MIN && d <= INT32_MAX)) return fallback;
  return static_cast<int32_t>(d);
}

}  // namespace

VersionData VersionData::FromJsonText(std::string_view text) {
  nlohmann::json object;
  engine::JsonText::Problem problem;
  if (!engine::JsonText::Parse(text, object, problem)) {
    engine::Log::Error("Version record is not valid JSON " + problem.Describe() + "; no version is taken");
    return None;
  }
  if (!object.is_object()) {
    engine::Log::Error("Version record is not a JSON object; no version is taken");
    return None;
  }
  VersionData v;
  v.json = TruncatedInt(object, "data", None.json);
  v.assets = TruncatedInt(object, "assets", None.assets);
  v.sfx = TruncatedInt(object, "sfx", None.sfx);
  auto md5 = object.find("datamd5");
  if (md5 != object.end() && md5->is_string()) v.md5 = md5->get<std::string>();
  return v;
}

std::string VersionData::ToJsonText() const {
  nlohmann::ordered_json object;
  object["data"] = json;
  object["assets"] = assets;
  object["sfx"] = sfx;
  // A missing digest is written as null, which FromJsonText reads back as no digest because it
  // takes only strings.
  object["datamd5"] = md5 ? nlohmann::ordered_json(*md5) : nlohmann::ordered_json(nullptr);
  return object.dump(2);
}
