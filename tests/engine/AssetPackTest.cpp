// Asset packs on PhysicsFS: a folder pack and the same pack zipped answer alike, built-in
// resources are found by name without extension, and names never leave the tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"

using engine::Assets;

namespace {

// The path is joined from adjacent literals, so GULCH_FIXTURES_DIR has to expand to a string
// literal.
const std::string kPacks = GULCH_FIXTURES_DIR "/packs";

std::string Text(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

class AssetPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test. Tests here reuse the pack name core and none of them unmounts it. A
    // failed assertion in SetUp keeps the test body from running without resources.
    ASSERT_TRUE(Assets::Init(kPacks + "/resources"));
  }
};

}  // namespace

TEST_F(AssetPackTest, FolderAndZipPacksAnswerTheSameLookups) {
  ASSERT_TRUE(Assets::MountPack("core", kPacks + "/folder/core"));
  ASSERT_TRUE(Assets::MountPack("core_zip", kPacks + "/zipped/core"));  // a zip without extension
  EXPECT_EQ(Assets::PackFiles("core"), Assets::PackFiles("core_zip"));
  // Pins the count, because two empty listings would also pass the comparison above.
  EXPECT_EQ(Assets::PackFiles("core").size(), 4u);
  // In turn: a plain path, a leading slash with a subfolder, a missing file, a folder, and a
  // folder name in the wrong case.
  const char* paths[] = {"assets/assetbundleassets/text/hello.json", "/assets/assetbundleassets/text/sub/deep.json",
                         "assets/assetbundleassets/text/missing.json", "assets/assetbundleassets/text",
                         "assets/assetbundleassets/TEXT/hello.json"};
  for (const char* p : paths) {
    // Only agreement between the two packs is checked here. The wrong-case path must get the same
    // answer from both, even where the host's file system ignores case.
    EXPECT_EQ(Text(Assets::ReadPackFile("core", p)), Text(Assets::ReadPackFile("core_zip", p))) << p;
    EXPECT_EQ(Assets::PackFileExists("core", p), Assets::PackFileExists("core_zip", p)) << p;
  }
  EXPECT_EQ(Text(Assets::ReadPackFile("core_zip", "assets/assetbundleassets/text/hello.json")), "{\"from\": \"core\"}\n");
  EXPECT_FALSE(Assets::ReadPackFile("core", "assets/assetbundleassets/text"));  // a folder is not a file
}

TEST_F(AssetPackTest, MissingPacksAndBadNamesAreRefused) {
  EXPECT_FALSE(Assets::MountPack("nothing", kPacks + "/no_such_pack"));
  // The folder is the one other tests mount successfully, so the refusal here and on the next line
  // can only come from the pack name.
  EXPECT_FALSE(Assets::MountPack("resources", kPacks + "/folder/core"));  // the resources' own place
  EXPECT_FALSE(Assets::MountPack("a/b", kPacks + "/folder/core"));
  EXPECT_FALSE(Assets::IsPackMounted("nothing"));
  // Reading from a pack that was not mounted gives an empty optional.
  EXPECT_FALSE(Assets::ReadPackFile("nothing", "x"));
}

TEST_F(AssetPackTest, ACorruptPackFileIsRefusedWithItsPathInTheLog) {
  const std::string dir = MakeTempFolder("gulch_corrupt_pack_");
  std::ifstream zipped(kPacks + "/zipped/core", std::ios::binary);
  // The extra parentheses around the first iterator make this a variable; without them it would
  // parse as a function declaration.
  const std::string whole((std::istreambuf_iterator<char>(zipped)), std::istreambuf_iterator<char>());
  // A fixture that failed to open would read as an empty string, and "truncated" would then be no
  // different from "empty".
  ASSERT_GT(whole.size(), 64u);
  const std::pair<const char*, std::string> files[] = {
      {"garbage", "not an archive at all\n"},
      {"truncated", whole.substr(0, whole.size() / 2)},  // the zip's directory cut off
      {"empty", ""},
  };
  std::vector<std::string> errors;
  // The sink writes to a local vector by reference, so the previous sink is kept and put back
  // before that vector goes away.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before MountPack opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    // Cleared for each file, so that the count of one below belongs to this mount alone.
    errors.clear();
    EXPECT_FALSE(Assets::MountPack("core", path));
    EXPECT_FALSE(Assets::IsPackMounted("core"));
    EXPECT_FALSE(Assets::ReadPackFile("core", "assets/assetbundleassets/text/hello.json"));
    // Asserted rather than expected, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Could not open asset pack [core] at [" + path + "]"), std::string::npos) << errors[0];
  }
  engine::Log::SetSink(previous);
  std::filesystem::remove_all(dir);
}

TEST_F(AssetPackTest, NamesFromDataNeverLeaveThePackTree) {
  ASSERT_TRUE(Assets::MountPack("core", kPacks + "/folder/core"));
  // Mounted so that climbing out of core leads towards a real neighbour. For example,
  // assets/../../house goes up to the pack's root, then above it, then into house.
  ASSERT_TRUE(Assets::MountPack("house", kPacks + "/folder/house"));
  using namespace std::string_literals;
  struct Case {
    // Held as std::string because a C string would end at the embedded zero byte of the last case
    // and hide what follows it. The s suffix on that literal keeps its full length.
    std::string path;
  } refused[] = {
      {"../house/assets/houseassets/text/hello.json"},
      {"assets/../../house/assets/houseassets/text/hello.json"},
      {"assets/./assetbundleassets/text/hello.json"},
      {"assets\\assetbundleassets\\text\\hello.json"},
      {"C:/Windows/win.ini"},
      {"assets/assetbundleassets/text/hello.json\0../../x"s},
  };
  // The same names go to the path check, the pack reader and the resource finder, so refusal is
  // tested at all three entries.
  for (const auto& c : refused) {
    EXPECT_FALSE(Assets::IsSafePath(c.path)) << c.path;
    EXPECT_FALSE(Assets::ReadPackFile("core", c.path)) << c.path;
    EXPECT_FALSE(Assets::FindResource(c.path)) << c.path;
  }
  // An absolute path means the top of the pack, never the host's file system.
  EXPECT_TRUE(Assets::IsSafePath("/etc/passwd"));
  // The path passes the check above, but it is looked up inside the pack, where there is no such
  // file.
  EXPECT_FALSE(Assets::ReadPackFile("core", "/etc/passwd"));
  EXPECT_FALSE(Assets::ReadResource("/etc/passwd"));
  EXPECT_FALSE(Assets::ReadResource("../../../../../../etc/passwd"));
}

TEST_F(AssetPackTest, BuiltInResourcesAreFoundByNameWithoutExtension) {
  EXPECT_EQ(Assets::FindResource("game/static_data"), "game/static_data.json");
  EXPECT_EQ(Assets::ReadResourceText("game/static_data"), "{\"resource\": \"static\"}\n");
  EXPECT_EQ(Assets::ReadResourceText("/game/notes"), "plain text\n");
  EXPECT_EQ(Assets::FindResource("game/static_data.json"), "game/static_data.json");  // a full name too
  EXPECT_FALSE(Assets::FindResource("game/static"));                                 // no prefix matches
  // A given extension list limits the search: static_data.json exists, but only .png is tried.
  EXPECT_FALSE(Assets::FindResource("game/static_data", {".png"}));
  EXPECT_FALSE(Assets::FindResource("game"));  // a folder
  EXPECT_EQ(Assets::FindResource("prefabs/ui/box", {".prefab"}), "prefabs/ui/box.prefab");
}
