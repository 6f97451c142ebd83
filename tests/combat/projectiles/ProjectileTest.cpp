// Projectiles on the World clock: the flight time and the arc's peak, spin, the add-ons a record
// describes (which keys are read, their offsets, a broken offset), a beam that holds the
// landing, onLand raised once, the object kept until its effects have died down, and a paused
// world that freezes the flight.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/ClockState.h"
#include "combat/projectiles/Projectile.h"
#include "data/log/MLog.h"
#include "data/records/MParticleSystem.h"
#include "data/records/MProjectile.h"
#include "data/store/ModelManager.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "render/GameRenderServices.h"

namespace {

using Clock = ClockState::Clock;
using engine::Vec3;
// One step is 1/64 s, so 64 steps make exactly one second and a flight time converts straight into
// a count of steps: 800 units at 400 per second are 2 s, or 128 steps.
constexpr double DT = 0.015625;  // exact in binary: clock times add up without rounding

StringMap Map(std::initializer_list<std::pair<std::string, std::string>> fields) {
  StringMap map;
  for (const auto& [k, v] : fields) map.Set(k, v);
  return map;
}

class ProjectileTest : public ::testing::Test {
 protected:
  // The scene, the time and the random seed start the same for each test, so a run can be
  // repeated. The clocks are created before the first step, and that one step has already passed
  // when a test body begins.
  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::Time::Reset();
    engine::Random::InitState(7);
    ClockState::instance();
    Step();
  }
  // Pauses are pushed and popped, so the loop pops until none is left; otherwise a test that ended
  // while paused would freeze the next one. The scene is emptied before the model manager lets go
  // of the records that the projectiles were created from.
  void TearDown() override {
    while (ClockState::IsPaused(Clock::World)) ClockState::PopPause(Clock::World);
    engine::SceneGraph::Reset();
    ModelManager::ResetInstance();
  }
  void Step(double dt = DT) { driver.Step(dt); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // The store owns the record and the caller only borrows the pointer, which must not be used
  // after TearDown resets the store.
  MProjectile* Record(const std::string& id, std::initializer_list<std::pair<std::string, std::string>> fields) {
    auto& slot = ModelManager::Instance().projectiles.Set(id, std::make_unique<MProjectile>(id, Map(fields)));
    return slot.get();
  }
  // The id is what the first part of a flyemitter or hitemitter value names, so an emitter has to
  // be registered before a projectile that uses it is fired.
  void Emitter(const std::string& id, std::initializer_list<std::pair<std::string, std::string>> fields) {
    ModelManager::Instance().particles.Set(id, std::make_unique<MParticleSystem>(id, Map(fields)));
  }
  // A projectile of the record fired along x, counting its landings.
  Projectile* Fire(MProjectile* record, float distance) {
    Projectile* p = Projectile::Create(record, "");
    // The reference reads null once the object is destroyed. Tests ask it whether the projectile
    // is gone, because the plain pointer p dangles from then on.
    ref.reset(&p->gameObject());
    // Subscribed before the shot so that no landing can be missed. The counter belongs to the
    // fixture and is not reset here, so a test that fires several times and checks landings has to
    // clear it itself.
    p->onLand.Subscribe([this] { ++landings; });
    p->Fire(Vec3{0, 0, 0}, Vec3{distance, 0, 0});
    return p;
  }

  GameRenderServices render;
  // Declared after the service it points to, so it is destroyed first and the slot never refers to
  // a dead object.
  engine::ServiceScope<RenderServices> renderScope{&render};
  engine::FrameDriver driver;
  engine::Ref<engine::GameObject> ref;
  int landings = 0;
};

TEST_F(ProjectileTest, FliesForDistanceOverSpeedAlongAnArcThatPeaksAtItsMiddle) {
  // The peak is archeight * distance / 256 and the steps are distance / speed * 64. For the short
  // throw that gives 64 * 200 / 256 = 50 units and 200 / 400 = 0.5 s, or 32 steps.
  struct Case {
    const char* what;
    const char* archeight;
    float distance;
    int stepsToLand;  // of 1/64 s
    float peak;       // above the line at the middle
  } cases[] = {
      {"speed 400 over 800 units: 2 s, 64 per 256 units: 200 high", "64", 800, 128, 200},
      {"no arc: a straight line", "0", 800, 128, 0},
      {"a short throw", "64", 200, 32, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    landings = 0;
    Projectile* p = Fire(Record("rock", {{"speed", "400"}, {"archeight", c.archeight}}), c.distance);
    EXPECT_EQ(p->state(), Projectile::State::Fired);
    EXPECT_FLOAT_EQ(p->dYArc(), c.peak);
    // Start and target both lie at y = 0, so the height read here is the arc alone.
    Steps(c.stepsToLand / 2);
    EXPECT_NEAR(p->transform().position().x, c.distance / 2, 1e-3);
    EXPECT_NEAR(p->transform().position().y, c.peak, 1e-3) << "the peak at the middle of the flight";
    // Now 3/4 of the flight has passed. With the peak scaled to 1 the parabola is 4t(1 - t), and 4
    // * 0.75 * 0.25 = 0.75.
    Steps(c.stepsToLand / 4);
    EXPECT_NEAR(p->transform().position().y, c.peak * 0.75f, 1e-3) << "a parabola: 3/4 of the peak at a quarter from the end";
    // For 128 steps this makes 64 + 32 + 31 = 127, so the single step that follows is the one that
    // must land. Checking both sides pins the landing to one frame.
    Steps(c.stepsToLand / 4 - 1);
    EXPECT_EQ(landings, 0) << "one step before the flight time";
    Step();
    EXPECT_EQ(landings, 1) << "lands when the flight time has passed";
    EXPECT_NEAR(p->transform().position().x, c.distance, 1e-3);
    Steps(4);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(ref.get(), nullptr) << "nothing rides along: it goes soon after landing";
  }
}

TEST_F(ProjectileTest, RecordValuesAndTheirDefaults) {
  Projectile* p = Projectile::Create(Record("plain", {{"speed", "fast"}, {"alpha", "half"}}), "");
  EXPECT_FLOAT_EQ(p->speed, 400) << "an unreadable speed is the default";
  EXPECT_FLOAT_EQ(p->arcHeight, 0);
  EXPECT_TRUE(p->stopAtTarget);
  EXPECT_EQ(p->tumbleTransform.get(), &p->transform());
  EXPECT_FLOAT_EQ(p->tumbleRate, 0);
  EXPECT_FLOAT_EQ(p->GetComponent<engine::SpriteRenderer>()->color.a, 1) << "an unreadable alpha is 1";
  // A null record gives no projectile, even when a name is passed along with it.
  EXPECT_EQ(Projectile::Create(nullptr, "bullet"), nullptr);
  // Created by name alone, without a record, the projectile keeps the defaults of the class. They
  // differ from those of a record that lacks the keys: tumbleRate is 1 instead of 0 and
  // stopAtTarget is false instead of true.
  Projectile* bare = Projectile::Create("bare");
  EXPECT_FLOAT_EQ(bare->tumbleRate, 1);
  EXPECT_FLOAT_EQ(bare->hitPrefabOffset, 5);
  EXPECT_FALSE(bare->stopAtTarget);
}

TEST_F(ProjectileTest, ASpeedOfNothingLandsInTheFirstFrame) {
  Projectile* p = Projectile::Create("still");
  ref.reset(&p->gameObject());
  // The position is taken inside the event because the object is already destroyed when Step
  // returns, and p may not be read after that.
  float landedAtX = 0;
  p->onLand.Subscribe([this, p, &landedAtX] {
    ++landings;
    landedAtX = p->transform().position().x;
  });
  p->Fire(Vec3{0, 0, 0}, Vec3{300, 10, 0});
  Step();
  EXPECT_EQ(landings, 1);
  EXPECT_EQ(landedAtX, 300);
  EXPECT_EQ(ref.get(), nullptr) << "with nothing riding along it is gone by the frame's end";
}

TEST_F(ProjectileTest, TumbleSpinsByTheRecordsDegreesPerSecond) {
  struct Case {
    const char* tumble;
    float zAfterOneSecond;
  } cases[] = {{"90", 90}, {"0", 0}, {"-45", -45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tumble);
    // 1000 units at 100 per second take 10 s, so the projectile is still in flight after the one
    // second that is measured.
    Projectile* p = Fire(Record("stick", {{"speed", "100"}, {"tumble", c.tumble}}), 1000);
    Steps(64);
    float z = p->transform().localEulerAngles().z;
    // Angles may be reported from 0 to 360, where a turn of -45 reads as 315; this brings it back
    // to -45.
    if (z > 180) z -= 360;
    EXPECT_NEAR(z, c.zAfterOneSecond, 0.05);
    // About 9 s of flight are left, so the projectile is removed by hand, and the step lets that
    // take effect before the next case fires its own.
    engine::Destroy(&p->gameObject());
    Step();
  }
}

TEST_F(ProjectileTest, AddOnsAreReadFromTheKeysUpToTenWithTheirOffsets) {
  Emitter("puff", {{"spriteNames", "dust_1"}, {"burst", "3"}, {"lifetime", "0.25"}});
  // Cleared so that the count at the end sees only the lines this test causes.
  MLog::Instance().Clear();
  Projectile* p = Projectile::Create(Record("loaded", {{"flyemitter", "puff,10"},
                                                       {"flyemitter3", "puff,1,2,3"},
                                                       {"flyemitter10", "puff"},
                                                       {"flyemitter11", "puff,7"},
                                                       {"hitemitter", "puff, 4 ,,-2"},
                                                       {"hitemitter2", "puff,1.5,x"}}),
                                     "");
  // The list is in the expected order: fly add-ons first, then hit add-ons, each by rising key
  // number.
  struct Want {
    Projectile::Addon addon;
    Vec3 offset;
  } want[] = {
      {Projectile::Addon::Fly, {10, 0, 5}},  // a missing z is the hit offset
      {Projectile::Addon::Fly, {1, 2, 3}},
      {Projectile::Addon::Fly, {0, 0, 5}},   // "flyemitter11" is not read
      {Projectile::Addon::Hit, {4, 0, -2}},  // blanks around a number, an empty part
      {Projectile::Addon::Hit, {0, 0, 5}},   // parts that are not whole numbers read as 0
  };
  const auto& descs = p->addonDescs();
  // A fatal check, because the loop indexes want by the size of descs.
  ASSERT_EQ(descs.size(), std::size(want));
  for (size_t i = 0; i < descs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(descs[i].addon, want[i].addon);
    EXPECT_EQ(descs[i].strEmitter, "puff");
    EXPECT_FLOAT_EQ(descs[i].offset.x, want[i].offset.x);
    EXPECT_FLOAT_EQ(descs[i].offset.y, want[i].offset.y);
    EXPECT_FLOAT_EQ(descs[i].offset.z, want[i].offset.z);
  }
  // Both errors come from "puff,1.5,x", one for 1.5 and one for x. The empty part in "puff, 4
  // ,,-2" reads as 0 without an error.
  int dataErrors = 0;
  for (const std::string& line : MLog::Instance().logLines)
    if (line.find("DATA") != std::string::npos && line.find("loaded") != std::string::npos) ++dataErrors;
  EXPECT_EQ(dataErrors, 2) << "one data error per broken offset part";
}

TEST_F(ProjectileTest, FlyAddOnsRideAlongAndHitAddOnsWaitForTheLanding) {
  Emitter("sparks", {{"spriteNames", "dust_1"}, {"spawnRate", "20,20"}, {"lifetime", "0.1"}});
  Emitter("blast", {{"spriteNames", "dust_1"}, {"burst", "5"}, {"lifetime", "0.5"}});
  Projectile* p = Fire(Record("lit", {{"speed", "400"}, {"flyemitter", "sparks,0,8"}, {"hitemitter", "blast"},
                                      {"hitemitter1", "nowhere"}}),
                       400);
  // 400 units at 400 per second land after 64 steps; the two runs of 32 steps below look at the
  // middle of the flight and at the landing.
  ASSERT_EQ(p->addonRecords().size(), 1u) << "the fly add-on exists from the moment of firing";
  engine::GameObject* fly = p->addonRecords()[0]->gobj.get();
  ASSERT_NE(fly, nullptr);
  Steps(32);
  // A record's emitter is placed at its offset, and the tumble step puts it at the offset again
  // from there: twice the offset from the unrotated projectile.
  EXPECT_NEAR(fly->transform().position().y - p->transform().position().y, 16, 1e-3);
  EXPECT_NEAR(fly->transform().position().x, p->transform().position().x, 1e-3);
  Steps(32);
  ASSERT_EQ(landings, 1);
  ASSERT_EQ(p->addonRecords().size(), 2u) << "the hit add-on; an emitter without a record makes none";
  engine::GameObject* hit = p->addonRecords()[1]->gobj.get();
  ASSERT_NE(hit, nullptr);
  EXPECT_NEAR(hit->transform().position().x, 400, 1e-3);
  EXPECT_NEAR(hit->transform().position().z, -5, 1e-3) << "towards the camera by the hit offset";
  EXPECT_FALSE(p->GetComponent<engine::SpriteRenderer>()->enabled()) << "its own picture hides at the landing";
  // The blast lives 0.5 s. After 16 steps, 0.25 s, it must still hold the object; after 40 more,
  // 0.875 s in all, it must have let go.
  Steps(16);
  EXPECT_NE(ref.get(), nullptr) << "the blast still shows";
  Steps(40);
  EXPECT_EQ(ref.get(), nullptr) << "gone once every effect has ended";
  EXPECT_EQ(landings, 1);
}

TEST_F(ProjectileTest, ABeamHoldsTheLandingUntilItsFrontReachesTheTarget) {
  Emitter("slow_beam", {{"beam", "1"}, {"spriteNames", "dust_1"}, {"spacing", "20"}, {"speed", "200"},
                        {"duration", "0.1"}, {"lifetime", "0.05"}, {"unspawnOnUntrigger", "1"}});
  Projectile* p = Fire(Record("shot", {{"speed", "4000"}, {"flyemitter", "slow_beam"}}), 400);
  // The flight takes 400 / 4000 = 0.1 s, under 7 steps. After 16 steps, 0.25 s, the beam's front
  // has covered only about 50 of the 400 units.
  Steps(16);
  EXPECT_EQ(p->state(), Projectile::State::Fired) << "its flight is over, the beam's front is not there yet";
  EXPECT_EQ(landings, 0);
  EXPECT_NEAR(p->transform().position().x, 400, 1e-3) << "it waits at the target";
  // The front needs 400 / 200 = 2 s, or 128 steps, and 16 + 120 = 136 have now run.
  Steps(120);
  EXPECT_EQ(landings, 1) << "the front travels 400 units at 200 per second";
  Steps(120);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(landings, 1);
}

TEST_F(ProjectileTest, APausedWorldFreezesTheFlight) {
  Projectile* p = Fire(Record("rock", {{"speed", "400"}, {"archeight", "64"}}), 800);
  Steps(32);
  const Vec3 before = p->transform().position();
  ClockState::PushPause(Clock::World);
  Steps(64);
  EXPECT_EQ(p->transform().position().x, before.x);
  EXPECT_EQ(p->transform().position().y, before.y);
  EXPECT_EQ(landings, 0);
  ClockState::PopPause(Clock::World);
  // The flight is 128 steps long: 32 before the pause and 96 after it. The 64 paused steps must
  // not count, or the position checks above would already have failed.
  Steps(96);
  EXPECT_EQ(landings, 1) << "the rest of the flight after the pause";
}

}  // namespace
