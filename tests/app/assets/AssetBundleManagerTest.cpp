// Asset packs and loaders: the pack table and its loading, lookups with prefixes and the
// lower-case retry (the same from folder packs and zipped packs), scene loads, templates from
// resources before packs, and the ageing of the object cache.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/assets/AssetBundleManager.h"
#include "app/assets/ObjectCache.h"
#include "app/assets/PrefabLoader.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"

namespace {

const std::string kPacks = GULCH_FIXTURES_DIR "/packs";

class AssetBundleTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::Assets::Init(kPacks + "/resources"));
    AssetBundleManager::SetPackFolder(kPacks + "/" + GetParam());
  }
  void TearDown() override {
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
    AssetBundleManager::SetPackFolder(std::nullopt);
  }
  static void Complete() {
    AssetBundleManager::Init();
    for (int i = 0; i < 10 && !AssetBundleManager::FTryCompleteInit(); ++i) {
    }
  }
};

}  // namespace

TEST_P(AssetBundleTest, LookupsUsePrefixesPackOrderAndTheLowerCaseRetry) {
  Complete();
  EXPECT_TRUE(AssetBundleManager::FTryCompleteInit());
  ASSERT_NE(AssetBundleManager::AssbunFind("core"), nullptr);
  EXPECT_EQ(AssetBundleManager::AssbunFind("rumbles"), nullptr);  // no such file: skipped
  EXPECT_NE(AssetBundleManager::instance().lastDiagnostic().find("Tried to load asset bundle ["), std::string::npos);

  struct Case {
    const char* path;
    const char* text;  // nullptr: not found
  } cases[] = {
      // The completion walk runs from the last pending load, so house registers before core.
      {"text/hello.json", "{\"from\": \"house\"}\n"},
      {"/Text/Hello.JSON", "{\"from\": \"house\"}\n"},  // leading '/' and capitals
      {"text/house_only.json", "{\"from\": \"house only\"}\n"},
      {"text/sub/deep.json", "{\"from\": \"core\", \"deep\": true}\n"},
      {"TestScene.scene", nullptr},  // scene packs are not searched
      {"text/none.json", nullptr},
      {"../house/assets/houseassets/text/hello.json", nullptr},
  };
  for (const auto& c : cases) {
    auto text = AssetBundleManager::LoadText(c.path);
    if (c.text) {
      ASSERT_TRUE(text) << c.path;
      EXPECT_EQ(*text, c.text) << c.path;
    } else {
      EXPECT_FALSE(text) << c.path;
    }
  }
  auto found = AssetBundleManager::FindAsset("/Text/Sub/Deep.json");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pack, "core");
  EXPECT_EQ(found->path, "assets/assetbundleassets/text/sub/deep.json");
  std::vector<std::string> order;
  for (const auto& [name, info] : AssetBundleManager::instance().packs()) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"house", "main_scene", "core"}));
}

TEST_P(AssetBundleTest, TemplatesComeFromResourcesFirstThenPacks) {
  Complete();
  auto builtin = PrefabLoader::Load("prefabs/ui/box");
  ASSERT_TRUE(builtin);
  EXPECT_EQ(builtin->root().value("name", ""), "builtin box");
  auto packed = PrefabLoader::Load("prefabs/ui/crate");
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->root().value("name", ""), "crate");
  EXPECT_FALSE(PrefabLoader::Load("prefabs/ui/none"));
  engine::GameObject* go = PrefabLoader::Instantiate("prefabs/ui/crate");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "crate");
}

TEST_P(AssetBundleTest, SceneLoadsFromTheScenePackOnALaterFrame) {
  Complete();
  EXPECT_FALSE(AssetBundleManager::LoadSceneAdditiveAsync("Elsewhere"));
  auto op = AssetBundleManager::LoadSceneAdditiveAsync("TestScene");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  engine::FrameDriver().Step(0.016);
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(engine::GameObject::Find("SceneRoot"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FolderAndZip, AssetBundleTest, ::testing::Values("folder", "zipped"));

TEST(AssetBundleManagerLoad, CancelledLoadsAreNeverRegisteredAndMissingScenePackIsNone) {
  ASSERT_TRUE(engine::Assets::Init(kPacks + "/resources"));
  AssetBundleManager::SetPackFolder(kPacks + "/folder");
  AssetBundleManager::Init();
  EXPECT_TRUE(AssetBundleManager::instance().isLoading());
  AssetBundleManager::CancelInit();
  EXPECT_TRUE(AssetBundleManager::FTryCompleteInit());
  EXPECT_EQ(AssetBundleManager::AssbunFind("core"), nullptr);
  EXPECT_FALSE(AssetBundleManager::LoadText("text/hello.json"));
  AssetBundleManager::Reset();

  AssetBundleManager::SetPackFolder(kPacks + "/resources");  // holds no packs at all
  AssetBundleManager::Init();
  while (!AssetBundleManager::FTryCompleteInit()) {
  }
  EXPECT_FALSE(AssetBundleManager::LoadSceneAdditiveAsync("TestScene"));
  AssetBundleManager::Reset();
  AssetBundleManager::SetPackFolder(std::nullopt);
}

TEST(ObjectCache, CheckpointsDropWhatWasNotUsedRecently) {
  ObjectCache<int> cache;
  cache.Checkpoint();  // an empty cache only advances
  EXPECT_EQ(cache.checkpoint(), 1);
  cache.AddToCache("old", 1);
  cache.AddToCache("kept", 2);
  int value = 0;
  // Used at checkpoint 1; "old" must survive 11 checkpoints and go at the 12th.
  for (int i = 1; i <= 11; ++i) {
    cache.Checkpoint();
    EXPECT_TRUE(cache.FTryGetFromCache("kept", value));
  }
  EXPECT_EQ(cache.size(), 2u);
  cache.Checkpoint();
  EXPECT_FALSE(cache.FTryGetFromCache("old", value));
  EXPECT_TRUE(cache.FTryGetFromCache("kept", value));
  EXPECT_EQ(value, 2);
  cache.AddToCache("kept", 3);  // replaces
  EXPECT_TRUE(cache.FTryGetFromCache("kept", value));
  EXPECT_EQ(value, 3);
  int before = cache.checkpoint();
  cache.Clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.checkpoint(), before);
}
