// Lookup tables built from buckets: travel maps, ripples and status effects, each rebuilt after the
// game data are loaded again.

#include <gtest/gtest.h>

#include <string>

#include "data/records/MMap.h"
#include "data/records/MRipple.h"
#include "data/store/ModelManager.h"
#include "data/records/StatusEffects.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

namespace {

// Feeds bucket JSON to the ModelManager singleton and reads the result back through the static
// lookups of MMap, MRipple and StatusEffects. Most tests load a few good and bad lines, then check
// which ones became entries and what values they hold. Others load twice to show that a table
// built from the first text is not served after the second.
class LookupTables : public ::testing::Test {
 protected:
  // The records expand and split their texts through the real script language.
  ScriptLanguage language;
  // Holds the address of language, so it has to be declared after it: members are built in this
  // order and destroyed in reverse.
  engine::ServiceScope<ScriptServices> scriptScope{&language};


  // Parses one game-data text holding only buckets.
  static void Load(const std::string& bucketsJson) {
    // Callers pass bare members such as "m": [...], several of them joined by commas, and the
    // outer objects are added here.
    ModelManager::Instance().Parse("{\"buckets\": {" + bucketsJson + "}}", true);
  }
};

// Good and bad lines are mixed on purpose. Three lines make nodes (saloon, camp, well) and one
// makes an obstacle. The obstacle with three values, the one with a letter, the line without a
// colon and the one with an empty key add nothing.
const char* kDesertMap = R"("desert_map": [
  "background:desert,3,2",
  "travelwaa: travel_desert ",
  "saloon:120,45,aaa_saloon,icon_bar,The Saloon",
  "camp:-1,-1,aaa_camp",
  "obstacle:50,80,10,20",
  "obstacle:1,2,3",
  "obstacle:a,2,3,4",
  "replace:desert2,1,desert2_burnt",
  "replace:desert2,0,desert2_x",
  "replace:desert3,0,desert3_x",
  "no colon here",
  ":12,13",
  "well:(1,2),7,aaa_well"
])";

}  // namespace

TEST_F(LookupTables, MapLines) {
  Load(kDesertMap);
  auto map = MMap::MapFind("desert_map");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->id, "desert_map");
  EXPECT_EQ(map->background, "desert");
  EXPECT_TRUE(map->isScrolling);
  EXPECT_EQ(map->width, 3);
  EXPECT_EQ(map->height, 2);
  // The blanks around the value in the bucket line are gone.
  EXPECT_EQ(map->waaidTravel, "travel_desert");

  ASSERT_EQ(map->nodes.size(), 3u);
  const MMap::Node& saloon = map->nodes[0];
  EXPECT_EQ(saloon.id, "saloon");
  EXPECT_EQ(saloon.x, 120);
  EXPECT_EQ(saloon.y, 45);
  EXPECT_EQ(saloon.waaid, "aaa_saloon");
  EXPECT_EQ(saloon.icon, "icon_bar");
  EXPECT_EQ(saloon.text, "The Saloon");
  EXPECT_FALSE(saloon.region.has_value());
  EXPECT_FALSE(saloon.isMovable);
  // The camp line gives -1,-1 as its position, which marks the node as movable, and it ends after
  // the third value, so the icon stays unset.
  EXPECT_TRUE(map->nodes[1].isMovable);
  EXPECT_FALSE(map->nodes[1].icon.has_value());
  // A comma inside parentheses does not split; a first argument that is no integer gives 0.
  EXPECT_EQ(map->nodes[2].x, 0);
  EXPECT_EQ(map->nodes[2].y, 7);
  EXPECT_EQ(map->nodes[2].waaid, "aaa_well");

  ASSERT_EQ(map->obstacles.size(), 1u);
  // The two corners may come in either order: 50,80 and 10,20 are sorted per axis into x 10 to 50
  // and y 20 to 80.
  EXPECT_EQ(map->obstacles[0].xMin, 10);
  EXPECT_EQ(map->obstacles[0].xMax, 50);
  EXPECT_EQ(map->obstacles[0].yMin, 20);
  EXPECT_EQ(map->obstacles[0].yMax, 80);

  EXPECT_EQ(map->NodeIdFromWaaid("aaa_camp"), "camp");
  EXPECT_FALSE(map->NodeIdFromWaaid("aaa_nowhere").has_value());
  EXPECT_EQ(map->NodeForLocation("saloon").x, 120);
  // An unknown location yields a reference to the one shared Nil node, so callers can compare
  // addresses instead of testing for null.
  EXPECT_EQ(&map->NodeForLocation("nowhere"), &MMap::Node::Nil);
  EXPECT_TRUE(MMap::Node::Nil.id.empty());
}

TEST_F(LookupTables, BackgroundReplacements) {
  Load(kDesertMap);
  auto map = MMap::MapFind("desert_map");
  ASSERT_TRUE(map);
  // The argument counts from zero but the name counts from one, so 0 gives desert1. For desert3
  // the only replacement has condition 0, so the plain name stays.
  EXPECT_EQ(map->StrBackground(0), "desert1");
  EXPECT_EQ(map->StrBackground(1), "desert2_burnt");  // the true condition wins over the false one
  EXPECT_EQ(map->StrBackground(2), "desert3");
}

TEST_F(LookupTables, FixedMapsAndBadSizes) {
  // No size, a single size and a size that is not a number all fall back to a fixed map of 1 by 1,
  // while the background name is still taken.
  Load(R"("inn": ["background:inn"], "inn2": ["background:inn,2"], "bad": ["background:mesa,x,2"])");
  for (const char* id : {"inn", "inn2", "bad"}) {
    auto map = MMap::MapFind(id);
    ASSERT_TRUE(map) << id;
    EXPECT_FALSE(map->isScrolling) << id;
    EXPECT_EQ(map->width, 1) << id;
    EXPECT_EQ(map->height, 1) << id;
  }
  EXPECT_EQ(MMap::MapFind("bad")->background, "mesa");
  EXPECT_FALSE(MMap::MapFind("missing"));
}

TEST_F(LookupTables, MapsRebuildAfterReload) {
  Load(R"("m": ["background:inn"])");
  auto first = MMap::MapFind("m");
  EXPECT_EQ(MMap::MapFind("m"), first);  // cached
  Load(R"("m": ["background:saloon"])");
  auto second = MMap::MapFind("m");
  ASSERT_TRUE(second);
  // Both maps are alive here, so different addresses prove that a new one was built.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->background, "saloon");
  EXPECT_EQ(first->background, "inn");  // a map already handed out stays whole
}

TEST_F(LookupTables, RippleRings) {
  // A delay line starts a ring and the lines after it fill that ring: speed 300 goes to the first,
  // width 40 to the second. The last two lines set nothing.
  Load(R"("shot_ripple": ["delay:0", "speed:300", "delay:0.2", "width:40", "a:b:c", "colour:7"],
          "loud": [" Speed : 250", "lifetime:2.5"],
          "quiet": [])");
  auto ripple = MRipple::RippleFind("shot_ripple");
  ASSERT_TRUE(ripple);
  ASSERT_EQ(ripple->rings.size(), 2u);
  EXPECT_FLOAT_EQ(ripple->rings[0].delay, 0.0f);
  EXPECT_FLOAT_EQ(ripple->rings[0].speed, 300.0f);
  // No line sets this width, so 20 is the default, as are lifetime 1 and speed 100 below.
  EXPECT_FLOAT_EQ(ripple->rings[0].width, 20.0f);
  EXPECT_FLOAT_EQ(ripple->rings[0].lifetime, 1.0f);
  EXPECT_FLOAT_EQ(ripple->rings[1].delay, 0.2f);
  EXPECT_FLOAT_EQ(ripple->rings[1].speed, 100.0f);
  EXPECT_FLOAT_EQ(ripple->rings[1].width, 40.0f);

  auto loud = MRipple::RippleFind("loud");  // a setter before any delay makes a ring
  ASSERT_TRUE(loud);
  ASSERT_EQ(loud->rings.size(), 1u);
  // The key is matched without regard to blanks or case.
  EXPECT_FLOAT_EQ(loud->rings[0].speed, 250.0f);
  EXPECT_FLOAT_EQ(loud->rings[0].lifetime, 2.5f);

  auto quiet = MRipple::RippleFind("quiet");
  ASSERT_TRUE(quiet);
  // An empty bucket still gives a ripple, unlike a name that has no bucket.
  EXPECT_TRUE(quiet->rings.empty());
  EXPECT_FALSE(MRipple::RippleFind("missing"));
  EXPECT_EQ(MRipple::RippleFind("shot_ripple"), ripple);
}

TEST_F(LookupTables, StatusEffectRows) {
  // Five lines leave three rows, because the dusty line lacks its fourth field and the last line
  // reuses the first row.
  Load(R"("statuseffects": ["poisoned,fx_poison,icon_poison,0.5", "scared,fx_scared,icon_scared,x",
                            "dusty,fx_dusty,icon_dusty", " poisoned,a,b,1", "poisoned,fx_poison2,icon_poison2,0.25"])");
  std::vector<StatusEffectInfo> rows = StatusEffects::effects();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, "poisoned");
  EXPECT_EQ(rows[0].scriptName, "fx_poison2");  // a later line with the same id replaces the row
  EXPECT_FLOAT_EQ(rows[0].greylevel, 0.25f);
  EXPECT_EQ(rows[1].id, "scared");
  // A grey level that does not parse becomes 0 and the row is kept.
  EXPECT_FLOAT_EQ(rows[1].greylevel, 0.0f);
  EXPECT_EQ(rows[2].id, " poisoned");  // fields are not trimmed
  EXPECT_EQ(StatusEffects::GetInfo("dusty"), nullptr);
  ASSERT_NE(StatusEffects::GetInfo("scared"), nullptr);
  EXPECT_EQ(StatusEffects::GetInfo("scared")->spriteName, "icon_scared");

  // With a fourth field the same id is now found, so the rows were rebuilt.
  Load(R"("statuseffects": ["dusty,fx_dusty,icon_dusty,1"])");
  EXPECT_NE(StatusEffects::GetInfo("dusty"), nullptr);
}

TEST_F(LookupTables, NoStatusEffectBucket) {
  EXPECT_TRUE(StatusEffects::effects().empty());
  EXPECT_EQ(StatusEffects::GetInfo("poisoned"), nullptr);
}
