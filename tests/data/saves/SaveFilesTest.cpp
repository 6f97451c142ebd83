// The save system's files: the safe write and its failures, names that must stay in the save
// folder, search, lists, the last saved game, deleting and archiving, the area text and the
// permanent-flags file with its merge of other devices' files.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/records/MData.h"
#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/UserDataFolder.h"
#include "data/saves/SaveFolderTest.h"
#include "support/FakeServices.h"

using namespace engine;
namespace fsys = std::filesystem;

namespace {

// Runs the static functions of SavedGame against a test folder, with a file system that can be
// told to fail, a settable clock and a captured log, all supplied by the base fixture. Tests
// usually prepare files, make one call, then compare the folder's content and the log. The
// permanent flags are static state shared by all tests, so they are reset before each one.
class SaveFiles : public SaveFolderTest {
 protected:
  SaveFiles() : SaveFolderTest("gulch_saves_") {}
  void SetUp() override {
    // The base has to prepare the folder and services before the flags are replaced.
    SaveFolderTest::SetUp();
    SavedGame::Permaflags() = MData(MData::FLAGS, "permaflags");
    // Zero is a meaningful flag value here, so it has to stay in the map.
    SavedGame::Permaflags().removeZeroes = false;
  }
};

}  // namespace

TEST_F(SaveFiles, SafeWriteMovesTheFirstVersionInAndKeepsThePreviousOne) {
  ASSERT_TRUE(SavedGame::FTryWriteFile(P("save-a-1.json"), "one"));
  EXPECT_EQ(Files(), std::vector<std::string>{"save-a-1.json"});
  // The first write had nothing to replace and left one file. This one turns "one" into the
  // previous version, and the third write replaces that with "two", so only a single older version
  // is kept.
  ASSERT_TRUE(SavedGame::FTryWriteFile(P("save-a-1.json"), "two"));
  ASSERT_TRUE(SavedGame::FTryWriteFile(P("save-a-1.json"), "three"));
  EXPECT_EQ(Read("save-a-1.json"), "three");
  EXPECT_EQ(Read("save-a-1.json_previous_"), "two");
  EXPECT_EQ(Files().size(), 2u) << "no temporary is left";
}

TEST_F(SaveFiles, FailedWritesLeaveTheSaveAsItWasAndNoTemporary) {
  Write("save-a-1.json", "good");
  Write("save-a-1.json_previous_", "older");
  struct Case {
    const char* what;
    // The faults are stored as functions because each has to be armed inside the loop, after the
    // previous one is cleared.
    std::function<void()> arm;
    const char* message;
  } cases[] = {
      {"open", [&] { faulty.FailWrite(WriteFault::Open, "_tmp_"); }, "Failed to write file ["},
      {"write", [&] { faulty.FailWrite(WriteFault::Write, "_tmp_"); }, "Failed to write file ["},
      {"flush", [&] { faulty.FailWrite(WriteFault::Flush, "_tmp_"); }, "Failed to write file ["},
      {"close", [&] { faulty.FailWrite(WriteFault::Close, "_tmp_"); }, "Failed to write file ["},
      {"check", [&] { faulty.FailOn(FileOp::Kind, "save-a-1.json"); }, "Failed while checking for file ["},
      {"replace", [&] { faulty.FailOn(FileOp::Replace); }, "Failed to replace file ["},
  };
  // Both files are written once, before the loop, so every round also depends on the earlier
  // failures having changed nothing.
  for (const Case& c : cases) {
    // Without this an earlier fault would stay armed and a later case could fail for the wrong
    // reason.
    faulty.Clear();
    log.clear();
    c.arm();
    EXPECT_FALSE(SavedGame::FTryWriteFile(P("save-a-1.json"), "new")) << c.what;
    EXPECT_TRUE(Logged(c.message)) << c.what;
    // The intact target is never replaced by the older previous version.
    EXPECT_EQ(Read("save-a-1.json"), "good") << c.what;
    EXPECT_EQ(Read("save-a-1.json_previous_"), "older") << c.what;
    EXPECT_EQ(Files().size(), 2u) << c.what;
  }
}

TEST_F(SaveFiles, AReplaceThatLosesTheTargetRestoresThePreviousVersion) {
  // A file system whose replace removes the target before failing.
  struct LosingReplace : DiskFileSystem {
    // Reports failure only after the target is gone, so the caller cannot assume that a failed
    // replace left the save in place.
    FileStatus Replace(const std::string& target, const std::string&, const std::string&) override {
      (void)Remove(target);
      return FileStatus::Fail("disk gone");
    }
  } losing;
  FileSystem::SetInstance(&losing);
  Write("save-a-1.json", "good");
  Write("save-a-1.json_previous_", "older");
  EXPECT_FALSE(SavedGame::FTryWriteFile(P("save-a-1.json"), "new"));
  // The new text is lost but an older save survives. It was moved back rather than copied, so no
  // previous version remains beside it.
  EXPECT_EQ(Read("save-a-1.json"), "older");
  EXPECT_EQ(Files(), std::vector<std::string>{"save-a-1.json"});
}

TEST_F(SaveFiles, FileOperationsReportFailuresAndStayInTheFolder) {
  std::string text;
  // Failures come back as false with a log entry, not as exceptions.
  EXPECT_FALSE(SavedGame::FTryReadFile(P("missing.json"), text));
  EXPECT_TRUE(Logged("Failed to read file ["));
  EXPECT_FALSE(SavedGame::FTryMoveFile(P("missing.json"), P("b.json")));
  EXPECT_FALSE(SavedGame::FTryCopyFile(P("missing.json"), P("b.json")));
  Write("a.json", "a");
  Write("b.json", "b");
  EXPECT_TRUE(SavedGame::FTryCopyFile(P("a.json"), P("b.json")));
  EXPECT_EQ(Read("b.json"), "a") << "copy overwrites";
  faulty.FailOn(FileOp::Remove);
  EXPECT_FALSE(SavedGame::FTryDeleteFile(P("a.json")));
  EXPECT_TRUE(Logged("Failed to delete file ["));

  log.clear();
  // The three paths climb out through a parent step, point to an absolute place elsewhere, and
  // name the folder itself, which is not a file inside it.
  for (const std::string& outside : {dir + "/../escape.json", std::string("/tmp/elsewhere.json"), dir})
    EXPECT_FALSE(SavedGame::FTryWriteFile(outside, "x")) << outside;
  EXPECT_TRUE(Logged("Refused a file outside the save folder ["));
  // The refusal must come before anything is written, so the return value alone is not enough to
  // check.
  EXPECT_FALSE(fsys::exists(dir + "/../escape.json"));
}

TEST_F(SaveFiles, SaveIdsAndNamesCannotClimbOutOfTheFolder) {
  // An id starts with save, may carry the extension, and may not contain either kind of slash or a
  // control character. The prefix is required, so a flags file cannot be passed off as a save.
  const std::pair<const char*, bool> ids[] = {
      {"save-Ann-638701310450000000", true}, {"save-Ann-1.json", true}, {"save", true},
      {"../save-x", false}, {"save-../../etc/passwd", false}, {"save-a/b", false}, {"save-a\\b", false},
      {"permaflags-x", false}, {"", false}, {"save-\n", false}, {"other", false},
  };
  for (const auto& [id, ok] : ids) EXPECT_EQ(SavedGame::FIsSaveId(id), ok) << id;

  // Slashes, colon, asterisk and tab each become an underscore. The dots stay, since without a
  // separator they cannot step to a parent folder.
  EXPECT_EQ(SavedGame::StrFileNameSafe("Ann/../..\\x:y*\t"), "Ann_.._.._x_y__");
  // Long names are cut to 150 characters, which leaves room for the prefix, number and extension
  // that are added around them.
  EXPECT_EQ(SavedGame::StrFileNameSafe(std::string(200, 'e')).size(), 150u);
  EXPECT_EQ(SavedGame::StrGenerateCharacterSaveFile("Ann Oakley"), "save-Ann Oakley-638701310450000000");
  // The name is encoded before it goes into the id, so even one full of parent steps yields an id
  // that passes the check.
  EXPECT_TRUE(SavedGame::FIsSaveId(SavedGame::StrGenerateCharacterSaveFile("../../evil")));
  // The extension is added only when the id lacks it, so both forms lead to the same file.
  EXPECT_EQ(SavedGame::StrSavePathFromSaveid("save-a-1"), dir + "/save-a-1.json");
  EXPECT_EQ(SavedGame::StrSavePathFromSaveid("save-a-1.json"), dir + "/save-a-1.json");
}

TEST_F(SaveFiles, SearchByCharacterNameComparesTheWholeName) {
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("Ann"), std::nullopt);
  // The names overlap on purpose: a plain prefix search for Ann would also hit Anna and Ann-Marie.
  // The compared name runs from the first hyphen to the last one, so a name may itself contain
  // hyphens.
  for (const char* name : {"save-Anna-5.json", "save-Ann-Marie-6.json", "save-Ann-7.json", "save-x_y-8.json"}) Write(name, "{}");
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("Ann"), "save-Ann-7.json");
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("Anna"), "save-Anna-5.json");
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("Ann-Marie"), "save-Ann-Marie-6.json");
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("An"), std::nullopt);
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("x/y"), "save-x_y-8.json") << "names are encoded alike";
  // A folder that does not exist is treated like one without saves.
  SavedGame::s_strSavePath = dir + "/missing";
  EXPECT_EQ(SavedGame::StrFindSaveForCharacter("Ann"), std::nullopt);
}

TEST_F(SaveFiles, ListsAndCounts) {
  EXPECT_EQ(SavedGame::saveCount(), 0);
  EXPECT_EQ(SavedGame::AstrGetSaveFileList(), std::nullopt);
  // Only the first two are saves. The backup and the previous version end differently, and the
  // flags file starts differently.
  for (const char* name : {"save-b-2.json", "save-a-1.json", "save-a-1.json.bak0", "save-a-1.json_previous_", "permaflags-x.json"})
    Write(name, "{}");
  EXPECT_EQ(SavedGame::saveCount(), 2);
  // The list is sorted and has no extensions, although b was written before a.
  EXPECT_EQ(SavedGame::AstrGetSaveFileList(), (std::vector<std::string>{"save-a-1", "save-b-2"}));
  EXPECT_EQ(SavedGame::AstrGetFileList("permaflags*.json", SavedGame::FileListStyle::FullPaths),
            std::vector<std::string>{P("permaflags-x.json")});

  // A failed listing returns the same values as an empty folder, so only the log tells the two
  // apart.
  faulty.FailOn(FileOp::List);
  EXPECT_EQ(SavedGame::saveCount(), 0);
  EXPECT_EQ(SavedGame::AstrGetSaveFileList(), std::nullopt);
  EXPECT_TRUE(Logged("Exception while checking for save files:\n"));
}

TEST_F(SaveFiles, LastSavedFallsBackToTheNewestSaveAndRepairsTheFlag) {
  MData& flags = SavedGame::Permaflags();
  EXPECT_EQ(SavedGame::StrLastSaved(), std::nullopt);
  // Finding no save must not leave an empty flag behind.
  EXPECT_FALSE(flags.HasKey("LAST_SAVED"));

  Write("save-old-1.json", "{}");
  Write("save-new-2.json", "{}");
  Write("save-mid-3.json", "{}");
  // Files written in quick succession may share a time stamp, so the times are set by hand. The
  // newest is neither the last written nor the one with the highest number, so only the file time
  // can select it.
  auto now = fsys::file_time_type::clock::now();
  fsys::last_write_time(P("save-old-1.json"), now - std::chrono::hours(3));
  fsys::last_write_time(P("save-mid-3.json"), now - std::chrono::hours(2));
  fsys::last_write_time(P("save-new-2.json"), now - std::chrono::hours(1));

  // The flag names a save that is gone, so the newest one is returned, stored in the flag and
  // written to disk.
  flags.SetString("LAST_SAVED", "save-deleted-9");
  EXPECT_EQ(SavedGame::StrLastSaved(), "save-new-2");
  EXPECT_EQ(flags.GetStr("LAST_SAVED"), "save-new-2");
  EXPECT_NE(Read("permaflags-" + DeviceId::Get() + ".json").find("save-new-2"), std::string::npos) << "flags file rewritten";

  flags.SetString("LAST_SAVED", "save-old-1");
  // A flag that names an existing save wins, even though newer saves exist.
  EXPECT_EQ(SavedGame::StrLastSaved(), "save-old-1");
  // A flag from another device's file that names a path outside the folder is never used.
  Write("../save-evil.json", "{}");
  // The file really exists, so only the check of the id can reject it.
  flags.SetString("LAST_SAVED", "../save-evil");
  EXPECT_EQ(SavedGame::StrLastSaved(), "save-new-2");
  // It lies above the save folder, so it is removed here explicitly.
  fsys::remove(P("../save-evil.json"));

  SavedGame::SetLastSaved("save-mid-3");
  EXPECT_EQ(flags.GetStr("LAST_SAVED"), "save-mid-3");
  // An invalid id is ignored and the earlier value stays, whereas no value at all, as below,
  // deletes the flag.
  SavedGame::SetLastSaved("../../x");
  EXPECT_EQ(flags.GetStr("LAST_SAVED"), "save-mid-3");
  SavedGame::SetLastSaved(std::nullopt);
  EXPECT_FALSE(flags.HasKey("LAST_SAVED"));
}

TEST_F(SaveFiles, DeletingOneSaveKeepsItsBackupsAndPreviousVersions) {
  Write("save-a-1.json", "{}");
  Write("save-a-1.json.bak0", "{}");
  Write("save-a-1.json_previous_", "{}");
  // A missing save is reported as false with a log entry rather than ignored.
  EXPECT_FALSE(SavedGame::DeleteSaveFile("save-b-2"));
  EXPECT_TRUE(Logged("SavedGame.DeleteInternal called with [save-b-2], but the save file doesn't exist!"));
  EXPECT_FALSE(SavedGame::DeleteSaveFile("../save-a-1"));
  // The caller must say whether the text is a file name or a character name. Without that nothing
  // is deleted, although this text names an existing save.
  EXPECT_FALSE(SavedGame::DeleteInternal("save-a-1", SavedGame::None));
  EXPECT_TRUE(Logged("but didn't say whether that's a file name or a character name."));
  EXPECT_FALSE(SavedGame::DeleteInternal("Bob", SavedGame::CharacterName));
  EXPECT_TRUE(Logged("SavedGame.DeleteInternal called with [Bob], but no save file was found for that name!"));
  EXPECT_TRUE(SavedGame::DeleteSaveFile("save-a-1"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"save-a-1.json.bak0", "save-a-1.json_previous_"}));
  Write("save-c-3.json", "{}");
  // The character name is first resolved to its save file through the name search, and that file
  // is deleted.
  EXPECT_TRUE(SavedGame::DeleteInternal("c", SavedGame::CharacterName));
  EXPECT_FALSE(disk.Exists(P("save-c-3.json")));
}

TEST_F(SaveFiles, ArchivingMovesEverySaveIntoADatedFolder) {
  SavedGame::DeleteSaves();  // nothing to archive: no folder is made
  EXPECT_TRUE(Files().empty());
  // Month, day and hour are not padded and the clock has twelve hours, so 15:04:05 becomes 3:04:05
  // PM.
  EXPECT_EQ(SavedGame::StrArchiveFolderName(), "saves_12-18-2024_3:04:05 PM");
  clock.time = {2025, 1, 2, 0, 7, 9, 0};
  // Midnight is written as 12 AM, not as 0.
  EXPECT_EQ(SavedGame::StrArchiveFolderName(), "saves_1-2-2025_12:07:09 AM");
  clock.time = {5, 7, 4, 9, 0, 0, 0};  // "yyyy" pads a year below 1000 to four digits
  EXPECT_EQ(SavedGame::StrArchiveFolderName(), "saves_7-4-0005_9:00:00 AM");
  // Puts the earlier time back, because the archive name expected below depends on it.
  clock.time = {2024, 12, 18, 15, 4, 5, 0};

  // Each file contains its own name, so reading it back shows that the right content arrived under
  // the right name.
  for (const char* name : {"save-a-1.json", "save-b-2.json", "save-a-1.json.bak0", "permaflags-x.json"}) Write(name, name);
  SavedGame::DeleteSaves();
  const std::string archive = "saves_12-18-2024_3:04:05 PM";
  // Backups and the flags file stay where they are. Only the files that count as saves are moved.
  EXPECT_EQ(Files(), (std::vector<std::string>{"permaflags-x.json", "save-a-1.json.bak0"}));
  EXPECT_EQ(Read(archive + "/save-a-1.json"), "save-a-1.json");
  EXPECT_EQ(Read(archive + "/save-b-2.json"), "save-b-2.json");
}

TEST_F(SaveFiles, AreaTextOfThePlayersPosition) {
  // No area service has been set up yet, so the result is empty text and a log entry.
  EXPECT_EQ(SavedGame::StrWaaSave(), "");
  EXPECT_TRUE(Logged("No current WAA when looking for one to put into the saved game file!"));
  FakeWaaServices waa;
  FakeAppServices app;
  waa.waaid = "town";
  EXPECT_EQ(SavedGame::StrWaaSave(), "town");
  waa.playerPosition = engine::Vec3{-3.7f, 0, 4.4f};
  // The position is cut toward zero, so -3.7 gives -3 and not -4, and the third coordinate of 4.4
  // comes out as 2. The second coordinate is left out.
  EXPECT_EQ(SavedGame::StrWaaSave(), "town,-3,2");
  // Once set, the gameplay area takes the place of the current one, while the position is
  // unchanged.
  app.gameplayWaa = "ranch";
  EXPECT_EQ(SavedGame::StrWaaSave(), "ranch,-3,2");
}

TEST_F(SaveFiles, PermaflagsMergeKeepsTheHighestCountersAndThisDevicesSettings) {
  MData flags(MData::FLAGS, "permaflags");
  flags.removeZeroes = false;
  // These are the values of this device. They include counters, settings, a fractional speed and
  // two texts that are no integers.
  flags.data = {{"collected_meat", "200"}, {"musiclevel", "80"}, {"nightmodelevel", "0.5"}, {"note", "text"},
                {"__horse_speed__", "2"}, {"collect_hat_stetson", "1"}, {"word", "abc"}};
  // These play the part of another device's file, with higher and lower counters, settings and
  // keys that must not be taken over.
  StringMap other = {{"collected_meat", "500"},   {"musiclevel", "20"},   {"sfxlevel", "40"},
                     {"nightmodelevel", "0.9"},   {"nightmodeenabled", "1"}, {"keymap_custom", "w,a,s,d"},
                     {"id", "permaflags"},        {"__horse_speed__", "1.5"}, {"__dialog_speed__", "1.5"},
                     {"note", "7"},               {"other_text", "hello"}, {"collect_hat_derby", "1"},
                     {"collect_hat_stetson", "0"}, {"LAST_SAVED", "../save-x"}, {"lowest", "-2147483648"},
                     {"word", "-1"}};
  SavedGame::MergePermaflags(flags, other);
  // Counters take the higher number, so 500 beats 200 and the stetson stays at 1. Settings of this
  // device win and are copied only when missing, as with sfxlevel. Own text that is no integer
  // gives way to 7 but holds against -1.
  const std::pair<const char*, const char*> expected[] = {
      {"collected_meat", "500"}, {"musiclevel", "80"}, {"sfxlevel", "40"}, {"nightmodelevel", "0.5"},
      {"__horse_speed__", "2"},  {"__dialog_speed__", "1.5"}, {"note", "7"}, {"collect_hat_derby", "1"},
      {"collect_hat_stetson", "1"}, {"word", "abc"},
  };
  // The default text makes a missing key show up clearly in a failure message.
  for (const auto& [key, value] : expected) EXPECT_EQ(flags.GetStr(key, "<none>"), value) << key;
  // A missing key counts as the smallest integer, which nothing incoming exceeds by being equal.
  for (const char* absent : {"nightmodeenabled", "keymap_custom", "other_text", "LAST_SAVED", "lowest"})
    EXPECT_FALSE(flags.data.Contains(absent)) << absent;

  // A speed setting from another device is copied as it stands, never read as an integer.
  MData bare(MData::FLAGS, "permaflags");
  SavedGame::MergePermaflags(bare, {{"__horse_speed__", "1.5"}});
  EXPECT_EQ(bare.GetStr("__horse_speed__"), "1.5");
}

TEST_F(SaveFiles, PermaflagsFileIsReadFirstFromThisDeviceThenMerged) {
  // Without any flags file the load reports false.
  EXPECT_FALSE(SavedGame::LoadPermaflags());
  const std::string mine = "permaflags-" + DeviceId::Get() + ".json";
  // Has the higher counter but the lower volume, so the merge result shows which rule was applied
  // to which key.
  Write("permaflags-0000.json", "{\"collected_meat\": \"500\", \"musiclevel\": \"20\"}");
  Write("permaflags-broken.json", "{ not json");
  // Valid JSON that is not an object is rejected too. Neither bad file stops the load, and both
  // are named in the log.
  Write("permaflags-array.json", "[1]");
  // Numbers and booleans are accepted and stored as text, 0 and True.
  Write(mine, "{\"collected_meat\": \"200\", \"musiclevel\": \"80\", \"rumble\": 0, \"flag\": true}");
  ASSERT_TRUE(SavedGame::LoadPermaflags());
  MData& flags = SavedGame::Permaflags();
  EXPECT_EQ(flags.GetStr("collected_meat"), "500");
  // The volume comes from this device's own file, while the counter above came from the other one.
  EXPECT_EQ(flags.GetStr("musiclevel"), "80");
  EXPECT_EQ(flags.GetStr("rumble"), "0");
  EXPECT_EQ(flags.GetStr("flag"), "True");
  EXPECT_EQ(flags.id, "permaflags");
  EXPECT_FALSE(flags.removeZeroes);
  EXPECT_TRUE(Logged("Failed to parse permaflags file [" + P("permaflags-broken.json") + "]:\n"));
  EXPECT_TRUE(Logged("Failed to parse permaflags file [" + P("permaflags-array.json") + "]:\n"));

  // Written back only to this device's file, tab-indented, without "id" and "name".
  flags.SetString("name", "x");
  ASSERT_TRUE(SavedGame::SavePermaflags());
  std::string text = Read(mine);
  EXPECT_NE(text.find("\n\t\"collected_meat\": \"500\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"name\""), std::string::npos);
  EXPECT_EQ(text.find("\"id\""), std::string::npos);
  // Merging only reads the files of other devices, so this one must be unchanged to the byte.
  EXPECT_EQ(Read("permaflags-0000.json"), "{\"collected_meat\": \"500\", \"musiclevel\": \"20\"}");

  flags.SetString("musiclevel", "81");  // a change, so that the file is written
  faulty.FailWrite(WriteFault::Close);
  EXPECT_FALSE(SavedGame::SavePermaflags());
  EXPECT_TRUE(Logged("Failed while saving permaflags to file [" + P(mine) + "]"));
  // A failure as late as closing still leaves the earlier file complete.
  EXPECT_EQ(Read(mine), text);
}
