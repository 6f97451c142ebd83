// The demo game's tables: the buckets of content/ read through the lookup tables.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/MKeyMapping.h"
#include "data/MLanguage.h"
#include "data/MMap.h"
#include "data/MOptions.h"
#include "data/MPlayer.h"
#include "data/MRipple.h"
#include "data/ModelManager.h"
#include "data/StatusEffects.h"
#include "script/MEvalContext.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

namespace {

// Each test loads the three JSON buckets anew before its body runs. A bucket that can't be opened
// fails the ASSERT in SetUp, which names the file, and googletest then skips the test body, so the
// lookups never run on half-loaded tables.
class DemoTables : public ::testing::Test {
 protected:
  // The records expand and split their texts through the real script language.
  ScriptLanguage language;
  // Keeps a pointer to language, so it must stay declared after it: members are destroyed in
  // reverse order, which ends the scope while the language is still alive.
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  void SetUp() override {
    for (const char* file : {"static_data", "data", "house"}) {
      std::ifstream in(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json");
      ASSERT_TRUE(in) << file;
      std::stringstream text;
      text << in.rdbuf();
      ModelManager::Instance().Parse(text.str(), false);
    }
  }
};

}  // namespace

TEST_F(DemoTables, TravelMap) {
  auto map = MMap::MapFind("map_frontier");
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->isScrolling);
  EXPECT_EQ(map->nodes.size(), 4u);
  EXPECT_EQ(map->obstacles.size(), 2u);
  EXPECT_EQ(map->NodeIdFromWaaid("cinder_flats"), "cinder_flats");
  EXPECT_NE(ModelManager::GetWaa(map->waaidTravel), nullptr);

  MData flags(MData::FLAGS, "flags");
  // The context points at a local record, so Pop has to come before the end of the test. The
  // checks in between are EXPECTs, which carry on after a failure, so a wrong background can't
  // skip the Pop.
  MEvalContext::Push(&flags);
  EXPECT_EQ(map->StrBackground(1), "frontier2");
  flags.SetInt("dam_opened", 1);
  // The same index gives another name once the flag is 1, so the text must be worked out at the
  // call and not kept from the first one.
  EXPECT_EQ(map->StrBackground(1), "frontier2_flowing");
  MEvalContext::Pop();
}

TEST_F(DemoTables, LanguageRippleEffectsOptions) {
  EXPECT_EQ(MLanguage::TranslateString("critter", std::string("Hello, world!")), "Yip, Arroo!");
  auto ripple = MRipple::RippleFind("ripple_shot");
  ASSERT_TRUE(ripple);
  EXPECT_EQ(ripple->rings.size(), 2u);
  EXPECT_EQ(StatusEffects::effects().size(), 3u);
  for (const StatusEffectInfo& info : StatusEffects::effects())
    EXPECT_NE(ModelManager::GetEffect(info.id), nullptr) << info.id;
  EXPECT_EQ(MOptions::optionInfo().size(), 3u);
}

TEST_F(DemoTables, KeyMappingsCoverEveryKey) {
  EXPECT_EQ(MKeyMapping::names(), (std::vector<std::string>{"Arrows", "WASD"}));
  for (const std::string& name : MKeyMapping::names()) {
    std::string used;
    KeyMapping mapping = MKeyMapping::KeymapFindOrGetDefault(name, used);
    for (int k = 0; k < static_cast<int>(Key::Max); ++k)
      EXPECT_NE(mapping.KeycodeForKey(static_cast<Key>(k), 0), engine::KeyCode::None) << name << " " << k;
  }
  std::string used;
  // An empty name falls back to a default mapping, and the out parameter reports which one was
  // taken.
  EXPECT_EQ(MKeyMapping::KeymapFindOrGetDefault("", used).KeycodeForKey(Key::Movement_Up, 0), engine::KeyCode::UpArrow);
  EXPECT_EQ(used, "Arrows");
}
