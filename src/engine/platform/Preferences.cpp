/*
 * Keeps integer preferences in one in-memory map that is filled from a JSON file on first use. The
 * getters, SetInt and Save all reach the map through Loaded, so the file is read before a value is
 * looked up or changed. SetInt touches memory only, and Save writes the whole map out.
 */
#include "engine/platform/Preferences.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/UserDataFolder.h"

namespace engine {

namespace {
struct State {
  bool loaded = false;
  std::map<std::string, int32_t> values;
};
State& TheState() {
  static State state;
  return state;
}

std::string FilePath() {
  std::string folder = UserDataFolder::Path();
  // An empty path stands for "no folder": Loaded then keeps an empty map, and Save reports
  // failure.
  return folder.empty() ? std::string() : folder + "/" + Preferences::FILE_NAME;
}

State& Loaded() {
  State& s = TheState();
  if (s.loaded) return s;
  // Set before the read, so a missing or unreadable file is tried and logged once, not at each
  // lookup; Reset is what allows another try.
  s.loaded = true;
  std::string path = FilePath();
  if (path.empty()) return s;
  FileSystem& fs = FileSystem::Instance();
  FileKind kind = FileKind::None;
  if (FileStatus check = fs.Kind(path, kind); !check) {
    Log::Error("Cannot check the preferences file [" + path + "]: " + check.error);
    return s;
  }
  if (kind == FileKind::None) return s;
  std::string text;
  if (FileStatus read = fs.ReadText(path, text); !read) {
    Log::Error("Cannot read the preferences file [" + path + "]: " + read.error);
    return s;
  }
  nlohmann::json json;
  JsonText::Problem problem;
  if (!JsonText::Parse(text, json, problem)) {
    Log::Warning("The preferences file [" + path + "] is not valid JSON " + problem.Describe() + "; using defaults");
    return s;
  }
  if (!json.is_object()) {
    Log::Warning("The preferences file [" + path + "] is not a JSON object; using defaults");
    return s;
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    // Other entries are skipped and count as missing: 1.5 is no integer, and 3000000000 does not
    // fit 32 bits, so GetInt returns its default for them.
    if (it.value().is_number_integer()) {
      int64_t v = it.value().get<int64_t>();
      if (v >= INT32_MIN && v <= INT32_MAX) s.values[it.key()] = static_cast<int32_t>(v);
    }
  }
  return s;
}
}  // namespace

int32_t Preferences::GetInt(const std::string& key, int32_t def) {
  State& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? def : it->second;
}

void Preferences::SetInt(const std::string& key, int32_t value) { Loaded().values[key] = value; }

bool Preferences::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

bool Preferences::Save() {
  // Loading first carries over the file's stored integers that this run never asked for, since the
  // new file is built from the map alone.
  State& s = Loaded();
  std::string path = FilePath();
  if (path.empty()) {
    Log::Error("Cannot save the preferences: there is no user data folder");
    return false;
  }
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : s.values) json[key] = value;
  if (FileStatus written = WriteTextSafely(FileSystem::Instance(), path, json.dump(2) + "\n"); !written) {
    Log::Error("Cannot save the preferences to [" + path + "]: " + written.error);
    return false;
  }
  return true;
}

// Drops values that were set but not saved as well.
void Preferences::Reset() { TheState() = State{}; }

}  // namespace engine
