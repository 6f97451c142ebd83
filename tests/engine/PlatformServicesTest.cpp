// The other platform services: the user data folder, the device id, the local clock, the stored
// preferences and the absent storefront.

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/platform/DeviceId.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Storefront.h"
#include "engine/platform/UserDataFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Points the user data folder at a fresh temporary folder and forgets cached services.
class PlatformServices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = (fs::temp_directory_path() / ("gulch_platform_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Passed with a trailing slash, which Path() has to strip.
    UserDataFolder::SetOverride(dir + "/");
  }
  void TearDown() override {
    // A test may have installed a FaultyFileSystem that lived on its own stack and is gone by now,
    // so the pointer must not stay behind for the next test.
    FileSystem::SetInstance(nullptr);
    fs::remove_all(dir);
  }
  // Reads through the plain disk, past any installed faulty instance. The status is ignored, so a
  // missing file comes back as an empty string.
  std::string ReadFile(const std::string& name) {
    std::string text;
    (void)disk.ReadText(dir + "/" + name, text);
    return text;
  }

  DiskFileSystem disk;
  std::string dir;
};

}  // namespace

TEST_F(PlatformServices, UserDataFolderHasNoTrailingSeparator) {
  EXPECT_EQ(UserDataFolder::Path(), dir);
  UserDataFolder::Reset();
  // The platform's folder: SDL makes it when missing. HOME is pointed at our folder so that the
  // test leaves nothing behind in the real one.
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  std::string xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  // On Linux SDL looks at XDG_DATA_HOME before HOME, so this variable decides the folder. The path
  // has to be asked for before the old value is put back.
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::string path = UserDataFolder::Path();
  // The environment is shared by the whole process, so later tests would see the change. A
  // variable that was set but empty ends up unset.
  if (xdg.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  EXPECT_EQ(path, dir + "/Gulchward");
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(PlatformServices, DeviceIdIsMadeOnceAndKept) {
  std::string id = DeviceId::Get();
  EXPECT_TRUE(DeviceId::IsValid(id)) << id;
  EXPECT_EQ(ReadFile("device_id"), id + "\n");
  // Forgets the id in memory, so the next Get() has to take it from the file.
  DeviceId::Reset();
  EXPECT_EQ(DeviceId::Get(), id) << "read back from the folder";

  // A damaged file gives a new valid id, which is stored.
  EXPECT_TRUE(disk.WriteText(dir + "/device_id", "../../etc"));
  DeviceId::Reset();
  std::string fresh = DeviceId::Get();
  EXPECT_TRUE(DeviceId::IsValid(fresh));
  EXPECT_NE(fresh, id);
  EXPECT_EQ(ReadFile("device_id"), fresh + "\n");

  // As long as the id stored in the next test, but with capitals, so letter case matters. The one
  // after it is too short.
  EXPECT_FALSE(DeviceId::IsValid("0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(DeviceId::IsValid("0123"));
}

TEST_F(PlatformServices, DeviceIdThatCannotBeReadIsNeverOverwritten) {
  EXPECT_TRUE(disk.WriteText(dir + "/device_id", "0123456789abcdef0123456789abcdef\n"));
  FaultyFileSystem faulty(disk);
  // The file exists but cannot be read, which is not the same as damaged: a damaged id is
  // replaced, while this one may still be good and must stay on disk. The run uses an id held in
  // memory instead.
  faulty.FailOn(FileOp::Read);
  FileSystem::SetInstance(&faulty);
  std::string id = DeviceId::Get();
  EXPECT_TRUE(DeviceId::IsValid(id));
  EXPECT_EQ(DeviceId::Get(), id) << "kept for the run";
  EXPECT_EQ(ReadFile("device_id"), "0123456789abcdef0123456789abcdef\n");
}

TEST(PlatformClock, TicksCountFromYearOne) {
  // A tick is 100 nanoseconds, so one day is 86400 * 10000000 = 864000000000. Nanoseconds are cut,
  // not rounded: 123456789 gives 1234567 ticks.
  const std::pair<LocalDateTime, int64_t> cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, 0},
      {{1, 1, 2, 0, 0, 0, 0}, 864000000000},
      {{1970, 1, 1, 0, 0, 0, 0}, 621355968000000000},
      {{2000, 1, 1, 0, 0, 0, 0}, 630822816000000000},
      {{2024, 12, 18, 15, 4, 5, 123456789}, 638701310451234567},
  };
  for (const auto& [time, ticks] : cases) EXPECT_EQ(time.Ticks(), ticks) << time.year;
}

TEST(PlatformClock, TestsCanFixTheClock) {
  LocalDateTime before = LocalClock::Instance().Now();
  EXPECT_GE(before.year, 2020);
  FixedLocalClock fixed({2024, 12, 18, 15, 4, 5, 0});
  LocalClock::SetInstance(&fixed);
  EXPECT_EQ(LocalClock::Instance().Now().hour, 15);
  // The fixed clock is a local variable, so it has to be uninstalled before the test returns.
  LocalClock::SetInstance(nullptr);
  EXPECT_GE(LocalClock::Instance().Now().Ticks(), before.Ticks());
}

TEST_F(PlatformServices, PreferencesKeepTheVsyncCount) {
  EXPECT_EQ(Preferences::GetInt(Preferences::VSYNC_COUNT, 1), 1);
  // Asking with a default does not store that default.
  EXPECT_FALSE(Preferences::HasKey(Preferences::VSYNC_COUNT));
  // A stored 0 must stay distinct from a missing key: after the reload the default of 1 is not
  // used.
  Preferences::SetInt(Preferences::VSYNC_COUNT, 0);
  ASSERT_TRUE(Preferences::Save());
  Preferences::Reset();
  EXPECT_EQ(Preferences::GetInt(Preferences::VSYNC_COUNT, 1), 0);
  EXPECT_NE(ReadFile("preferences.json").find("\"vsync_count\": 0"), std::string::npos);
}

TEST_F(PlatformServices, BrokenPreferencesGiveDefaultsAndFailedSavesKeepTheFile) {
  // In turn: text that is not JSON, JSON that is not an object, a value of the wrong type, and an
  // empty file.
  for (const char* text : {"{ not json", "[1,2]", "{\"vsync_count\": \"two\"}", ""}) {
    EXPECT_TRUE(disk.WriteText(dir + "/preferences.json", text));
    Preferences::Reset();
    EXPECT_EQ(Preferences::GetInt(Preferences::VSYNC_COUNT, 2), 2) << text;
  }
  EXPECT_TRUE(disk.WriteText(dir + "/preferences.json", "{\"vsync_count\": 1}"));
  Preferences::Reset();
  FaultyFileSystem faulty(disk);
  faulty.FailWrite(WriteFault::Close);
  FileSystem::SetInstance(&faulty);
  // Differs from the stored 1, so finding the old text afterwards shows that the failed save left
  // the file as it was.
  Preferences::SetInt(Preferences::VSYNC_COUNT, 0);
  EXPECT_FALSE(Preferences::Save());
  EXPECT_EQ(ReadFile("preferences.json"), "{\"vsync_count\": 1}");
}

// With no storefront the calls must still return, giving an empty id or false, so callers can make
// them without checking first.
TEST(PlatformStorefront, ReportsItselfUninitialised) {
  EXPECT_FALSE(Storefront::isInitialised());
  EXPECT_EQ(Storefront::UserId(), "");
  EXPECT_FALSE(Storefront::RequestCurrentStats());
  EXPECT_FALSE(Storefront::StoreStats());
  EXPECT_FALSE(Storefront::SetAchievement("a"));
}
