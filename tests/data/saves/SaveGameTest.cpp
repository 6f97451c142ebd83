// Saving and loading games through the save files: a whole player round-trips, backups follow the
// half hours of play, loads with and without teleport, the last saved game, and crash safety: a
// save interrupted at any step leaves a loadable save, and damaged files load as logged failures.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/records/MItem.h"
#include "data/log/MLog.h"
#include "data/player/MPlayer.h"
#include "data/saves/MSaveState.h"
#include "data/store/ModelManager.h"
#include "data/saves/SaveJson.h"
#include "data/saves/SavedGame.h"
#include "data/player/Store.h"
#include "engine/Log.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/UserDataFolder.h"
#include "data/saves/SaveFolderTest.h"
#include "support/FakeServices.h"
#include "data/FakeScriptServices.h"

using namespace engine;
using SaveJson::Json;
namespace fsys = std::filesystem;

namespace {

// Runs SavedGame on files in a temporary folder and judges it by the text left there and by what
// loads back. SavedGame works through the faulty file system, while the helpers Read, Write and
// Files go straight to the disk, so an armed fault strikes the code under test and not the checks.
// MakeCharacter leaves its additions to the player in memory, and a test that needs them on disk
// has to call Save first. The clock stands still unless a test moves it, which makes the ids in
// file names predictable, and the fakes record teleports and scripts in lists.
constexpr const char* ITEMS = R"({"items": {
  "beans":   {"name": "Beans", "stackable": 1},
  "stetson": {"name": "Stetson", "category": "gear", "slot": "hat"},
  "lasso":   {"name": "Lasso"}
}})";

class SaveGame : public SaveFolderTest {
 protected:
  SaveGame() : SaveFolderTest("gulch_game_") {}
  void SetUp() override {
    ModelManager::Instance().Parse(ITEMS, false);
    SaveFolderTest::SetUp();
    waa.waaid = "town";
    waa.teleportToSavedWaa = [this](const std::string& text) { teleports.push_back(text); };
    script.runPlayerScript = [this](const std::string& id) { scripts.push_back(id); };
  }
  void TearDown() override {
    SaveFolderTest::TearDown();
  }

  static MPlayer& player() { return MPlayer::instance(); }
  int SecondsPlayedIn(const std::string& file) {
    Json json = Json::parse(Read(file));
    // The count is stored as text and may be absent, which stands for 0. Parsing throws on a
    // missing or damaged file, so this is for intact ones.
    return std::stoi(json["PLAYER"]["flags"].value("secondsplayed", std::string("0")));
  }
  // A new character with something of everything.
  std::string MakeCharacter() {
    std::optional<std::string> id = SavedGame::NewGame("Ann", "Oakley", "Ann Oakley", true, 25, "mule");
    // An ASSERT_TRUE would not compile here: it returns without a value, and this function returns
    // the id.
    EXPECT_TRUE(id);
    // The load comes before the additions below because it replaces the player's state.
    EXPECT_TRUE(SavedGame::LoadFile(*id));
    MPlayer& p = player();
    p.SetString("gear.hat", "0");
    p.AddItem("beans", 7, TFN::Nil);
    p.AddItem("stetson", 1, TFN::Nil);
    p.AddEffect("sunburn");
    p.AddSkill("moxie", 3);
    p.dailyflags->SetString("met_sheriff", "1");
    p.permaflags->SetString("collected_meat", "500");
    Store::AddStockItem("general", ModelManager::GetItem("lasso"), -1, 12);
    return *id;
  }

  FakeWaaServices waa;
  FakeAppServices app;
  FakeScriptServices script;
  std::vector<std::string> teleports, scripts;
};

}  // namespace

TEST_F(SaveGame, NewGameWritesTheCharactersFirstSave) {
  std::optional<std::string> id = SavedGame::NewGame("Ann", "Oakley", "Ann Oakley", true, 0, "");
  // The id joins the name and the fixed clock's time; one second later the number is 10,000,000
  // higher, as FailuresOfASaveAreReported expects.
  ASSERT_EQ(id, "save-Ann Oakley-638701310450000000");
  Json save = Json::parse(Read(*id + ".json"));
  // A new game starts in create_character, although the current place is town; the next save
  // writes town.
  EXPECT_EQ(save["WAA_ID"], "create_character");
  const Json& flags = save["PLAYER"]["flags"];
  EXPECT_EQ(flags["name"], "Ann Oakley");
  EXPECT_EQ(flags["firstname"], "Ann");
  EXPECT_EQ(flags["lastname"], "Oakley");
  EXPECT_EQ(flags["gender"], "2");
  EXPECT_FALSE(flags.contains("reward")) << "no reward leaves it absent";
  EXPECT_FALSE(flags.contains("favoriteanimal"));
  EXPECT_EQ(player().permaflags->GetStr("LAST_SAVED"), *id);
  EXPECT_FALSE(disk.Exists(P(*id + ".json_previous_"))) << "the first save is moved into place";
  EXPECT_NE(Read("permaflags-" + DeviceId::Get() + ".json").find(*id), std::string::npos);

  // The second save of the character replaces the same file and keeps the first as previous.
  ASSERT_TRUE(SavedGame::LoadFile(*id));
  ASSERT_TRUE(SavedGame::Save());
  EXPECT_EQ(Json::parse(Read(*id + ".json"))["WAA_ID"], "town");
  EXPECT_EQ(Json::parse(Read(*id + ".json_previous_"))["WAA_ID"], "create_character");
  // The previous version beside the save does not count as a save of its own.
  EXPECT_EQ(SavedGame::saveCount(), 1);
}

TEST_F(SaveGame, AFullPlayerRoundTripsThroughTheSaveFile) {
  std::string id = MakeCharacter();
  Json before = player().Serialize();
  int32_t nextInvid = MItem::s_invidNext, nextStamp = MItem::s_timestampNext;
  ASSERT_TRUE(SavedGame::Save());
  MPlayer::ResetInstance();
  // Both counters go back to 1, so the equal values below must come from the ids and timestamps in
  // the save.
  MItem::SetNextInvid(1);
  MItem::SetNextTimestamp(1);
  // The save file carries no permanent flags, so they are read from their own file, which Save
  // wrote as well.
  ASSERT_TRUE(SavedGame::LoadPermaflags());
  ASSERT_TRUE(SavedGame::LoadFile(id));
  EXPECT_EQ(player().Serialize(), before);
  EXPECT_EQ(player().permaflags->GetStr("collected_meat"), "500");
  EXPECT_EQ(MItem::s_invidNext, nextInvid);
  EXPECT_EQ(MItem::s_timestampNext, nextStamp);
  EXPECT_EQ(player().GetStr(SavedGame::SAVE_ID_KEY), id);
}

TEST_F(SaveGame, LoadingWithAndWithoutTeleport) {
  std::string id = MakeCharacter();
  ASSERT_TRUE(SavedGame::Save());
  // MakeCharacter has already loaded the character once, which left a teleport and a script in the
  // lists.
  teleports.clear();
  scripts.clear();
  SavedGame::SetLastSaved(std::nullopt);
  std::string flagsFile = Read("permaflags-" + DeviceId::Get() + ".json");
  const int platformBefore = app.platformConstants;

  // Loading without teleport also leaves the last saved game alone, in memory and on disk, but it
  // still runs patchflags and raises platformConstants by one.
  ASSERT_TRUE(SavedGame::LoadFileNoTeleport(id));
  EXPECT_TRUE(teleports.empty());
  EXPECT_FALSE(player().permaflags->HasKey("LAST_SAVED"));
  EXPECT_EQ(Read("permaflags-" + DeviceId::Get() + ".json"), flagsFile);
  EXPECT_EQ(scripts, std::vector<std::string>{"patchflags"});
  EXPECT_EQ(app.platformConstants, platformBefore + 1);

  // The id may be given with its extension; what is remembered is the id without it.
  ASSERT_TRUE(SavedGame::LoadFile(id + ".json"));
  EXPECT_EQ(teleports, std::vector<std::string>{"town"});
  EXPECT_EQ(player().permaflags->GetStr("LAST_SAVED"), id);
  EXPECT_EQ(player().GetStr(SavedGame::SAVE_ID_KEY), id);

  ASSERT_TRUE(SavedGame::LoadCharacter("Ann Oakley"));
  // The whole name must match: Ann is the start of Ann Oakley but not a character.
  EXPECT_FALSE(SavedGame::LoadCharacter("Ann"));
  EXPECT_TRUE(Logged("SavedGame.LoadInternal called with [Ann], but no matching save files were found!"));
  EXPECT_FALSE(SavedGame::LoadInternal(id, SavedGame::None));
  EXPECT_TRUE(Logged("but didn't say whether that's a file name or a character name."));
  EXPECT_TRUE(SavedGame::Load());
}

TEST_F(SaveGame, BackupsFollowTheHalfHoursOfPlay) {
  std::string id = MakeCharacter();
  const std::string file = id + ".json";
  // Backups are numbered by whole half hours: 1799 / 1800 is 0, while 1800 and 2000 both give 1.
  // The first save in a half hour keeps the file as it was before, with 0 seconds in bak0 and 1799
  // in bak1. The save at 2000 finds bak1 in place and leaves it, otherwise it would hold 1800.
  player().AccumulateTimePlayed(1799);
  ASSERT_TRUE(SavedGame::Save());
  player().AccumulateTimePlayed(1);  // 1800
  ASSERT_TRUE(SavedGame::Save());
  player().AccumulateTimePlayed(200);  // 2000
  ASSERT_TRUE(SavedGame::Save());
  EXPECT_EQ(Files(file + ".bak*"), (std::vector<std::string>{file + ".bak0", file + ".bak1"}));
  EXPECT_EQ(SecondsPlayedIn(file + ".bak0"), 0) << "the save before the first of the half hour";
  EXPECT_EQ(SecondsPlayedIn(file + ".bak1"), 1799);
  EXPECT_EQ(SecondsPlayedIn(file), 2000);
}

TEST_F(SaveGame, FailuresOfASaveAreReported) {
  std::string id = MakeCharacter();
  ASSERT_TRUE(SavedGame::Save());
  std::string good = Read(id + ".json");
  player().AccumulateTimePlayed(60);

  // The fault is aimed at paths with the character's id. A failed close counts as a failed write,
  // so the old file must stay in place.
  faulty.FailWrite(WriteFault::Close, id);
  EXPECT_FALSE(SavedGame::Save());
  EXPECT_TRUE(Logged("Failed while saving [Ann Oakley] to file [" + P(id + ".json") + "]"));
  EXPECT_EQ(Read(id + ".json"), good);

  // The save file is written but the flags file is not: the save reports failure.
  faulty.Clear();
  player().permaflags->SetString("collected_meat", "600");  // a change, so that the file is written
  // The character's file is written before the flags file, so its 60 seconds are on disk even
  // though Save returns false.
  faulty.FailOn(FileOp::Replace, "permaflags");
  EXPECT_FALSE(SavedGame::Save());
  EXPECT_EQ(SecondsPlayedIn(id + ".json"), 60);

  // A damaged save id never points the save elsewhere.
  faulty.Clear();
  player().SetString(SavedGame::SAVE_ID_KEY, "../../evil");
  // The replacement id is made from the name and the time. Without the extra second it would equal
  // the first id, and the count below would stay at 1.
  clock.time.second = 6;
  ASSERT_TRUE(SavedGame::Save());
  EXPECT_EQ(player().GetStr(SavedGame::SAVE_ID_KEY), "save-Ann Oakley-638701310460000000");
  EXPECT_FALSE(fsys::exists(dir + "/../../evil.json"));
  EXPECT_EQ(SavedGame::saveCount(), 2);
}

TEST_F(SaveGame, TheFlagsFileIsWrittenOnlyWhenItsTextChanges) {
  std::string id = MakeCharacter();
  ASSERT_TRUE(SavedGame::Save());
  const std::string mine = "permaflags-" + DeviceId::Get() + ".json";
  const std::string text = Read(mine);
  const std::string previous = Read(mine + "_previous_");
  ASSERT_NE(text.find("\"collected_meat\": \"500\""), std::string::npos) << text;

  // Unchanged flags: the save writes its own file only, and nothing of the flags file changes.
  player().AccumulateTimePlayed(60);
  // With both opening and replacing the flags file set to fail, Save can succeed only if it tries
  // neither.
  faulty.FailWrite(WriteFault::Open, "permaflags");
  faulty.FailOn(FileOp::Replace, "permaflags");
  ASSERT_TRUE(SavedGame::Save());
  EXPECT_EQ(SecondsPlayedIn(id + ".json"), 60);
  int before = faulty.changes();
  ASSERT_TRUE(SavedGame::SavePermaflags());
  EXPECT_EQ(faulty.changes(), before) << "nothing is written";
  EXPECT_EQ(Read(mine), text);
  EXPECT_EQ(Read(mine + "_previous_"), previous);
  faulty.Clear();

  // The file on disk is what counts: one changed or removed outside the game is written again,
  // with the same bytes, and a replaced one stays as the previous version.
  struct Case {
    const char* what;
    std::optional<std::string> outside;  // none: the file is removed
  } cases[] = {
      {"removed", std::nullopt},
      {"other text", std::string("{\"collected_meat\": \"1\"}")},
      {"one byte short", text.substr(0, text.size() - 1)},
      {"one byte more", text + "\n"},
      {"empty", std::string()},
  };
  // The texts one byte off show that a file which merely begins like the right text, or holds
  // nearly the whole of it, still counts as changed.
  for (const Case& c : cases) {
    if (c.outside)
      Write(mine, *c.outside);
    else
      ASSERT_TRUE(disk.Remove(P(mine)));
    // Read after the outside change and before the save. A removed file displaces nothing, so this
    // version must still be there afterwards, while a replaced file, even an empty one, takes its
    // place.
    const std::string previousBefore = Read(mine + "_previous_");
    ASSERT_TRUE(SavedGame::Save()) << c.what;
    EXPECT_EQ(Read(mine), text) << c.what;
    EXPECT_EQ(Read(mine + "_previous_"), c.outside ? *c.outside : previousBefore) << c.what;
  }

  // Changed flags are written, the displaced version is kept, and a failing write fails the save.
  player().permaflags->SetString("collected_meat", "600");
  ASSERT_TRUE(SavedGame::Save());
  EXPECT_NE(Read(mine).find("\"collected_meat\": \"600\""), std::string::npos);
  EXPECT_EQ(Read(mine + "_previous_"), text);
  const std::string written = Read(mine);
  player().permaflags->SetString("collected_meat", "700");
  // The failed replace leaves 600 in the file while memory holds 700, and no temporary file may
  // stay behind.
  faulty.FailOn(FileOp::Replace, "permaflags");
  EXPECT_FALSE(SavedGame::Save());
  EXPECT_TRUE(Logged("Failed while saving permaflags to file [" + P(mine) + "]"));
  EXPECT_EQ(Read(mine), written);
  faulty.Clear();
  for (const std::string& name : Files()) EXPECT_EQ(name.find("_tmp_"), std::string::npos) << name;
}

TEST_F(SaveGame, DamagedSaveFilesLoadAsLoggedFailuresAndChangeNothing) {
  std::string id = MakeCharacter();
  ASSERT_TRUE(SavedGame::Save());
  std::string good = Read(id + ".json");
  Json before = player().Serialize();
  // The message tells how far the load got: an empty file, text that is no JSON, JSON without
  // PLAYER, and a PLAYER that cannot be restored, for instance because it has flags but none of
  // the other required objects. The 100,000 open brackets must end as a parse error too.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "contains nothing!"},
      {good.substr(0, good.size() / 2), "as JSON"},
      {"{\"PLAYER\": ", "as JSON"},
      {"\x01\x02garbage", "as JSON"},
      {"[1, 2, 3]", "contains no player data!"},
      {"{\"WAA_ID\": \"town\"}", "contains no player data!"},
      {"{\"PLAYER\": {\"flags\": {}}}", "cannot be restored"},
      {"{\"PLAYER\": 7}", "cannot be restored"},
      {std::string(100000, '['), "as JSON"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(disk.WriteText(P("save-broken-1.json"), c.text));
    log.clear();
    EXPECT_FALSE(SavedGame::LoadFile("save-broken-1")) << c.message;
    EXPECT_TRUE(Logged(c.message)) << c.message;
    EXPECT_EQ(player().Serialize(), before) << c.message;
  }
  EXPECT_FALSE(SavedGame::LoadFile("save-missing-1"));
  EXPECT_TRUE(Logged("Failed to load save [save-missing-1] from file ["));
  EXPECT_FALSE(SavedGame::LoadFile("../" + id));
  EXPECT_EQ(player().Serialize(), before);
}

TEST_F(SaveGame, ASaveInterruptedAtAnyStepLeavesALoadableSave) {
  std::string id = MakeCharacter();
  ASSERT_TRUE(SavedGame::Save());
  const int oldSeconds = 0;
  player().AccumulateTimePlayed(1800);  // a new backup is due as well
  player().permaflags->SetString("collected_meat", "600");  // and a write of the flags file
  const int newSeconds = 1800;
  Json saved = player().Serialize();

  // Count the disk-changing steps of a whole save, then die before each of them in turn.
  std::string folderCopy = dir + "_copy";
  fsys::remove_all(folderCopy);
  // Copied before the save, so that each round starts from the same old files. The copy lies
  // beside dir and not in it, so emptying dir spares it; TearDown does not remove it, and the test
  // has to.
  fsys::copy(dir, folderCopy, fsys::copy_options::recursive);
  int before = faulty.changes();
  ASSERT_TRUE(SavedGame::Save());
  int steps = faulty.changes() - before;
  // Guards against a loop with too few stops: the character's file, the new backup and the flags
  // file are all due to be written.
  ASSERT_GE(steps, 4);

  // The count runs from 0, where nothing reaches the disk, up to and including steps, where the
  // save completes and only the new seconds are accepted.
  for (int stopAt = 0; stopAt <= steps; ++stopAt) {
    fsys::remove_all(dir);
    fsys::copy(folderCopy, dir, fsys::copy_options::recursive);
    // The round before ended with a load, perhaps of the old save, so the 1800 seconds have to be
    // put back into the player.
    ASSERT_TRUE(player().Deserialize(saved));
    faulty.Clear();
    faulty.StopAfter(stopAt);
    // The result is left aside, since what counts is which save a restart finds; the restart then
    // gets a working disk again.
    SavedGame::Save();
    faulty.Clear();
    // A restarted game finds a save of the character that loads: the old one or the new one.
    MPlayer::ResetInstance();
    ASSERT_TRUE(SavedGame::LoadFile(id)) << "stopped after " << stopAt << " steps";
    int seconds = player().secondsPlayed();
    EXPECT_TRUE(seconds == oldSeconds || seconds == newSeconds) << stopAt;
    if (stopAt == steps) {
      EXPECT_EQ(seconds, newSeconds);
    }
  }
  fsys::remove_all(folderCopy);

  // The same for each way a single step can fail.
  ASSERT_TRUE(player().Deserialize(saved));
  // A write can fail while opening, writing, flushing or closing; Save must report each of these
  // and still leave a file that loads.
  for (WriteFault fault : {WriteFault::Open, WriteFault::Write, WriteFault::Flush, WriteFault::Close}) {
    faulty.Clear();
    faulty.FailWrite(fault);
    EXPECT_FALSE(SavedGame::Save());
    faulty.Clear();
    EXPECT_TRUE(SavedGame::LoadFileNoTeleport(id)) << static_cast<int>(fault);
  }
  for (FileOp op : {FileOp::Replace, FileOp::Move, FileOp::Copy, FileOp::Kind}) {
    faulty.Clear();
    faulty.FailOn(op);
    SavedGame::Save();
    faulty.Clear();
    EXPECT_TRUE(SavedGame::LoadFileNoTeleport(id)) << static_cast<int>(op);
  }
  // Stopped rounds may leave temporaries, but dir was refilled for the last round, which ran to
  // its end. What is listed here comes from that round and from the single faults after it.
  for (const std::string& name : Files()) EXPECT_EQ(name.find("_tmp_"), std::string::npos) << name;
}

TEST_F(SaveGame, ADamagedSaveLoadsItsNewestGoodCopyAndIsKeptAside) {
  std::string id = MakeCharacter();
  const std::string file = id + ".json";
  ASSERT_TRUE(SavedGame::Save());  // backup 0 holds 0 seconds
  // The time played reaches 100, 1800 and 1900. The save at 1800 is the first of its half hour and
  // so keeps the file with 100 as a backup, while the one at 1900 displaces the file with 1800.
  for (int seconds : {100, 1700, 100}) {
    player().AccumulateTimePlayed(seconds);
    ASSERT_TRUE(SavedGame::Save());
  }
  // Saved at 100, 1800 and 1900 seconds: backup 1 holds 100, the previous version 1800.
  ASSERT_EQ(SecondsPlayedIn(file + "_previous_"), 1800);
  ASSERT_EQ(SecondsPlayedIn(file + ".bak1"), 100);

  // Each case damages more copies; the newest copy that still loads is used, and every damaged
  // main file is kept under a name of its own.
  struct Case {
    std::vector<std::string> damaged;
    const char* copy;
    int seconds;
    const char* aside;
  } cases[] = {
      {{file}, "_previous_", 1800, ".damaged"},
      {{file, file + "_previous_"}, ".bak1", 100, ".damaged1"},
      {{file, file + "_previous_", file + ".bak1"}, ".bak0", 0, ".damaged2"},
  };
  // The rounds build on each other: each load puts a good copy back as the main file, which the
  // next round damages again together with the copy just used. The names already taken push the
  // later damaged files to .damaged1 and .damaged2.
  for (const Case& c : cases) {
    for (const std::string& name : c.damaged) Write(name, "{\"PLAYER\": garbage");
    log.clear();
    MPlayer::ResetInstance();
    ASSERT_TRUE(SavedGame::LoadFile(id)) << c.copy;
    EXPECT_EQ(player().secondsPlayed(), c.seconds) << c.copy;
    EXPECT_TRUE(Logged("Loaded the copy [" + P(file + c.copy) + "] of the save file [" + P(file) + "]")) << c.copy;
    EXPECT_TRUE(Logged("it is kept as [" + P(file + c.aside) + "]")) << c.copy;
    EXPECT_EQ(Read(file + c.aside), "{\"PLAYER\": garbage") << c.copy;
    // The good copy is copied and not moved, so the source is still there to compare with.
    EXPECT_EQ(Read(file), Read(file + c.copy)) << "the good copy takes the main file's place";
  }
  // The character stays in the list, and its next save replaces the restored copy.
  EXPECT_EQ(SavedGame::AstrGetSaveFileList(), std::vector<std::string>{id});
  ASSERT_TRUE(SavedGame::Save());
  // The last round restored bak0, so its 0 seconds are what this save writes.
  EXPECT_EQ(SecondsPlayedIn(file), 0);

  // With every copy damaged the load fails, changes nothing and deletes nothing.
  std::vector<std::string> all = Files();
  for (const std::string& name : {file, file + "_previous_", file + ".bak0", file + ".bak1"}) Write(name, "[");
  Json before = player().Serialize();
  EXPECT_FALSE(SavedGame::LoadFile(id));
  EXPECT_EQ(player().Serialize(), before);
  // As no copy loaded, the damaged file is not set aside either, and the list of names stays the
  // same.
  EXPECT_EQ(Files(), all);
}

TEST_F(SaveGame, TemporariesOfInterruptedWritesAreRemovedWhenTheFolderIsNextUsed) {
  // What marks a temporary is _tmp_ followed by nine digits, with or without _new_ at the end.
  const std::vector<std::string> stale = {"save-Ann-1.json_tmp_000000042_new_", "permaflags-d.json_tmp_123456789_new_",
                                          "save-Ann-1.json_tmp_987654321"};
  // Near misses that must survive: no digits, two digits, a letter in the ninth place, and a plain
  // save.
  const std::vector<std::string> kept = {"notes_tmp_.txt", "save-Ann-1.json_tmp_12_new_",
                                         "save-Ann-1.json_tmp_00000004x_new_", "save-Ann-1.json"};
  for (const std::string& name : stale) Write(name, "half");
  for (const std::string& name : kept) Write(name, "keep");
  // A folder beside dir whose name begins the same, to show that the cleaning stays within the
  // save folder. TearDown does not remove it, so the test does.
  fsys::create_directories(dir + "_outside");
  const std::string outside = dir + "_outside/save-Ann-1.json_tmp_000000042_new_";
  ASSERT_TRUE(disk.WriteText(outside, "theirs"));

  // SetUp ensured the path before these files existed; after Reset the next call does its work
  // again, cleaning included.
  SavedGame::Reset();
  SavedGame::EnsureProperSavePath();
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(), expected);
  EXPECT_TRUE(fsys::exists(outside));
  fsys::remove_all(dir + "_outside");
}

TEST_F(SaveGame, LogCategoryToggleWritesTheFlagsFile) {
  MakeCharacter();
  // The toggle writes the flags file by itself, with no Save in between. The flag goes from absent
  // to 1 and then to 0, which is stored and not dropped.
  MLog::Instance().ToggleCategorySetting("DATA");
  Json flags = Json::parse(Read("permaflags-" + DeviceId::Get() + ".json"));
  EXPECT_EQ(flags["ignore_errors_DATA"], "1");
  MLog::Instance().ToggleCategorySetting("DATA");
  flags = Json::parse(Read("permaflags-" + DeviceId::Get() + ".json"));
  EXPECT_EQ(flags["ignore_errors_DATA"], "0") << "the flags keep zeroes";
}

TEST_F(SaveGame, ReadyMadeSaveStates) {
  // A raw literal keeps its backslashes, so this text reaches the state with escaped quotes; the
  // texts below have plain ones, and the name is found in both forms.
  MSaveState state("demo", R"({\"PLAYER\": {\"flags\": {\"firstname\" : \"Calamity\", \"lastname\":\"Jane\"}, \"dailyflags\": {}, \"items\": {}, \"gear\": {}, \"effects\": {}, \"skills\": {}}})");
  EXPECT_EQ(state.name(), "Calamity Jane");
  std::optional<std::string> id = SavedGame::NewGameFromSaveState(state);
  ASSERT_EQ(id, "save-Calamity Jane-638701310450000000");
  ASSERT_TRUE(SavedGame::LoadFile(*id));
  EXPECT_EQ(player().GetStr("firstname"), "Calamity");
  // Of the three first names in the second case B wins, the last before the line break, while a
  // break after the colon does not hide D. The number 5 is passed over for the later E, and an
  // unclosed text counts as missing. In the long text a second quote follows each opening one at
  // once, so the first name is found but empty, and the result is a space and Z.
  const std::pair<std::string, std::string> names[] = {
      {"{}", "Firstname Lastname"},
      {"\"firstname\": \"A\", \"firstname\":\"B\"\n\"firstname\": \"C\" \"lastname\" :\n \"D\"", "B D"},
      {"\"firstname\": 5, \"firstname\"\t:\t\"E\"", "E Lastname"},
      {"\"firstname\": \"unclosed", "Firstname Lastname"},
      // A long hostile text is one linear scan.
      {[] {
         std::string s;
         for (int i = 0; i < 200000; ++i) s += "\"firstname\": \"";
         return s + "\"lastname\": \"Z\"";
       }(),
       " Z"},
  };
  for (const auto& [text, name] : names) EXPECT_EQ(MSaveState("s", text).name(), name) << text.substr(0, 60);
}
