#include "data/saves/SavedGame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/AppServices.h"
#include "data/records/MData.h"
#include "data/player/MPlayer.h"
#include "data/saves/MSaveState.h"
#include "data/text/NumberText.h"
#include "data/saves/SaveJson.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/UserDataFolder.h"
#include "script/ScriptServices.h"
#include "world/WaaServices.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&SavedGame::Reset);
}  // namespace

std::string SavedGame::s_strSavePath;

namespace {

using engine::FileKind;
using engine::FileStatus;
using engine::FileSystem;
using SaveJson::Json;

constexpr const char* SAVE_MASK = "save*.json";
constexpr const char* PERMAFLAGS_MASK = "permaflags*.json";
constexpr const char* JSON_EXT = ".json";
// Room left in a file name for "save-", the ticks, ".json" and the longest suffix we add.
constexpr size_t MAX_NAME_BYTES = 150;

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string WithoutJson(const std::string& id) { return EndsWith(id, JSON_EXT) ? id.substr(0, id.size() - 5) : id; }

std::string BaseName(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

MData& SavedGame::Permaflags() { return *MPlayer::instance().permaflags; }

void SavedGame::LogError(const std::string& text) { engine::Log::Error(text); }
void SavedGame::LogRelease(const std::string& text) { engine::Log::Info(text); }

void SavedGame::Reset() {
  s_strSavePath.clear();
  s_cChanges = 0;
  s_cFailedSaves = 0;
}

namespace {

// Whether name is one of the temporaries a safe write makes: a name, "_tmp_", nine digits and
// optionally "_new_".
bool FIsWriteTemporary(std::string_view name) {
  if (name.ends_with("_new_")) name.remove_suffix(5);
  if (name.size() < 15) return false;
  std::string_view digits = name.substr(name.size() - 9);
  return name.substr(name.size() - 14, 5) == "_tmp_" && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes the temporaries that interrupted writes left in the save folder. Writes run to the end
// before anything else uses the folder, so none of these is still being written.
void RemoveStaleTemporaries() {
  std::vector<std::string> names;
  if (!FileSystem::Instance().List(SavedGame::s_strSavePath, "*_tmp_*", names)) return;
  for (const std::string& name : names)
    // A temporary that cannot be removed is logged by the delete and harms nothing.
    if (FIsWriteTemporary(name) && !SavedGame::FTryDeleteFile(SavedGame::s_strSavePath + "/" + name)) continue;
}

}  // namespace

void SavedGame::EnsureProperSavePath() {
  const bool settled = !s_strSavePath.empty();
  if (s_strSavePath.empty()) s_strSavePath = engine::UserDataFolder::Path();
  while (s_strSavePath.size() > 1 && (s_strSavePath.back() == '/' || s_strSavePath.back() == '\\')) s_strSavePath.pop_back();
  if (!settled && !s_strSavePath.empty()) RemoveStaleTemporaries();
}

bool SavedGame::FInSaveFolder(const std::string& path) {
  if (!s_strSavePath.empty() && engine::IsPathInside(s_strSavePath, path)) return true;
  LogError("Refused a file outside the save folder [" + path + "]");
  return false;
}

// ---- File operations ----

bool SavedGame::FTryWriteFile(const std::string& path, const std::string& text) {
  if (!FInSaveFolder(path)) return false;
  FileSystem& fs = FileSystem::Instance();
  // A nine-digit random part keeps temporaries of overlapping writes apart.
  std::string digits = std::to_string(engine::Random::Range(1, 1000000000));
  const std::string t = path + "_tmp_" + std::string(9 - digits.size(), '0') + digits;
  const std::string tNew = t + "_new_";
  const std::string previous = path + "_previous_";

  // 1. The new text goes to the temporary, flushed to the disk and closed; a failure at any of
  //    these steps is reported before the target is touched.
  if (FileStatus written = fs.WriteText(tNew, text); !written) {
    LogError("Failed to write file [" + t + "]: " + written.error);
    (void)fs.Remove(tNew);
    return false;
  }
  FileKind kind = FileKind::None;
  if (FileStatus check = fs.Kind(path, kind); !check) {
    LogError("Failed while checking for file [" + path + "]:\n" + check.error);
    (void)fs.Remove(tNew);
    return false;
  }
  // 2. A first write moves the temporary into place.
  if (kind == FileKind::None) {
    if (FileStatus moved = fs.Move(tNew, path); !moved) {
      LogError("Failed to move file [" + tNew + "] to [" + path + "]: " + moved.error);
      (void)fs.Remove(tNew);
      return false;
    }
    ++s_cChanges;
    return true;
  }
  // 3. Otherwise the temporary takes the target's place in one step, and the displaced version
  //    stays as "_previous_". The target holds the old or the new text at every moment.
  if (FileStatus replaced = fs.Replace(path, tNew, previous); !replaced) {
    LogError("Failed to replace file [" + path + "] with [" + tNew + "]: " + replaced.error);
    // An intact target is the newest good version and stays. Only a target that has gone
    // missing is restored from the previous version.
    FileKind after = FileKind::None;
    if (fs.Kind(path, after) && after == FileKind::None && fs.Exists(previous)) {
      if (FileStatus restored = fs.Move(previous, path); !restored)
        LogError("Failed to restore original file [" + path + "]");
    }
    (void)fs.Remove(tNew);
    return false;
  }
  ++s_cChanges;
  return true;
}

bool SavedGame::FTryReadFile(const std::string& path, std::string& text) {
  text.clear();
  if (!FInSaveFolder(path)) return false;
  if (FileStatus read = FileSystem::Instance().ReadText(path, text); !read) {
    LogError("Failed to read file [" + path + "]: " + read.error);
    return false;
  }
  return true;
}

bool SavedGame::FTryDeleteFile(const std::string& path) {
  if (!FInSaveFolder(path)) return false;
  if (FileStatus removed = FileSystem::Instance().Remove(path); !removed) {
    LogError("Failed to delete file [" + path + "]: " + removed.error);
    return false;
  }
  ++s_cChanges;
  return true;
}

bool SavedGame::FTryMoveFile(const std::string& from, const std::string& to) {
  if (!FInSaveFolder(from) || !FInSaveFolder(to)) return false;
  if (FileStatus moved = FileSystem::Instance().Move(from, to); !moved) {
    LogError("Failed to move file [" + from + "] to [" + to + "]: " + moved.error);
    return false;
  }
  ++s_cChanges;
  return true;
}

bool SavedGame::FTryCopyFile(const std::string& from, const std::string& to) {
  if (!FInSaveFolder(from) || !FInSaveFolder(to)) return false;
  if (FileStatus copied = FileSystem::Instance().Copy(from, to); !copied) {
    LogError("Failed to copy file [" + from + "] to [" + to + "]: " + copied.error);
    return false;
  }
  ++s_cChanges;
  return true;
}

// ---- Names and lists ----

std::string SavedGame::StrFileNameSafe(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    bool bad = c < 0x20 || c == 0x7f || std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
    out += bad ? '_' : static_cast<char>(c);
  }
  if (out.size() > MAX_NAME_BYTES) {
    size_t cut = MAX_NAME_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // keep whole code points
    out.resize(cut);
  }
  return out;
}

bool SavedGame::FIsSaveId(const std::string& id) {
  std::string base = WithoutJson(id);
  return base.rfind("save", 0) == 0 && engine::IsPlainFileName(base + JSON_EXT);
}

std::string SavedGame::StrGenerateCharacterSaveFile(const std::string& name) {
  return "save-" + StrFileNameSafe(name) + "-" + std::to_string(engine::LocalClock::Instance().Now().Ticks());
}

std::string SavedGame::StrSavePathFromSaveid(const std::string& id) {
  return s_strSavePath + "/" + id + (EndsWith(id, JSON_EXT) ? "" : JSON_EXT);
}

std::string SavedGame::StrPermaflagsSaveFile() { return s_strSavePath + "/permaflags-" + engine::DeviceId::Get() + JSON_EXT; }

std::optional<std::vector<std::string>> SavedGame::AstrGetFileList(const std::string& mask, FileListStyle style) {
  std::vector<std::string> names;
  if (FileStatus listed = FileSystem::Instance().List(s_strSavePath, mask, names); !listed) {
    LogError("Exception while checking for save files:\n" + listed.error);
    return std::nullopt;
  }
  if (names.empty()) return std::nullopt;
  for (std::string& name : names) name = style == FileListStyle::FullPaths ? s_strSavePath + "/" + name : BaseName(name);
  return names;
}

int SavedGame::saveCount() {
  std::vector<std::string> names;
  if (FileStatus listed = FileSystem::Instance().List(s_strSavePath, SAVE_MASK, names); !listed) {
    LogError("Exception while checking for save files:\n" + listed.error);
    return 0;
  }
  return static_cast<int>(names.size());
}

std::optional<std::vector<std::string>> SavedGame::AstrGetSaveFileList() {
  return AstrGetFileList(SAVE_MASK, FileListStyle::BaseNames);
}

std::optional<std::string> SavedGame::StrFindSaveForCharacter(const std::string& name) {
  FileSystem& fs = FileSystem::Instance();
  FileKind kind = FileKind::None;
  if (!fs.Kind(s_strSavePath, kind) || kind != FileKind::Folder) return std::nullopt;
  std::vector<std::string> names;
  if (FileStatus listed = fs.List(s_strSavePath, SAVE_MASK, names); !listed) {
    LogError("Exception while checking for save files:\n" + listed.error);
    return std::nullopt;
  }
  // The whole name part of each file name ("save-" + name + "-" + ticks) must be the name, as the
  // name is written into file names.
  const std::string wanted = StrFileNameSafe(name);
  for (const std::string& file : names) {
    std::string base = WithoutJson(file);
    if (base.size() < 5 || (base[4] != '-' && base[4] != '_')) continue;
    std::string rest = base.substr(5);
    size_t dash = rest.rfind('-');
    std::string namePart = dash == std::string::npos ? rest : rest.substr(0, dash);
    if (namePart == wanted) return file;
  }
  return std::nullopt;
}

std::optional<std::string> SavedGame::StrLastSaved() {
  FileSystem& fs = FileSystem::Instance();
  MData& flags = Permaflags();
  if (const std::string* last = flags.data.Find(LAST_SAVED_NAME_KEY)) {
    // The flag can come from another device's file: only a save id of this folder counts.
    if (FIsSaveId(*last) && fs.Exists(StrSavePathFromSaveid(*last))) return *last;
  }
  std::optional<std::string> result;
  std::vector<std::string> names;
  if (FileStatus listed = fs.List(s_strSavePath, SAVE_MASK, names); !listed) {
    LogError("Exception while checking for save files:\n" + listed.error);
  } else {
    int64_t best = 0;
    for (const std::string& name : names) {
      int64_t t = 0;
      if (FileStatus time = fs.LastWriteTime(s_strSavePath + "/" + name, t); !time) {
        LogError("Failed while checking for save file [" + s_strSavePath + "/" + name + "]:\n" + time.error);
        continue;
      }
      if (!result || t > best) {
        best = t;
        result = WithoutJson(name);
      }
    }
  }
  if (result)
    flags.SetString(LAST_SAVED_NAME_KEY, *result);
  else
    flags.RemoveKey(LAST_SAVED_NAME_KEY);
  SavePermaflags();
  return result;
}

void SavedGame::SetLastSaved(const std::optional<std::string>& id) {
  MData& flags = Permaflags();
  if (id && !FIsSaveId(*id)) {
    LogError("SavedGame.SetLastSaved called with [" + *id + "], which is not a save id");
    return;
  }
  if (id)
    flags.SetString(LAST_SAVED_NAME_KEY, *id);
  else
    flags.RemoveKey(LAST_SAVED_NAME_KEY);
  SavePermaflags();
}

// ---- Deleting and archiving ----

bool SavedGame::DeleteSaveFile(const std::string& id) { return DeleteInternal(id, FileName); }

namespace {

// The save id that name stands for, by the flags a file name or a character name; logs why there
// is none, naming the caller.
std::optional<std::string> ResolveSaveId(const char* caller, const std::string& name, int flags,
                                         const char* noSaveForCharacter) {
  std::string id;
  const std::string called = std::string("SavedGame.") + caller + " called with [";
  if (flags & SavedGame::CharacterName) {
    std::optional<std::string> found = SavedGame::StrFindSaveForCharacter(name);
    if (!found) {
      SavedGame::LogError(called + name + "], but " + noSaveForCharacter);
      return std::nullopt;
    }
    id = *found;
  } else if (flags & SavedGame::FileName) {
    id = name;
  } else {
    SavedGame::LogError(called + name + "], but didn't say whether that's a file name or a character name.");
    return std::nullopt;
  }
  if (!SavedGame::FIsSaveId(id)) {
    SavedGame::LogError(called + id + "], which is not a save id!");
    return std::nullopt;
  }
  return id;
}

}  // namespace

bool SavedGame::DeleteInternal(const std::string& name, int flags) {
  std::optional<std::string> resolved =
      ResolveSaveId("DeleteInternal", name, flags, "no save file was found for that name!");
  if (!resolved) return false;
  const std::string& id = *resolved;
  std::string path = StrSavePathFromSaveid(id);
  if (!FileSystem::Instance().Exists(path)) {
    LogError("SavedGame.DeleteInternal called with [" + id + "], but the save file doesn't exist!");
    return false;
  }
  return FTryDeleteFile(path);
}

std::string SavedGame::StrArchiveFolderName() {
  engine::LocalDateTime now = engine::LocalClock::Instance().Now();
  // en-US: short date "M/d/yyyy", long time "h:mm:ss tt".
  int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string year = std::to_string(now.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');  // "yyyy" always has four digits
  std::string date = std::to_string(now.month) + "/" + std::to_string(now.day) + "/" + year;
  std::string time = std::to_string(hour12) + ":" + two(now.minute) + ":" + two(now.second) + (now.hour < 12 ? " AM" : " PM");
  std::string name = "saves_" + date + "_" + time;
  for (char& c : name)
    if (c == '/' || c == '\\') c = '-';
  return name;
}

void SavedGame::DeleteSaves() {
  FileSystem& fs = FileSystem::Instance();
  FileKind kind = FileKind::None;
  if (!fs.Kind(s_strSavePath, kind) || kind != FileKind::Folder) return;
  std::vector<std::string> names;
  if (FileStatus listed = fs.List(s_strSavePath, SAVE_MASK, names); !listed) {
    LogError("Exception while checking for save files:\n" + listed.error);
    return;
  }
  if (names.empty()) return;
  std::string archive = s_strSavePath + "/" + StrArchiveFolderName();
  if (FileStatus made = fs.CreateFolder(archive); !made) {
    LogError("Failed to create folder [" + archive + "]: " + made.error);
    return;
  }
  for (const std::string& name : names) (void)FTryMoveFile(s_strSavePath + "/" + name, archive + "/" + name);
}

// ---- Area text ----

std::string SavedGame::StrWaaSave() {
  std::optional<std::string> waa;
  waa = AppServices::Instance().GameplayWaa();
  if (!waa) {
    std::string loaded = WaaServices::Instance().Waaid();
    if (!loaded.empty()) waa = loaded;
  }
  if (!waa) {
    LogError("No current WAA when looking for one to put into the saved game file!");
    waa = "";
  }
  if (std::optional<engine::Vec3> position = WaaServices::Instance().PlayerPosition()) {
    auto truncated = [](double v) { return NumberText::FormatInt(static_cast<int64_t>(std::trunc(v))); };
    return *waa + "," + truncated(position->x) + "," + truncated(position->z / 1.5);
  }
  return *waa;
}

// ---- Permanent flags ----

namespace {

// Whether the file at path (in the save folder) holds exactly text. A file that is missing or
// cannot be read does not; a failed read is not an error here, as the file is then written anew.
bool FHoldsText(const std::string& path, const std::string& text) {
  if (SavedGame::s_strSavePath.empty() || !engine::IsPathInside(SavedGame::s_strSavePath, path)) return false;
  std::string onDisk;
  return FileSystem::Instance().ReadText(path, onDisk) && onDisk == text;
}

}  // namespace

void SavedGame::MergePermaflags(MData& flags, const StringMap& other) {
  static const char* const COPY_WHEN_MISSING[] = {"__combat_speed__", "__dialog_speed__", "__horse_speed__",
                                                   "combataudiodisabled", "keyboard_mapping", "LAST_SAVED",
                                                   "musiclevel", "sfxlevel"};
  static const char* const IGNORED[] = {"id", "nightmodelevel", "nightmodeenabled"};
  for (const auto& [key, value] : other) {
    bool ignored = key.rfind("keymap_", 0) == 0;
    for (const char* k : IGNORED) ignored = ignored || key == k;
    if (ignored) continue;
    bool copyOnly = false;
    for (const char* k : COPY_WHEN_MISSING) copyOnly = copyOnly || key == k;
    const std::string* current = flags.data.Find(key);
    if (copyOnly) {
      if (!current && (key != LAST_SAVED_NAME_KEY || FIsSaveId(value))) flags.data.Set(key, value);
      continue;
    }
    // Counters and one-way marks keep the highest value found on any device. A missing key
    // counts as the smallest integer and a current text that is not an integer as 0; an
    // incoming text that is not an integer never replaces anything.
    std::optional<int32_t> theirs = NumberText::ParseInt(value);
    if (!theirs) continue;
    int32_t mine = std::numeric_limits<int32_t>::min();
    if (current) mine = NumberText::ParseInt(*current).value_or(0);
    if (*theirs > mine) flags.data.Set(key, NumberText::FormatInt(*theirs));
  }
}

bool SavedGame::LoadPermaflags() {
  std::optional<std::vector<std::string>> files = AstrGetFileList(PERMAFLAGS_MASK, FileListStyle::FullPaths);
  if (!files) return false;
  const std::string mine = StrPermaflagsSaveFile();
  for (size_t i = 1; i < files->size(); ++i)
    if ((*files)[i] == mine) std::swap((*files)[0], (*files)[i]);
  bool loaded = false;
  for (const std::string& path : *files) {
    std::string text;
    if (!FTryReadFile(path, text)) continue;
    std::string error;
    std::optional<Json> json = SaveJson::Parse(text, error);
    if (!json) error = "Invalid JSON " + error;
    if (json && !json->is_object()) error = engine::JsonText::NOT_AN_OBJECT;
    if (!json || !json->is_object()) {
      LogError("Failed to parse permaflags file [" + path + "]:\n" + error);
      continue;
    }
    if (!loaded) {
      MPlayer::instance().DeserializePermaflags(*json);
      loaded = true;
    } else {
      MergePermaflags(Permaflags(), SaveJson::MapFromObject(*json));
    }
  }
  return loaded;
}

bool SavedGame::SavePermaflags() {
  const std::string path = StrPermaflagsSaveFile();
  std::string text;
  SaveJson::PrettyWriter writer(text, 1, '\t');
  MPlayer::instance().WritePermaflags(writer);
  // A file that already holds these bytes stays as it is: rewriting it would change nothing but
  // cost two flushes. The file itself is compared, so one changed or removed outside the game is
  // written again.
  if (FHoldsText(path, text)) return true;
  if (!FTryWriteFile(path, text)) {
    LogError("Failed while saving permaflags to file [" + path + "]");
    return false;
  }
  return true;
}

// ---- Saving and loading ----

std::optional<std::string> SavedGame::NewGame(const std::string& firstName, const std::string& lastName,
                                              const std::string& fullName, bool isCowgirl, int32_t meatReward,
                                              const std::string& animal) {
  MPlayer& player = MPlayer::instance();
  player.Clear();
  player.AddProperty("name", fullName);
  player.AddProperty("firstname", firstName);
  player.AddProperty("lastname", lastName);
  player.AddProperty("gender", isCowgirl ? 2 : 1);
  player.AddProperty("reward", meatReward);
  if (!animal.empty()) player.AddProperty("favoriteanimal", animal);
  return SaveInternal(std::string("create_character"));
}

bool SavedGame::Save() { return SaveInternal(std::nullopt).has_value(); }

std::optional<std::string> SavedGame::SaveInternal(const std::optional<std::string>& waaOverride) {
  MPlayer& player = MPlayer::instance();
  FileSystem& fs = FileSystem::Instance();
  std::string text;
  try {
    // The text of {PLAYER_KEY: player.Serialize(), WAA_KEY: waa}, written as it is built.
    std::string waa = waaOverride ? *waaOverride : StrWaaSave();
    if (EndsWith(waa, ",0,0")) LogError("BOOOOOOOOO");
    SaveJson::PrettyWriter writer(text, 2, ' ');
    writer.BeginObject();
    writer.Key(PLAYER_KEY);
    player.WriteSerialized(writer);
    writer.Key(WAA_KEY);
    writer.String(waa);
    writer.EndObject();
  } catch (const std::exception& e) {
    LogError(std::string("Failed to serialize save data, something is wrong!\n") + e.what());
    return std::nullopt;
  }
  if (text.empty()) {
    LogError("Failed to serialize save data, something is wrong!");
    return std::nullopt;
  }

  std::string id = player.GetStr(SAVE_ID_KEY, "");
  if (!id.empty() && !FIsSaveId(id)) {
    // Never write where a damaged id points; the character gets a save of its own instead.
    LogError("The save id [" + id + "] is not a save file name; saving under a new id");
    id.clear();
  }
  if (id.empty()) id = StrGenerateCharacterSaveFile(player.name());
  id = WithoutJson(id);
  const std::string path = StrSavePathFromSaveid(id);

  // The backup, the save and the permanent flags are replaced in one folder: its entries are
  // flushed to the disk once, after the last rename and before the save counts as done. Every file
  // still holds its old or its new text at each moment.
  engine::FolderFlushBatch flushOnce(fs);

  // One backup per started half hour of play, holding the save as it was before the first save of
  // that half hour. It is written safely, like the save itself.
  FileKind kind = FileKind::None;
  if (FileStatus check = fs.Kind(path, kind); !check) {
    LogError("Failed while checking for save file [" + path + "]:\n" + check.error);
  } else if (kind == FileKind::File) {
    const std::string backup = path + ".bak" + NumberText::FormatInt(player.secondsPlayed() / BACKUP_PERIOD_SECONDS);
    FileKind backupKind = FileKind::None;
    if (FileStatus backupCheck = fs.Kind(backup, backupKind); !backupCheck) {
      LogError("Failed while checking for backup save file [" + backup + "]:\n" + backupCheck.error);
    } else if (backupKind == FileKind::None) {
      std::string old;
      if (FTryReadFile(path, old)) (void)FTryWriteFile(backup, old);
    }
  }

  if (!FTryWriteFile(path, text)) {
    LogError("Failed while saving [" + player.name() + "] to file [" + path + "]");
    ++s_cFailedSaves;
    return std::nullopt;
  }
  // Later saves of this character replace the same file.
  player.SetString(SAVE_ID_KEY, id);
  Permaflags().SetString(LAST_SAVED_NAME_KEY, id);
  if (!SavePermaflags()) {
    ++s_cFailedSaves;
    return std::nullopt;
  }
  return id;
}

bool SavedGame::Load() {
  std::optional<std::string> last = StrLastSaved();
  return last && LoadInternal(*last, FileName);
}

bool SavedGame::LoadFile(const std::string& id) { return LoadInternal(id, FileName); }

bool SavedGame::LoadFileNoTeleport(const std::string& id) { return LoadInternal(id, FileName | DontTeleport); }

bool SavedGame::LoadCharacter(const std::string& name) { return LoadInternal(name, CharacterName); }

namespace {

// Reads a save file and restores the player from it; none, with a log line and the player
// unchanged, when it cannot. text gets the file's text; name is the save asked for.
std::optional<Json> RestoreFromFile(const std::string& path, const std::string& name, std::string& text) {
  if (!SavedGame::FTryReadFile(path, text)) {
    SavedGame::LogError("Failed to load save [" + name + "] from file [" + path + "]");
    return std::nullopt;
  }
  if (text.empty()) {
    SavedGame::LogError("Suspicious save file [" + path + "] contains nothing!");
    return std::nullopt;
  }
  std::string error;
  std::optional<Json> save = SaveJson::Parse(text, error);
  if (!save) {
    SavedGame::LogError("Failed to parse text from file [" + path + "] as JSON " + error);
    return std::nullopt;
  }
  auto playerJson = save->is_object() ? save->find(SavedGame::PLAYER_KEY) : save->end();
  if (!save->is_object() || playerJson == save->end()) {
    SavedGame::LogError("Suspicious: save file [" + path + "] contains no player data!");
    return std::nullopt;
  }
  if (!MPlayer::instance().Deserialize(*playerJson, &error)) {
    SavedGame::LogError("Suspicious: save file [" + path + "] holds player data that cannot be restored: " + error);
    return std::nullopt;
  }
  return save;
}

// The copies of a save beside it, newest first: the version the last save replaced, then the
// half-hourly backups, latest first.
std::vector<std::string> AstrSaveCopies(const std::string& path) {
  std::vector<std::string> copies;
  FileSystem& fs = FileSystem::Instance();
  if (const std::string previous = path + "_previous_"; fs.Exists(previous)) copies.push_back(previous);
  const std::string folder = SavedGame::s_strSavePath + "/";
  const std::string file = path.substr(folder.size());
  std::vector<std::string> names;
  if (FileStatus listed = fs.List(SavedGame::s_strSavePath, file + ".bak*", names); !listed) {
    SavedGame::LogError("Exception while checking for save files:\n" + listed.error);
    return copies;
  }
  std::vector<std::pair<int64_t, std::string>> backups;
  for (const std::string& name : names) {
    if (!name.starts_with(file + ".bak")) continue;
    std::string_view period = std::string_view(name).substr(file.size() + 4);
    if (period.empty() || period.size() > 9 || period.find_first_not_of("0123456789") != std::string_view::npos) continue;
    backups.emplace_back(NumberText::ParseInt(period).value_or(0), folder + name);
  }
  std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [period, backup] : backups) copies.push_back(std::move(backup));
  return copies;
}

// Restores the player from the newest copy that loads, keeps the damaged file aside and puts the
// copy in its place; none when no copy loads.
std::optional<Json> RestoreFromCopy(const std::string& path) {
  for (const std::string& copy : AstrSaveCopies(path)) {
    std::string text;
    std::optional<Json> save = RestoreFromFile(copy, copy, text);
    if (!save) continue;
    // The damaged file is kept aside under a name no save list shows, and the good copy takes its
    // place, so that the character stays in the list and later saves replace the copy.
    FileSystem& fs = FileSystem::Instance();
    std::string aside;
    if (fs.Exists(path)) {
      for (int n = 0; n < 100 && aside.empty(); ++n) {
        std::string candidate = path + ".damaged" + (n ? NumberText::FormatInt(n) : std::string());
        FileKind kind = FileKind::None;
        if (fs.Kind(candidate, kind) && kind == FileKind::None) aside = candidate;
      }
      if (aside.empty() || !SavedGame::FTryMoveFile(path, aside)) {
        SavedGame::LogError("Loaded the copy [" + copy + "] of the damaged save file [" + path + "], which stays in place");
        return save;
      }
    }
    if (!SavedGame::FTryWriteFile(path, text))
      SavedGame::LogError("The loaded copy [" + copy + "] could not be written back to [" + path + "]");
    SavedGame::LogError("Loaded the copy [" + copy + "] of the save file [" + path + "], which could not be loaded" +
             (aside.empty() ? std::string() : "; it is kept as [" + aside + "]"));
    return save;
  }
  return std::nullopt;
}

}  // namespace

bool SavedGame::LoadInternal(const std::string& name, int flags) {
  std::optional<std::string> resolved =
      ResolveSaveId("LoadInternal", name, flags, "no matching save files were found!");
  if (!resolved) return false;
  std::string id = *resolved;
  const std::string path = StrSavePathFromSaveid(id);
  id = WithoutJson(id);

  std::string text;
  std::optional<Json> save = RestoreFromFile(path, name, text);
  if (!save) {
    save = RestoreFromCopy(path);
    if (!save) return false;
  }
  MPlayer& player = MPlayer::instance();

  const bool teleport = !(flags & DontTeleport);
  if (teleport) {
    auto waa = save->find(WAA_KEY);
    if (waa != save->end() && waa->is_string()) WaaServices::Instance().TeleportToSavedWaa(waa->get<std::string>());
  }
  AppServices::Instance().SetPlatformConstantsOnPlayer();
  player.SetString(SAVE_ID_KEY, id);
  if (teleport) {
    Permaflags().SetString(LAST_SAVED_NAME_KEY, id);
    SavePermaflags();
  }
  ScriptServices::Instance().RunPlayerScript("patchflags");
  return true;
}

std::optional<std::string> SavedGame::NewGameFromSaveState(MSaveState& savestate) {
  std::string id = StrGenerateCharacterSaveFile(savestate.name());
  if (!FTryWriteFile(StrSavePathFromSaveid(id), savestate.savedata)) return std::nullopt;
  return id;
}
