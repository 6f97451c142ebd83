// Loading the game-data files in their order, the version record, and the demo content itself.

#include <gtest/gtest.h>

#include <fstream>

#include <map>
#include <string>
#include <vector>

#include "data/FakeScriptServices.h"
#include "app/assets/AssetBundleManager.h"
#include "data/store/DataJson.h"
#include "data/log/MLog.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "data/store/TextLoader.h"
#include "engine/Log.h"
#include "script/ScriptLanguage.h"
#include "engine/assets/Assets.h"

namespace {

// Each loading test points the built-in resources at a folder, makes a ModelLoader on the stack,
// calls LoadLocal and then inspects the shared ModelManager store that the files were parsed into.
// The expected loadCount values are absolute, so a test relies on starting with a store that has
// counted no loads. The fixture also replaces the log sink for the length of a test and keeps the
// lines above plain information, which lets a test demand silence. The remaining tests call the
// version, text and picture-size helpers directly.
class ModelLoaderTest : public ::testing::Test {
 protected:
  FakeScriptServices script;
  void SetUp() override {
    // The sink captures this, so it must not outlive the fixture; TearDown puts the previous one
    // back. Info lines are dropped, which leaves m_logged empty after a load that only reports
    // progress.
    m_previousSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      if (level != engine::LogLevel::Info) m_logged.emplace_back(text);
    });
  }
  void TearDown() override {
    engine::Log::SetSink(m_previousSink);
    // The pack folder is a static setting, so without this a later test would also find the packs
    // of this one.
    AssetBundleManager::SetPackFolder(std::nullopt);
  }
  // Returns void because the ASSERT macros can only leave a void function. A failed Init marks the
  // test as failed and ends this helper, but the calling test goes on to its next line.
  static void UseFixture(const std::string& name) {
    ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_FIXTURES_DIR) + "/data/" + name));
  }

  std::vector<std::string> m_logged;
  engine::Log::Sink m_previousSink;
};

}  // namespace

// Data files that are absent are passed over without an error or a log line, and only a file that
// was read adds to loadCount. A folder with no version record gives VersionData::None.
TEST_F(ModelLoaderTest, OnlyStaticDataPresent) {
  UseFixture("static_only");
  ModelLoader loader;
  EXPECT_EQ(loader.versionResources(), VersionData::None);
  loader.LoadLocal();
  EXPECT_EQ(ModelManager::Instance().loadCount, 1);
  ASSERT_NE(ModelManager::GetBucket("only"), nullptr);
  EXPECT_TRUE(m_logged.empty());
}

// A load is not rolled back. The first file is complete and counted, so loadCount is 1; the second
// stops at its repeated id, is not counted, and leaves the records it had stored before that
// point. The hat keeps the name from the earlier file.
TEST_F(ModelLoaderTest, RepeatedIdStopsAtTheLaterFile) {
  UseFixture("repeated");
  ModelLoader loader;
  try {
    loader.LoadLocal();
    FAIL() << "the repeated id was not reported";
  } catch (const DataParseError& e) {
    EXPECT_STREQ(e.what(), "Failed to load game data [game/data]: Repeated id [hat] in section [items]");
  }
  ModelManager& store = ModelManager::Instance();
  EXPECT_EQ(store.loadCount, 1);
  EXPECT_EQ(ModelManager::GetItem("hat")->name(), "Hat");
  EXPECT_NE(ModelManager::GetItem("boots"), nullptr);  // stored before the failure
  EXPECT_EQ(ModelManager::GetItem("vest"), nullptr);
  EXPECT_EQ(ModelManager::GetItem("spur"), nullptr);  // "game/house" is not read
}

// The same folder gets two treatments: a broken version record quietly becomes VersionData::None,
// while a broken data file raises DataParseError with the file and the position. The hat from the
// file before it stays in the store.
TEST_F(ModelLoaderTest, InvalidJsonNamesTheFile) {
  UseFixture("invalid");
  ModelLoader loader;
  EXPECT_EQ(loader.versionResources(), VersionData::None);  // not a JSON object
  try {
    loader.LoadLocal();
    FAIL() << "the broken file was not reported";
  } catch (const DataParseError& e) {
    EXPECT_NE(std::string(e.what()).find("Failed to load game data [game/data]: Invalid JSON at line 3, column 1: "),
              std::string::npos)
        << e.what();
  }
  EXPECT_NE(ModelManager::GetItem("hat"), nullptr);
  EXPECT_EQ(ModelManager::Instance().loadCount, 1);
}

TEST_F(ModelLoaderTest, LoadLocalClearsAndResetsErrorCount) {
  UseFixture("static_only");
  // Puts a record in the store and brings loadCount to 1. LoadLocal then removes the record but
  // not the count, so its single file makes 2.
  ModelManager::Instance().Parse(R"({"items": {"old": {}}})", false);
  MLog::Instance().m_cErrorSinceLastLoad = 4;
  ModelLoader loader;
  loader.LoadLocal();
  EXPECT_EQ(ModelManager::GetItem("old"), nullptr);
  EXPECT_EQ(MLog::Instance().m_cErrorSinceLastLoad, 0);
  EXPECT_EQ(ModelManager::Instance().loadCount, 2);
}

// The text form is d, a and s followed by the data, assets and sfx numbers. A fraction is cut off
// (12.9 gives 12), and a missing number or one written as a string counts as 0 without a log line.
// Text that is not a whole JSON object gives zeros and exactly one line.
TEST_F(ModelLoaderTest, VersionRecord) {
  struct Case {
    const char* json;
    const char* text;
    std::optional<std::string> md5;
    size_t lines;  // logged
  } cases[] = {
      {R"({"data": 12, "assets": 3})", "d12/a3/s0", std::nullopt, 0},
      {R"({"data": 12.9})", "d12/a0/s0", std::nullopt, 0},
      {R"({"data": 1, "assets": 2, "sfx": 4, "datamd5": "abc"})", "d1/a2/s4", "abc", 0},
      {R"({"data": "7"})", "d0/a0/s0", std::nullopt, 0},
      {"not json", "d0/a0/s0", std::nullopt, 1},
      {"[12, 3]", "d0/a0/s0", std::nullopt, 1},
      {R"({"data": 12)", "d0/a0/s0", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    // The fixture's list grows through the whole test, so it is emptied to count the lines of this
    // case alone.
    m_logged.clear();
    VersionData v = VersionData::FromJsonText(c.json);
    EXPECT_EQ(v.ToString(), c.text) << c.json;
    EXPECT_EQ(v.md5, c.md5) << c.json;
    EXPECT_EQ(m_logged.size(), c.lines) << c.json;
    if (!m_logged.empty()) {
      EXPECT_NE(m_logged[0].find("Version record"), std::string::npos) << m_logged[0];
    }
  }
  UseFixture("repeated");
  ModelLoader loader;
  EXPECT_EQ(loader.versionResources().ToString(), "d12/a3/s0");
  EXPECT_EQ(ModelLoader::Instance(), &loader);
}

TEST_F(ModelLoaderTest, DataFileFromAPack) {
  ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_FIXTURES_DIR) + "/data/static_only"));
  AssetBundleManager::SetPackFolder(std::string(GULCH_FIXTURES_DIR) + "/data");
  AssetBundleManager::Init();
  // Init leaves the work unfinished, and each FTryCompleteInit call asks whether it is done. The
  // bound of 100 keeps a pack that never completes from hanging the test; the check for "packed"
  // would then fail.
  for (int poll = 0; poll < 100 && !AssetBundleManager::FTryCompleteInit(); ++poll) {
  }
  ModelLoader loader;
  loader.LoadLocal();
  EXPECT_NE(ModelManager::GetBucket("only"), nullptr);  // "game/static_data" from the resources
  EXPECT_NE(ModelManager::GetItem("packed"), nullptr);  // "game/data.json" from the core pack
  EXPECT_EQ(ModelManager::Instance().loadCount, 2);
}

// Holds only while no pointer to a loader from an earlier test is left behind, since those loaders
// were locals.
TEST_F(ModelLoaderTest, InstanceBeforeCreation) {
  EXPECT_EQ(ModelLoader::Instance(), nullptr);
}

// The two sources are asked under different names: resources without the extension ("game/a"),
// packs with it ("game/a.json"). Because "game/a" is in both maps, its text shows which source
// wins.
TEST_F(ModelLoaderTest, TextLoaderPrefersResourcesThenPacks) {
  std::map<std::string, std::string> resources{{"game/a", "from resources"}};
  std::map<std::string, std::string> packs{{"game/a.json", "from pack a"}, {"game/b.json", "from pack b"}};
  TextLoader::SetResourceSource([&](const std::string& name) -> std::optional<std::string> {
    auto it = resources.find(name);
    return it == resources.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
  TextLoader::SetPackSource([&](const std::string& name) -> std::optional<std::string> {
    auto it = packs.find(name);
    return it == packs.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
  EXPECT_EQ(TextLoader::Load("game/a", ".json"), "from resources");
  EXPECT_EQ(TextLoader::Load("game/b", ".json"), "from pack b");
  EXPECT_EQ(TextLoader::Load("game/c", ".json"), std::nullopt);
}

TEST_F(ModelLoaderTest, BuiltInResourcesByNameWithoutExtension) {
  UseFixture("repeated");
  ASSERT_TRUE(TextLoader::LoadResource("game/house").has_value());
  EXPECT_NE(TextLoader::LoadResource("game/house")->find("spur"), std::string::npos);
  EXPECT_EQ(TextLoader::LoadResource("game/missing"), std::nullopt);
  // This path would lead back to the file that was just read, so the empty result comes from
  // refusing the parent step and not from a missing file.
  EXPECT_EQ(TextLoader::LoadResource("../repeated/game/house"), std::nullopt);  // no climbing out
}

TEST_F(ModelLoaderTest, VersionFileRoundTrip) {
  std::string path = testing::TempDir() + "version_roundtrip.json";
  VersionData v{5, 6, 7, std::string("d1g")};
  ModelLoader::SaveVersionFile(v, path);
  EXPECT_EQ(ModelLoader::VerLoadFile(path), v);
  EXPECT_EQ(ModelLoader::VerLoadFile(path + ".missing"), VersionData::None);
  // Starting from -1 shows that a failed call writes zeros to both outputs instead of leaving them
  // untouched.
  int w = -1, h = -1;
  EXPECT_FALSE(ModelLoader::FTryGetPngSize(path + ".missing", w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(ModelLoaderTest, PngSizeComesFromTheHeaderOfARealPicture) {
  int w = -1, h = -1;
  // A 4 by 8 picture: the width and the height are not swapped.
  EXPECT_TRUE(ModelLoader::FTryGetPngSize(GULCH_FIXTURES_DIR "/sprites/resources/sprites/oldsign.png", w, h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 8);
  std::string shortFile = testing::TempDir() + "short.png";
  // Six bytes, two short of the full PNG signature. The temporary stream closes at the end of this
  // statement, so the bytes are on disk before the next line reads them. The zeros below replace
  // the 4 and 8 left by the first call.
  std::ofstream(shortFile, std::ios::binary) << "\x89PNG\r\n";
  EXPECT_FALSE(ModelLoader::FTryGetPngSize(shortFile, w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// The demo game's data, read through the built-in resources and the packs beside the test binary.
TEST_F(ModelLoaderTest, DemoContentLoadsWithoutErrors) {
  ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
  AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
  AssetBundleManager::Init();
  for (int poll = 0; poll < 100 && !AssetBundleManager::FTryCompleteInit(); ++poll) {
  }
  // The loop above also ends when its polls run out; asking again makes an unfinished pack fail
  // here instead of as a long list of missing records.
  ASSERT_TRUE(AssetBundleManager::FTryCompleteInit());
  // The game loads with the script language's reader of "scripts".
  ScriptLanguage language;
  // Held in an optional so that the scope can be ended by reset() in the middle of the test,
  // before the description checks.
  std::optional<engine::ServiceScope<ScriptServices>> real;
  real.emplace(&language);
  ModelLoader loader;
  EXPECT_GT(loader.versionResources().json, 0);
  ASSERT_NO_THROW(loader.LoadLocal());
  ModelManager& store = ModelManager::Instance();
  EXPECT_EQ(store.loadCount, 3);
  // The text after << is evaluated only when the check fails, and then the list has a first line
  // to show.
  EXPECT_TRUE(m_logged.empty()) << m_logged.front();
  EXPECT_EQ(MLog::Instance().m_cErrorSinceLastLoad, 0);
  EXPECT_TRUE(MLog::Instance().logLines.empty());

  for (const char* waa : {"cinder_flats", "c_desert", "aaa_coldstorage"}) EXPECT_NE(ModelManager::GetWaa(waa), nullptr) << waa;
  for (const char* item : {"hat", "shirt", "pants", "knife", "six_shooter", "beans", "dynamite", "dam_key", "cactus_flower"})
    EXPECT_NE(ModelManager::GetItem(item), nullptr) << item;
  for (const char* stat : MSkill::s_aStrStatIds) EXPECT_NE(ModelManager::GetSkill(stat), nullptr) << stat;
  for (const char* effect : {"well_fed", "dusty", "scared"}) EXPECT_NE(ModelManager::GetEffect(effect), nullptr) << effect;
  for (const char* bucket : {"enchantments", "itemtypes", "pardners", "horses"})
    EXPECT_NE(ModelManager::GetBucket(bucket), nullptr) << bucket;
  EXPECT_NE(ModelManager::GetActor("coyote"), nullptr);
  EXPECT_NE(MWaa::ElementFromColdStorage("pardner_"), nullptr);

  // The demo's enchantment and slot tables at work.
  real.reset();
  EXPECT_EQ(ModelManager::GetItem("hat")->StrFullDescriptionNoName(),
            "It has seen better days.\n\nGoes on your head.\n\n"
            "<b><color=blue><link=ench:glamour>Glamour +1</link></color></b>");
  EXPECT_EQ(ModelManager::GetEffect("scared")->StrEnchantments(2),
            "<link=ench:moxie>Moxie -2</link>\n<link=ench:scared>Shaking in your boots</link>");
  EXPECT_EQ(ModelManager::GetSkill("thick_hide")->StrEnchantments(1),
            "<link=ench:damagereduction>Damage reduced by 1</link>");
}
