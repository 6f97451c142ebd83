// Content records: actors with the player fallback, areas and elements, emitters, projectiles.

#include <gtest/gtest.h>

#include "data/FakeScriptServices.h"
#include "data/records/MActor.h"
#include "data/records/MParticleSystem.h"
#include "data/player/MPlayer.h"
#include "data/records/MProjectile.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"

namespace {

class ContentRecordsTest : public ::testing::Test {
 protected:
  FakeScriptServices script;
  // Builds an emitter whose fields are all text, as the getters parse their numbers from strings.
  // A field left out of the list is truly absent, which is a different case from an empty one.
  static MParticleSystem Emitter(std::initializer_list<std::pair<std::string, std::string>> fields) {
    StringMap map;
    for (const auto& [k, v] : fields) map.Set(k, v);
    return MParticleSystem("p", std::move(map));
  }
};

}  // namespace

TEST_F(ContentRecordsTest, ActorDefaults) {
  ModelManager::Instance().Parse(R"({"actors": {"bandit": {"name": "Bandit", "hp": 5}}})", false);
  MActor* actor = ModelManager::GetActor("bandit");
  ASSERT_NE(actor, nullptr);
  // The record sets only a name and hp, so the values up to the previous target are defaults: 1
  // for the stats and action points, 0 for speed, and -1 for no target yet.
  EXPECT_EQ(actor->maxap(), 1);
  EXPECT_EQ(actor->muscle(), 1);
  EXPECT_EQ(actor->mysticality(), 1);
  EXPECT_EQ(actor->moxie(), 1);
  EXPECT_EQ(actor->speed(), 0);
  EXPECT_EQ(actor->GetPreviousTarget("shoot"), -1);
  EXPECT_FALSE(actor->isCorpse());
  EXPECT_EQ(actor->hp(), 5);
  // Writing 0 removes the key instead of storing it, and the next read gives 0 because nothing is
  // there. Area elements behave differently and keep their zeroes.
  actor->hp(0);
  EXPECT_FALSE(actor->HasKey("hp"));
  EXPECT_EQ(actor->hp(), 0);
  actor->SetPreviousTarget("shoot", 7);
  EXPECT_EQ(actor->GetPreviousTarget("shoot"), 7);
}

TEST_F(ContentRecordsTest, ActorInstancesAreDistinctClones) {
  ModelManager::Instance().Parse(R"({"actors": {"bandit": {"name": "Bandit"}}})", false);
  auto a = MActor::CreateInstance("bandit");
  auto b = MActor::CreateInstance("bandit");
  ASSERT_TRUE(a && b);
  // An instance id is the record's name, an underscore and a part that differs for each instance,
  // so two bandits can be told apart.
  EXPECT_TRUE(a->actorid()->starts_with("Bandit_"));
  EXPECT_NE(a->actorid(), b->actorid());
  EXPECT_FALSE(ModelManager::GetActor("bandit")->HasKey("actorid"));  // the stored record is untouched
  EXPECT_EQ(MActor::CreateInstance("nobody"), nullptr);
}

TEST_F(ContentRecordsTest, PlayerActorFallsBackToPlayerRecord) {
  MPlayer& player = MPlayer::instance();
  player.SetInt("hp", 12);
  player.SetInt("moxie", 4);
  player.SetString("favorite", "beans");
  player.SetInt("ap", 9);

  MActor actor("player", StringMap{});
  EXPECT_EQ(actor.hp(), 0);  // not the player's actor yet
  // The flag alone turns the fallback on. The same empty record that gave 0 for hp now reads 12
  // from the player.
  actor.isPlayer = true;
  EXPECT_EQ(actor.hp(), 12);
  EXPECT_EQ(actor.moxie(), 4);
  EXPECT_EQ(actor.GetStr("favorite"), "beans");
  EXPECT_TRUE(actor.HasKey("favorite"));
  actor.ap(3);
  EXPECT_EQ(actor.ap(), 3);  // the actor's own value hides the player's
  // The text parses to the value that integer reads use for "missing", so the actor's own entry
  // does not count and the player's 4 shows through.
  actor.SetString("moxie", "-2147483648");
  EXPECT_EQ(actor.moxie(), 4);  // the smallest integer counts as missing
  std::string rest;
  // A name without a dot resolves to the actor itself, even though the value of hp comes from the
  // player here.
  EXPECT_EQ(actor.ResolveSubData("hp", rest), &actor);
  EXPECT_EQ(rest, "hp");
  auto clone = actor.Clone();
  // A copy does not inherit the flag, so it stops reading the player's values.
  EXPECT_FALSE(clone->isPlayer);
}

TEST_F(ContentRecordsTest, AreaClonesAndColdStorage) {
  // The town is there for cloning. The other area holds sign elements with a false, an empty and a
  // true condition, plus one element whose id lacks the prefix.
  ModelManager::Instance().Parse(R"({"waas": {
    "town": {"name": "Town", "elements": {"door": {"x": 0}, "sign_a": {"condition": "0"}}},
    "aaa_coldstorage": {"elements": {
      "sign_off": {"condition": "0"}, "sign_empty": {"condition": ""}, "sign_on": {"condition": "1"}, "other": {}}}}})",
                                 false);
  MWaa* town = ModelManager::GetWaa("town");
  ASSERT_NE(town, nullptr);
  MWaa::MElement* door = town->ElementForId("door");
  ASSERT_NE(door, nullptr);
  // The JSON does not give the element this field; it is filled in from the id of the area that
  // holds it.
  EXPECT_EQ(door->waaid, "town");
  EXPECT_EQ(door->GetStr("x"), "0");
  door->SetInt("x", 0);
  EXPECT_TRUE(door->HasKey("x"));  // elements keep zeroes
  // Each Touch adds one to the version. The door ends at 2, while its copy in the cloned area
  // starts again from 0.
  door->Touch();
  door->Touch();
  auto clone = town->Clone();
  EXPECT_EQ(clone->elements.size(), 2u);
  EXPECT_EQ(clone->ElementForId("door")->version, 0);
  EXPECT_EQ(door->version, 2);
  // The clone owns its own elements, so a write to its door must leave the door of the stored town
  // at "0".
  clone->ElementForId("door")->SetString("x", "5");
  EXPECT_EQ(door->GetStr("x"), "0");
  EXPECT_EQ(town->ElementForId("nothing"), nullptr);

  // The search goes by id prefix and skips an element whose condition fails. The "0" rules out
  // sign_off, while an empty condition counts as met.
  EXPECT_EQ(MWaa::ElementFromColdStorage("sign_")->id, "sign_empty");
  script.evaluate = [](const std::string& text) { return text == "0" ? 1 : 0; };  // an evaluator that inverts
  // With the inverted evaluator "0" gives 1, so sign_off now qualifies. This shows that conditions
  // go through the script service on each call and that the earlier answer was not kept.
  EXPECT_EQ(MWaa::ElementFromColdStorage("sign_")->id, "sign_off");
  EXPECT_EQ(MWaa::ElementFromColdStorage("horse_"), nullptr);
  ModelManager::Instance().Clear();
  EXPECT_EQ(MWaa::ElementFromColdStorage("sign_"), nullptr);
}

TEST_F(ContentRecordsTest, EmitterPairsAndTriples) {
  using P = MParticleSystem::Pair;
  // A pair is accepted or refused as a whole. One number fills both places, spaces around numbers
  // are allowed, and three parts, a part that is not a number or an empty text give the full
  // default of 9 and 8.
  struct Case {
    const char* text;
    P expected;
  } pairs[] = {{"3", {3, 3}}, {"3,1", {3, 1}}, {"3,1,2", {9, 8}}, {"a,1", {9, 8}}, {"", {9, 8}}, {" 2 , 4 ", {2, 4}}};
  for (const auto& c : pairs) EXPECT_EQ(Emitter({{"spawnRate", c.text}}).GetVector2("spawnRate", 9, 8), c.expected) << c.text;
  EXPECT_EQ(Emitter({}).StartAngleRange(0, 360), (P{0, 360}));

  using T = MParticleSystem::Triple;
  // Triples are read place by place, unlike pairs. The unreadable "a" and "b" become 0, while the
  // third place is not given at all and keeps its default of 3.
  EXPECT_EQ(Emitter({{"spawnBoxMin", "a,b"}}).SpawnBoxMin(1, 2, 3), (T{0, 0, 3}));
  EXPECT_EQ(Emitter({{"spawnBoxMin", "5"}}).SpawnBoxMin(1, 2, 3), (T{5, 2, 3}));
  // An empty part between commas counts as given but unreadable, so it becomes 0 and not the
  // default 2.
  EXPECT_EQ(Emitter({{"spawnBoxMin", "5,,2"}}).SpawnBoxMin(1, 2, 3), (T{5, 0, 2}));
  EXPECT_EQ(Emitter({}).SpawnBoxMax(0.5f, 0.5f, 0), (T{0.5f, 0.5f, 0}));

  // Red and green come from the text and blue keeps its default of 0.3. The alpha field multiplies
  // the default alpha: 0.8 * 0.5 = 0.4.
  MParticleSystem::Color tint = Emitter({{"color", "1,0.5"}, {"alpha", "0.5"}}).Tint(0.1f, 0.2f, 0.3f, 0.8f);
  EXPECT_EQ(tint, (MParticleSystem::Color{1, 0.5f, 0.3f, 0.4f}));
  EXPECT_EQ(Emitter({{"color", "x"}}).Tint(1, 1, 1, 1), (MParticleSystem::Color{0, 1, 1, 1}));
  EXPECT_FLOAT_EQ(Emitter({}).alpha(), 1.0f);

  // The radius has its own rules, with -1 for a value that is not known. A bad second part spoils
  // only itself, a bad first part spoils both, a single number fills both, and a third part is
  // ignored.
  struct Radius {
    const char* text;
    P expected;
  } radii[] = {{"10,x", {10, -1}}, {"", {-1, -1}}, {"4", {4, 4}}, {"4,6,8", {4, 6}}, {"x,3", {-1, -1}}};
  for (const auto& c : radii) EXPECT_EQ(Emitter({{"spawnRadius", c.text}}).spawnRadius(), c.expected) << c.text;
  EXPECT_EQ(Emitter({}).spawnRadius(), (P{-1, -1}));
}

TEST_F(ContentRecordsTest, EmitterBurst) {
  // The text is a count and then an optional time. Only a count above 0 makes a burst, so "0,2" is
  // no burst although its time of 2 is still read. Unreadable parts become 0.
  struct Case {
    const char* text;
    bool isBurst;
    int count;
    float time;
  } cases[] = {{"20", true, 20, 0}, {"0,2", false, 0, 2}, {"x", false, 0, 0}, {"6,0.5", true, 6, 0.5f}, {"3,y", true, 3, 0}};
  for (const auto& c : cases) {
    MParticleSystem e = Emitter({{"burst", c.text}});
    EXPECT_EQ(e.isBurst(), c.isBurst) << c.text;
    EXPECT_EQ(e.burstCount(), c.count) << c.text;
    EXPECT_FLOAT_EQ(e.burstTime(), c.time) << c.text;
  }
  MParticleSystem none = Emitter({});
  EXPECT_FALSE(none.isBurst());
  none.SetString("burst", "4");  // a count of 0 is read again on the next use
  EXPECT_TRUE(none.isBurst());
  none.SetString("burst", "9");  // a read count is kept
  EXPECT_EQ(none.burstCount(), 4);
  // The word "True" does not switch the flag on, but "1" does.
  EXPECT_FALSE(Emitter({{"beam", "True"}}).isBeam());
  EXPECT_TRUE(Emitter({{"beam", "1"}}).isBeam());
}

TEST_F(ContentRecordsTest, ProjectileDefaults) {
  MProjectile bare("p", StringMap{});
  EXPECT_EQ(bare.speed(), 400);
  EXPECT_EQ(bare.arcHeight(), 0);
  EXPECT_EQ(bare.tumbleRate(), 0);
  EXPECT_EQ(bare.sprite(), std::nullopt);
  EXPECT_FLOAT_EQ(bare.alpha(), 1.0f);
  // An alpha that is not a number falls back to 1, the same as a missing one, whereas a readable
  // speed replaces the default of 400.
  MProjectile odd("p", StringMap{{"alpha", "abc"}, {"speed", "90"}, {"hitprefab", "boom"}});
  EXPECT_FLOAT_EQ(odd.alpha(), 1.0f);
  EXPECT_EQ(odd.speed(), 90);
  EXPECT_EQ(odd.hitPrefab(), "boom");
}
