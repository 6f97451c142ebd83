// The demo game's tables: the buckets of content/ read through the lookup tables.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "data/records/MBucket.h"
#include "data/keys/MKeyMapping.h"
#include "data/text/MLanguage.h"
#include "data/records/MMap.h"
#include "data/records/MOptions.h"
#include "data/player/MPlayer.h"
#include "data/records/MRipple.h"
#include "data/store/ModelManager.h"
#include "data/records/StatusEffects.h"
#include "script/MEvalContext.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

namespace {

class DemoTables : public ::testing::Test {
 protected:
  // The records expand and split their texts through the real script language.
  ScriptLanguage language;
  // Declared after the language it points to, because members are destroyed in reverse order: the
  // scope must end while the language still exists.
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  void SetUp() override {
    for (const char* file : {"static_data", "data", "house"}) {
      std::ifstream in(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json");
      // The assertion stops the set-up at the first file that cannot be opened and names it, so an
      // empty text never reaches the parser.
      ASSERT_TRUE(in) << file;
      std::stringstream text;
      text << in.rdbuf();
      // Each call adds to the records already loaded, so the tests can follow references from one
      // file into another.
      ModelManager::Instance().Parse(text.str(), false);
    }
  }
};

}  // namespace

// The demo tables are checked by their structure and references, not by how many rows the demo
// happens to have today: every line of a bucket is read, and every name in it exists.

namespace {
// The lines of a bucket that begin with the prefix.
size_t LinesStartingWith(const std::string& bucket, const std::string& prefix) {
  // A missing bucket counts as 0 lines, the same as one with no match. A test that compares sizes
  // with this count should also check that its list is not empty. Searching backwards from
  // position 0 can match only at the very start of a line.
  size_t n = 0;
  if (MBucket* b = ModelManager::GetBucket(bucket))
    for (const std::string& line : b->lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}
}  // namespace

TEST_F(DemoTables, TravelMap) {
  auto map = MMap::MapFind("map_frontier");
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->isScrolling);
  EXPECT_NE(ModelManager::GetWaa(map->waaidTravel), nullptr) << map->waaidTravel;
  ASSERT_FALSE(map->nodes.empty());
  // Counting the raw lines separately exposes an obstacle line that the map reader dropped.
  EXPECT_EQ(map->obstacles.size(), LinesStartingWith("map_frontier", "obstacle:"));
  std::set<std::string> ids;
  for (const MMap::Node& node : map->nodes) {
    SCOPED_TRACE(node.id);
    // The insert reports false for an id that is already in the set, which is how a duplicate is
    // caught.
    EXPECT_TRUE(ids.insert(node.id).second) << "node ids are unique";
    // The area id is optional and is dereferenced on the next line, so a missing one has to end
    // the test here.
    ASSERT_TRUE(node.waaid);
    EXPECT_NE(ModelManager::GetWaa(*node.waaid), nullptr) << *node.waaid;
    EXPECT_TRUE(node.icon && !node.icon->empty());
    // The first node of an area is the one found for it.
    std::optional<std::string> found = map->NodeIdFromWaaid(*node.waaid);
    ASSERT_TRUE(found);
    // The areas are compared, not the node ids, because a second node of the same area leads back
    // to the first one.
    EXPECT_EQ(map->NodeForLocation(*found).waaid, node.waaid);
  }
  for (const MMap::Obstacle& o : map->obstacles) {
    EXPECT_LE(o.xMin, o.xMax);
    EXPECT_LE(o.yMin, o.yMax);
  }
  EXPECT_EQ(map->NodeIdFromWaaid("cinder_flats"), "cinder_flats");

  // The background replacement the dam quest relies on.
  MData flags(MData::FLAGS, "flags");
  // The context holds a pointer to the local flags record, so it must be popped before that record
  // goes out of scope. The checks in between use EXPECT, which does not return early and skip the
  // pop.
  MEvalContext::Push(&flags);
  EXPECT_EQ(map->StrBackground(1), "frontier2");
  // The same background index now gives another name, so the condition is evaluated on each call
  // against the flags on top of the context stack.
  flags.SetInt("dam_opened", 1);
  EXPECT_EQ(map->StrBackground(1), "frontier2_flowing");
  MEvalContext::Pop();
}

TEST_F(DemoTables, LanguageRippleEffectsOptions) {
  // Words are replaced one by one while the comma and the exclamation mark stay in place.
  EXPECT_EQ(MLanguage::TranslateString("critter", std::string("Hello, world!")), "Yip, Arroo!");

  auto ripple = MRipple::RippleFind("ripple_shot");
  ASSERT_TRUE(ripple);
  ASSERT_FALSE(ripple->rings.empty());
  EXPECT_EQ(ripple->rings.size(), LinesStartingWith("ripple_shot", "delay:")) << "each delay line starts a ring";
  for (const MRipple::Ring& ring : ripple->rings) {
    // A ring may start at once with a delay of 0, but its speed, width and lifetime must be above
    // 0.
    EXPECT_GE(ring.delay, 0.0f);
    EXPECT_GT(ring.speed, 0.0f);
    EXPECT_GT(ring.width, 0.0f);
    EXPECT_GT(ring.lifetime, 0.0f);
  }

  MBucket* effects = ModelManager::GetBucket(StatusEffects::KEY_BUCKET_NAME);
  ASSERT_NE(effects, nullptr);
  ASSERT_FALSE(effects->lines.empty());
  EXPECT_EQ(StatusEffects::effects().size(), effects->lines.size()) << "every status-effect line is read";
  for (const StatusEffectInfo& info : StatusEffects::effects()) {
    SCOPED_TRACE(info.id);
    // Each line of the bucket must name an effect record that exists, as the table only adds
    // display data to it.
    EXPECT_NE(ModelManager::GetEffect(info.id), nullptr);
    EXPECT_FALSE(info.scriptName.empty());
    EXPECT_FALSE(info.spriteName.empty());
    EXPECT_GE(info.greylevel, 0.0f);
    EXPECT_LE(info.greylevel, 1.0f);
  }

  MBucket* options = ModelManager::GetBucket(MOptions::BUCKET);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(MOptions::optionInfo().size(), options->lines.size()) << "every option line is read";
  // Collects the flags seen so far; two options sharing a flag would both switch the same setting.
  std::set<std::string> flags;
  for (const OptionInfo& option : MOptions::optionInfo()) {
    EXPECT_TRUE(flags.insert(option.flag).second) << option.flag;
    EXPECT_FALSE(option.flag.empty());
    EXPECT_FALSE(option.displayName.empty()) << option.flag;
  }
}

TEST_F(DemoTables, KeyMappingsCoverEveryKey) {
  // The order is checked as well as the names.
  EXPECT_EQ(MKeyMapping::names(), (std::vector<std::string>{"Arrows", "WASD"}));
  for (const std::string& name : MKeyMapping::names()) {
    std::string used;
    // The second argument is an output: it receives the name of the mapping that was really
    // chosen.
    KeyMapping mapping = MKeyMapping::KeymapFindOrGetDefault(name, used);
    // Key::Max marks the end of the enum and is not a key itself. The loop relies on the keys
    // being numbered from 0 without gaps, so a newly added key is covered here with no change to
    // the test.
    for (int k = 0; k < static_cast<int>(Key::Max); ++k)
      EXPECT_NE(mapping.KeycodeForKey(static_cast<Key>(k), 0), engine::KeyCode::None) << name << " " << k;
  }
  std::string used;
  // An empty name matches no mapping, so the default is used and reported back as "Arrows".
  EXPECT_EQ(MKeyMapping::KeymapFindOrGetDefault("", used).KeycodeForKey(Key::Movement_Up, 0), engine::KeyCode::UpArrow);
  EXPECT_EQ(used, "Arrows");
}
