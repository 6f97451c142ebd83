// The file service: every operation on a real folder, the failures it reports, the safe write,
// name patterns and the checks that keep names inside a folder; and the failing file system that
// other tests use to break the disk on purpose.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs the disk file service on a temporary folder, set up and removed around each fixture test,
// and wraps it in FaultyFileSystem where a failure is wanted. Contents are read back through the
// plain disk object, so the checks see what is really stored even while the wrapper refuses calls.
// The name and path tests at the end work on strings and use no fixture.
class PlatformFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempFolder("gulch_fs_");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string P(const std::string& name) const { return dir + "/" + name; }
  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
  // failed read is reported with the file's name and the test goes on.
  std::string Read(const std::string& name) {
    std::string text;
    EXPECT_TRUE(disk.ReadText(P(name), text)) << name;
    return text;
  }

  DiskFileSystem disk;
  std::string dir;
};

}  // namespace

TEST_F(PlatformFileSystem, WritesReadsCopiesMovesAndDeletes) {
  ASSERT_TRUE(disk.WriteText(P("a.txt"), "héllo\nworld"));
  EXPECT_EQ(Read("a.txt"), "héllo\nworld");
  // The new text is shorter than the old, so a write that did not truncate would leave the old
  // tail behind.
  ASSERT_TRUE(disk.WriteText(P("a.txt"), "short"));
  EXPECT_EQ(Read("a.txt"), "short");

  ASSERT_TRUE(disk.WriteText(P("b.txt"), "old"));
  ASSERT_TRUE(disk.Copy(P("a.txt"), P("b.txt")));  // replaces the target
  EXPECT_EQ(Read("b.txt"), "short");

  // Unlike Copy, Move refuses a target that exists, and the source stays where it was. A bare
  // POSIX rename would replace the target silently.
  FileStatus blocked = disk.Move(P("a.txt"), P("b.txt"));
  EXPECT_FALSE(blocked);
  EXPECT_FALSE(blocked.error.empty());
  EXPECT_EQ(Read("a.txt"), "short");
  ASSERT_TRUE(disk.Move(P("a.txt"), P("c.txt")));
  EXPECT_FALSE(disk.Exists(P("a.txt")));
  EXPECT_EQ(Read("c.txt"), "short");

  ASSERT_TRUE(disk.Remove(P("c.txt")));
  EXPECT_FALSE(disk.Exists(P("c.txt")));
  EXPECT_TRUE(disk.Remove(P("c.txt")));  // already gone is fine
}

TEST_F(PlatformFileSystem, ReportsWhatFails) {
  // Filled beforehand to show that a failed read clears the output, so a caller cannot take old
  // text for the file's. The list below is checked the same way.
  std::string text = "left alone";
  FileStatus read = disk.ReadText(P("missing.txt"), text);
  EXPECT_FALSE(read);
  EXPECT_NE(read.error.find("No such file"), std::string::npos) << read.error;
  EXPECT_EQ(text, "");

  EXPECT_FALSE(disk.WriteText(P("no/such/folder/x.txt"), "x"));
  EXPECT_FALSE(disk.Copy(P("missing.txt"), P("x.txt")));
  EXPECT_FALSE(disk.Move(P("missing.txt"), P("x.txt")));
  std::vector<std::string> names{"stale"};
  EXPECT_FALSE(disk.List(P("nowhere"), "*", names));
  EXPECT_TRUE(names.empty());
  int64_t t = 0;
  EXPECT_FALSE(disk.LastWriteTime(P("missing.txt"), t));
  ASSERT_TRUE(disk.WriteText(P("file"), "x"));
  // The parent is a plain file, so no folder can be made under it.
  EXPECT_FALSE(disk.CreateFolder(P("file/sub")));
}

TEST_F(PlatformFileSystem, KindsOfPaths) {
  ASSERT_TRUE(disk.WriteText(P("f"), ""));
  // The parent d does not exist yet and is made along the way.
  ASSERT_TRUE(disk.CreateFolder(P("d/e")));
  ASSERT_TRUE(disk.CreateFolder(P("d/e")));  // already there
  FileKind kind;
  ASSERT_TRUE(disk.Kind(P("f"), kind));
  EXPECT_EQ(kind, FileKind::File);
  ASSERT_TRUE(disk.Kind(P("d/e"), kind));
  EXPECT_EQ(kind, FileKind::Folder);
  // A missing path is a successful answer of None, not a failure, so callers can tell absence from
  // an error.
  ASSERT_TRUE(disk.Kind(P("none"), kind));
  EXPECT_EQ(kind, FileKind::None);
}

TEST_F(PlatformFileSystem, ListsFilesByPatternSortedAndSkipsFolders) {
  // The names are created out of order to test the sorting. save.json.bak0 must not match
  // save*.json, because the pattern has to cover the whole name.
  for (const char* name : {"save-b-2.json", "save-a-1.json", "save.json.bak0", "permaflags-x.json", "notes.txt"})
    ASSERT_TRUE(disk.WriteText(P(name), name));
  ASSERT_TRUE(disk.CreateFolder(P("save-folder.json")));
  std::vector<std::string> names;
  ASSERT_TRUE(disk.List(dir, "save*.json", names));
  EXPECT_EQ(names, (std::vector<std::string>{"save-a-1.json", "save-b-2.json"}));
  // The list still holds two names from the call above. Getting 5 shows that it is replaced, not
  // appended to, and that the folder is left out.
  ASSERT_TRUE(disk.List(dir, "*", names));
  EXPECT_EQ(names.size(), 5u);
}

TEST_F(PlatformFileSystem, LastWriteTimesFollowWrites) {
  ASSERT_TRUE(disk.WriteText(P("old"), "1"));
  ASSERT_TRUE(disk.WriteText(P("new"), "2"));
  // Set back two hours because two quick writes could get the same time stamp.
  fs::last_write_time(P("old"), fs::file_time_type::clock::now() - std::chrono::hours(2));
  int64_t tOld = 0, tNew = 0;
  ASSERT_TRUE(disk.LastWriteTime(P("old"), tOld));
  ASSERT_TRUE(disk.LastWriteTime(P("new"), tNew));
  EXPECT_LT(tOld, tNew);
}

TEST_F(PlatformFileSystem, ReplaceKeepsTheDisplacedFileUnderTheBackupName) {
  ASSERT_TRUE(disk.WriteText(P("save"), "v1"));
  // An older backup is already there; it is overwritten and v0 is lost.
  ASSERT_TRUE(disk.WriteText(P("save_previous_"), "v0"));
  ASSERT_TRUE(disk.WriteText(P("new"), "v2"));
  ASSERT_TRUE(disk.Replace(P("save"), P("new"), P("save_previous_")));
  EXPECT_EQ(Read("save"), "v2");
  EXPECT_EQ(Read("save_previous_"), "v1");
  EXPECT_FALSE(disk.Exists(P("new")));

  // Without a backup name nothing else is kept; a missing target or source is refused.
  ASSERT_TRUE(disk.WriteText(P("new"), "v3"));
  // The displaced v2 is dropped, and the earlier backup keeps v1.
  ASSERT_TRUE(disk.Replace(P("save"), P("new"), ""));
  EXPECT_EQ(Read("save"), "v3");
  EXPECT_EQ(Read("save_previous_"), "v1");
  // Here save is the source, and in the next call it is the target; both refusals must leave it at
  // v3.
  EXPECT_FALSE(disk.Replace(P("absent"), P("save"), ""));
  EXPECT_FALSE(disk.Replace(P("save"), P("absent"), P("b")));
  EXPECT_EQ(Read("save"), "v3");
}

TEST_F(PlatformFileSystem, SafeWriteLeavesTheOldFileWhenTheWriteFails) {
  FaultyFileSystem faulty(disk);
  // There is no prefs file yet. Replace refuses a missing target, so the safe write has to handle
  // a first save as well.
  ASSERT_TRUE(WriteTextSafely(faulty, P("prefs"), "first"));
  EXPECT_EQ(Read("prefs"), "first");
  ASSERT_TRUE(WriteTextSafely(faulty, P("prefs"), "second"));
  EXPECT_EQ(Read("prefs"), "second");

  for (WriteFault fault : {WriteFault::Open, WriteFault::Write, WriteFault::Flush, WriteFault::Close}) {
    // Removes the previous round's rule, so each round tests one fault alone.
    faulty.Clear();
    faulty.FailWrite(fault);
    FileStatus status = WriteTextSafely(faulty, P("prefs"), "third");
    EXPECT_FALSE(status) << static_cast<int>(fault);
    EXPECT_NE(status.error.find("injected"), std::string::npos);
    EXPECT_EQ(Read("prefs"), "second");
    EXPECT_FALSE(disk.Exists(P("prefs.tmp"))) << "the temporary is removed";
  }
  faulty.Clear();
  // The temporary is written whole this time and the last step fails; it still has to be cleaned
  // up.
  faulty.FailOn(FileOp::Replace);
  EXPECT_FALSE(WriteTextSafely(faulty, P("prefs"), "third"));
  EXPECT_EQ(Read("prefs"), "second");
  EXPECT_FALSE(disk.Exists(P("prefs.tmp")));
}

TEST_F(PlatformFileSystem, FaultyFileSystemSimulatesEachWriteStepAndADyingProcess) {
  FaultyFileSystem faulty(disk);
  struct Case {
    WriteFault fault;
    // What the file holds after the failure, nullptr for no file. An open fault makes nothing,
    // write and flush faults leave half (3 of 6 characters), and a close fault leaves the whole
    // text but still reports failure.
    const char* left;
  } cases[] = {{WriteFault::Open, nullptr}, {WriteFault::Write, "abc"}, {WriteFault::Flush, "abc"}, {WriteFault::Close, "abcdef"}};
  for (const Case& c : cases) {
    (void)disk.Remove(P("w"));
    faulty.Clear();
    faulty.FailWrite(c.fault, "w");
    EXPECT_FALSE(faulty.WriteText(P("w"), "abcdef"));
    if (c.left == nullptr)
      EXPECT_FALSE(disk.Exists(P("w")));
    else
      EXPECT_EQ(Read("w"), c.left);
  }

  // A rule can let calls through first and fail only a number of times, matching either path.
  faulty.Clear();
  // Lets one matching move through, then fails one. So target1 works, target2 fails once, and the
  // retry works because the failed move left m2 in place. The move to other does not match the
  // rule.
  faulty.FailOn(FileOp::Move, "target", 1, 1);
  ASSERT_TRUE(disk.WriteText(P("m1"), "1"));
  ASSERT_TRUE(disk.WriteText(P("m2"), "2"));
  ASSERT_TRUE(disk.WriteText(P("m3"), "3"));
  EXPECT_TRUE(faulty.Move(P("m1"), P("target1")));
  EXPECT_FALSE(faulty.Move(P("m2"), P("target2")));
  EXPECT_TRUE(faulty.Move(P("m2"), P("target2")));
  EXPECT_TRUE(faulty.Move(P("m3"), P("other")));

  // After the stop, nothing reaches the disk and every operation fails, reads included.
  faulty.Clear();
  // One operation passes. The next is cut off in the middle, leaving 3 of its 6 characters, and
  // the calls after that are refused.
  faulty.StopAfter(1);
  EXPECT_TRUE(faulty.WriteText(P("s1"), "ok"));
  EXPECT_FALSE(faulty.WriteText(P("s2"), "abcdef"));
  EXPECT_TRUE(faulty.stopped());
  EXPECT_EQ(Read("s2"), "abc");
  EXPECT_FALSE(faulty.Remove(P("s1")));
  std::string text;
  EXPECT_FALSE(faulty.ReadText(P("s1"), text));
  EXPECT_TRUE(disk.Exists(P("s1")));
}

TEST(PlatformFileNames, PatternsAndPlainNames) {
  // A star may stand for nothing, as in save.json, while a question mark needs exactly one
  // character. An empty pattern does not match x.
  const std::tuple<const char*, const char*, bool> patterns[] = {
      {"save-ann-1.json", "save*.json", true},   {"save.json", "save*.json", true},
      {"save-ann.json_previous_", "save*.json", false}, {"permaflags-1.json", "permaflags*.json", true},
      {"abc", "a?c", true},  {"ac", "a?c", false}, {"aXbXc", "a*b*c", true}, {"", "*", true}, {"x", "", false},
  };
  for (const auto& [name, pattern, expected] : patterns) EXPECT_EQ(MatchesPattern(name, pattern), expected) << name << " " << pattern;

  // Both slash kinds are refused on any platform, as are control characters and a trailing dot or
  // space, which Windows drops. Inner spaces and accented letters are allowed.
  const std::pair<const char*, bool> names[] = {
      {"save-Ann Oakley-638000000000000000", true}, {"Émile", true}, {"", false}, {".", false}, {"..", false},
      {"a/b", false}, {"a\\b", false}, {"..\\x", false}, {"a:b", false}, {"a*b", false}, {"tab\tname", false},
      {"trailing.", false}, {"trailing ", false}, {"q?", false}, {"<x>", false}, {"a|b", false}, {"\"q\"", false},
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(IsPlainFileName(name), expected) << name;
}

TEST(PlatformFileNames, PathsStayInsideTheFolder) {
  // Dot parts are resolved before comparing: /data/saves/sub/../../evil becomes /data/evil. A
  // shared text prefix is not enough, as savesX shows, and the folder does not count as inside
  // itself. Colons and spaces in the path do not matter here.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"/data/saves", "/data/saves/save-a.json", true},
      {"/data/saves/", "/data/saves/save-a.json", true},
      {"/data/saves", "/data/saves/../evil.json", false},
      {"/data/saves", "/data/saves/sub/../../evil", false},
      {"/data/saves", "/data/saves", false},
      {"/data/saves", "/data/savesX/file", false},
      {"/data/saves", "/etc/passwd", false},
      {"/data/saves", "/data/saves/saves_12-18-2024_3:04:05 PM/save-a.json", true},
  };
  for (const auto& [folder, path, expected] : cases) EXPECT_EQ(IsPathInside(folder, path), expected) << path;
}
