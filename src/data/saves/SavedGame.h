#pragma once
// The save system: one JSON file per character in the user data folder, written safely (a flushed
// temporary replaces the file, whose previous version stays beside it) with one backup per half
// hour of play; the last saved game; deleting and archiving saves; and the permanent-flags file of
// this device, merged at start-up with those of other devices found in the same folder.
//
// Every file goes through engine::FileSystem, every failure is logged through LogError and turns
// into a false or none result. Names that come from the player or from files never leave the save
// folder.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/util/OrderedMap.h"

class MData;
class MSaveState;

class SavedGame {
 public:
  static constexpr const char* LAST_SAVED_NAME_KEY = "LAST_SAVED";
  static constexpr const char* PLAYER_KEY = "PLAYER";
  static constexpr const char* WAA_KEY = "WAA_ID";
  static constexpr const char* SAVE_ID_KEY = "__save_id";
  static constexpr int BACKUP_PERIOD_SECONDS = 1800;

  enum LoadFlags : int { None = 0, CharacterName = 1, FileName = 2, DontTeleport = 4 };
  enum class FileListStyle { BaseNames = 0, FullPaths = 1 };

  // The save folder, without a trailing separator; empty until settled.
  static std::string s_strSavePath;
  static inline int64_t s_cChanges = 0;
  static inline int s_cFailedSaves = 0;

  // Sets the folder to the user data folder when it is not yet set.
  static void EnsureProperSavePath();
  static const std::string& strSavePath() { return s_strSavePath; }

  // Permanent flags.
  static bool LoadPermaflags();
  // Writes this device's flags file safely; a file that already holds the same text is left as
  // it is. False, logged, when the write fails.
  static bool SavePermaflags();
  static std::string StrPermaflagsSaveFile();
  // Merges another device's flags into flags, key by key (see the rules in the source).
  static void MergePermaflags(MData& flags, const StringMap& other);

  // Saving and loading the current game.
  static std::optional<std::string> NewGame(const std::string& firstName, const std::string& lastName,
                                            const std::string& fullName, bool isCowgirl, int32_t meatReward,
                                            const std::string& animal);
  static bool Save();
  // Saves with an area text in place of the current position's; the save id, or none on failure.
  static std::optional<std::string> SaveInternal(const std::optional<std::string>& waaOverride);
  static bool Load();
  static bool LoadFile(const std::string& id);
  static bool LoadFileNoTeleport(const std::string& id);
  static bool LoadCharacter(const std::string& name);
  static bool LoadInternal(const std::string& name, int flags);
  // Writes a ready-made save of the game data as a new save file; its id, or none on failure.
  static std::optional<std::string> NewGameFromSaveState(MSaveState& savestate);

  // Save files.
  static int saveCount();
  static std::optional<std::vector<std::string>> AstrGetSaveFileList();
  static std::optional<std::vector<std::string>> AstrGetFileList(const std::string& mask, FileListStyle style);
  static std::optional<std::string> StrLastSaved();
  // Grows by one with every file of the data folder this game writes, deletes, moves or copies:
  // a reader of the saves on disk (the title's poster) looks again only when it changed.
  static int64_t changeCount() { return s_cChanges; }
  // Saves of the player's game that did not reach the disk in this run; a run with any ends with
  // a failing exit status.
  static int failedSaves() { return s_cFailedSaves; }
  static void SetLastSaved(const std::optional<std::string>& id);
  static std::optional<std::string> StrFindSaveForCharacter(const std::string& name);
  static std::string StrGenerateCharacterSaveFile(const std::string& name);
  static std::string StrSavePathFromSaveid(const std::string& id);
  // Whether id (with or without ".json") names a save file of the folder: "save" followed by a
  // plain file name; anything else (separators, "..", control characters) is refused.
  static bool FIsSaveId(const std::string& id);
  // The character name as it goes into a file name: characters that no file name may hold become
  // "_".
  static std::string StrFileNameSafe(const std::string& name);
  static bool DeleteSaveFile(const std::string& id);
  static bool DeleteInternal(const std::string& name, int flags);
  static void DeleteSaves();
  // The archive folder name for the current local time: "saves_" + short date + "_" + long time
  // (en-US), with slashes and backslashes turned into "-".
  static std::string StrArchiveFolderName();

  // The area text of the current position.
  static std::string StrWaaSave();

  // File operations that catch every error, log it and return false.
  [[nodiscard]] static bool FTryWriteFile(const std::string& path, const std::string& text);
  [[nodiscard]] static bool FTryReadFile(const std::string& path, std::string& text);
  [[nodiscard]] static bool FTryDeleteFile(const std::string& path);
  [[nodiscard]] static bool FTryMoveFile(const std::string& from, const std::string& to);
  [[nodiscard]] static bool FTryCopyFile(const std::string& from, const std::string& to);

  static void LogError(const std::string& text);
  static void LogRelease(const std::string& text);

  // Forgets the folder and the hooks (tests).
  static void Reset();

  // The permanent flags that the flags file holds.
  static MData& Permaflags();

 private:
  // Whether path lies in the save folder; logs and refuses otherwise.
  static bool FInSaveFolder(const std::string& path);
};
