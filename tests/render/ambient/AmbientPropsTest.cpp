// The ambient props of outdoor areas on their own: the clouds' band, drift, wrap and shots; the
// seeded clutter and its footprints; the tumbleweed's bounces, shot and spawner; rows of stuff
// with the spacing carried between rows; and the capped shot marks.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/assets/SpriteLoader.h"
#include "combat/CombatComponents.h"
#include "combat/GameCombatServices.h"
#include "combat/shooting/Shootable.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/RenderReflect.h"
#include "render/RenderComponents.h"
#include "render/ambient/CloudSystem.h"
#include "render/ambient/ClutterSystem.h"
#include "render/ambient/ShotMarks.h"
#include "render/ambient/StuffSpawner.h"
#include "render/ambient/Tumbleweed.h"
#include "render/particles/SpriteParticle.h"
#include "world/DepthSortingComponents.h"
#include "world/SelfDepthSorter.h"
#include "world/areas/GameWaaServices.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// One frame of the tests. Frame counts are read against it: 30 frames are 0.5 s and 60 frames are
// 1 s of game time.
constexpr double kTick = 1.0 / 60.0;

// An opaque white sprite that measures w by h world units, so Box(8, 4) is 8 wide and 4 high.
// Tests that compare positions or sizes with the sprite rely on this one-to-one scale.
std::shared_ptr<engine::Sprite> Box(int w, int h, Vec2 pivot = {0.5f, 0.5f}) {
  auto tex = engine::Texture::FromPixels(w, h, std::vector<engine::Pixel>(static_cast<size_t>(w * h), {255, 255, 255, 255}), "box");
  return engine::Sprite::Create(tex, {0, 0, static_cast<float>(w), static_cast<float>(h)}, pivot, 1.0f,
                                engine::SpriteMeshType::FullRect);
}

// The check is EXPECT and not ASSERT because a fatal assertion can't be used in a function that
// returns a value. After bad JSON the test therefore goes on with a null template, and this
// failure comes first in the output.
engine::TemplateHandle TemplateOf(const char* json, const char* name) {
  engine::TemplateHandle tmpl = engine::Template::Parse(json, name);
  EXPECT_NE(tmpl, nullptr) << name;
  return tmpl;
}

// A random source that hands out the given values in turn, then 0.5.
struct Draws {
  std::deque<double> values;
  // The source keeps a pointer to this object, so the object must outlive the last draw. A test
  // that holds it as a local has to install another source before it goes out of scope.
  void Install() {
    engine::Random::SetSource([this] {
      if (values.empty()) return 0.5;
      double v = values.front();
      values.pop_front();
      return v;
    });
  }
};

// Runs ambient components in a scene of their own, with the game's combat and area services in
// place but no area loaded. Scene, clocks, random source and log sink are shared by the whole
// process, so SetUp brings them to a known state and TearDown undoes what would reach the next
// test.
class AmbientProps : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::Time::Reset();
    Shootable::ResetStatics();
    SelfDepthSorter::ResetStatics();
    ClockState::instance();
    // Both calls are needed: the qualified one registers the engine's component types, the other
    // the game's. The JSON templates below name components by type, such as SpriteRenderer or
    // SpriteParticle, and need those types to be known before they are used.
    engine::RegisterRenderComponents();
    RegisterRenderComponents();
    RegisterCombatComponents();
    RegisterDepthSortingComponents();
    // A constant source makes the draws repeatable. Tests that need a certain outcome install
    // their own source later, which replaces this one.
    engine::Random::SetSource([] { return 0.5; });
    // Messages of every level are kept, since the level argument is ignored. The sink captures the
    // fixture, so TearDown must put the previous one back before the fixture is destroyed.
    previousSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view t) { log.emplace_back(t); });
  }
  void TearDown() override {
    // Put back before the scene goes, so that messages written while objects are destroyed no
    // longer land in this fixture's list.
    engine::Log::SetSink(previousSink);
    engine::Random::SetSource({});
    engine::SceneGraph::Reset();
    Shootable::ResetStatics();
    SelfDepthSorter::ResetStatics();
  }
  void Frames(int n) { driver.Run(n, kTick); }
  // World time, which stands still while the World clock is paused. A loop that waits on it alone
  // would then never end.
  double Now() const { return ClockState::T(ClockState::Clock::World); }
  bool Logged(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Members are destroyed in reverse order. Each service is declared before the scope that points
  // to it, so the scope ends while its service still exists; keep that order when adding another
  // one.
  engine::FrameDriver driver;
  GameCombatServices combat;
  engine::ServiceScope<CombatServices> combatScope{&combat};
  // Depth sorters and element tests answer as the real area does (here without an area).
  GameWaaServices area;
  engine::ServiceScope<WaaServices> areaScope{&area};
  std::vector<std::string> log;
  engine::Log::Sink previousSink;
};

// --- Clouds -------------------------------------------------------------------------------------

CloudSystem& Clouds(std::vector<std::shared_ptr<engine::Sprite>> small = {},
                    std::vector<std::shared_ptr<engine::Sprite>> large = {}) {
  // The scene owns the component, so the returned reference holds until its object is destroyed.
  // The object is active at once, but the tests can still change its settings, because the clouds
  // are made by their call to Init.
  auto* clouds = GameObject::Create("clouds")->AddComponent<CloudSystem>();
  clouds->spritesSmall = std::move(small);
  clouds->spritesLarge = std::move(large);
  return *clouds;
}

// The count is the band's width times the clouds per 1024 units: 3072 x 5 / 1024 = 15, spaced
// 204.8 apart. The first sits half a space in, at -1024 + 102.4 = -921.6, and the last at 2048 -
// 102.4 = 1945.6. A band of 100 works out at 0.49 clouds, which is raised to one at 50.
TEST_F(AmbientProps, TheBandGetsEvenlySpacedCloudsAndAtLeastOne) {
  struct Case {
    float xMin, xMax;
    int perWidth;
    size_t count;
    float first, last;
  };
  // An area of width 1 gives the band [-1024, 2048]; a band narrower than 1024 / count gets one
  // cloud in its middle.
  for (Case c : {Case{-1024, 2048, 5, 15, -921.6f, 1945.6f}, Case{0, 100, 5, 1, 50, 50}, Case{0, 1024, 1, 1, 512, 512}}) {
    SCOPED_TRACE(c.xMax);
    CloudSystem& clouds = Clouds({Box(4, 2)});
    clouds.cloudCountPer1024 = c.perWidth;
    clouds.Init(c.xMin, c.xMax);
    ASSERT_EQ(clouds.clouds().size(), c.count);
    EXPECT_NEAR(clouds.clouds().front().gobj->transform().position().x, c.first, 1e-3);
    EXPECT_NEAR(clouds.clouds().back().gobj->transform().position().x, c.last, 1e-3);
    EXPECT_EQ(clouds.xRange, Vec2(c.xMin, c.xMax));
    clouds.Init(c.xMin, c.xMax);
    // The list is new as soon as Init returns, but destroyed objects can stay among the children
    // until a frame has run. The child count below is right only after this step.
    Frames(1);
    EXPECT_EQ(clouds.clouds().size(), c.count) << "Init starts from no clouds";
    EXPECT_EQ(clouds.transform().childCount(), static_cast<int>(c.count)) << "the old clouds are gone";
    engine::Destroy(clouds.gameObject());
    Frames(1);
  }
}

TEST_F(AmbientProps, CloudsDriftRightOnTheWorldClockAndComeBackFromTheLeft) {
  CloudSystem& clouds = Clouds({Box(4, 2)}, {Box(8, 4)});
  // Equal ends fix the speed whatever is drawn: 60 units a second is one unit a frame, so the
  // frame counts below are also distances.
  clouds.speedRange = {60, 60};
  clouds.Init(0, 100);  // one cloud at 50
  const Vec3 start = clouds.clouds()[0].gobj->transform().position();
  Frames(30);
  EXPECT_NEAR(clouds.clouds()[0].gobj->transform().position().x, 50 + 30, 1e-2) << "60 units a second";

  ClockState::PushPause(ClockState::Clock::World);
  Frames(30);
  EXPECT_NEAR(clouds.clouds()[0].gobj->transform().position().x, 80, 1e-2) << "a paused world holds the clouds";
  ClockState::PopPause(ClockState::Clock::World);

  // The cloud goes from 80 to 101 and is put at exactly 0. The overshoot of 1 is dropped, not
  // carried over to the left end, while height and depth stay as they were.
  Frames(21);  // past 100
  const Vec3 p = clouds.clouds()[0].gobj->transform().position();
  EXPECT_FLOAT_EQ(p.x, 0) << "back at the band's left end";
  EXPECT_FLOAT_EQ(p.y, start.y);
  EXPECT_FLOAT_EQ(p.z, start.z);
}

TEST_F(AmbientProps, AShotCloudBurstsTwoSecondsAfterTheFirstShotAndComesBackWithANewSprite) {
  auto small = Box(4, 2), large = Box(8, 4);
  CloudSystem& clouds = Clouds({small}, {large});
  clouds.shootableClouds = true;
  clouds.bigCloudParticles = TemplateOf(R"({"name": "puff", "components": [{"type": "SpriteParticle",
      "triggerOnSpawn": false}]})", "puff");
  engine::Random::SetSource([] { return 0.75; });  // the big sprite, and everything mid-range
  clouds.Init(0, 1000);
  ASSERT_EQ(clouds.clouds().size(), 4u);
  // A reference into the system's own list, so the checks below see the cloud's current state.
  // Another call to Init here would replace the clouds under it.
  const CloudSystem::Cloud& cloud = clouds.clouds()[1];
  ASSERT_FALSE(cloud.isSmall);
  auto* shape = cloud.gobj->GetComponent<Shootable>();
  ASSERT_NE(shape, nullptr) << "shootable clouds get a hit shape";

  const double tShot = Now();
  // The event is raised directly, without a weapon or a hit test, so only the cloud's answer to a
  // shot is tested.
  shape->onShoot.Invoke(cloud.gobj->transform().position());
  Frames(60);
  shape->onShoot.Invoke(cloud.gobj->transform().position());  // a second shot does not postpone it
  EXPECT_NEAR(cloud.tProcessShot, tShot + 2, 1e-6);
  clouds.OnShootCloud(99);  // outside the list: nothing
  clouds.OnShootCloud(-1);

  // Changed before the burst and not after it, because the cloud draws its next sprite in the step
  // in which it bursts.
  engine::Random::SetSource([] { return 0.1; });  // the next sprite is the small one
  const int puffsBefore = clouds.transform().childCount();
  // The small tolerance absorbs the rounding from adding up many frames. Without it the loop could
  // run one frame too many, and the cloud would already have drifted away from 0.
  while (Now() < tShot + 2 - 1e-9) {
    EXPECT_NE(cloud.gobj->transform().position().x, 0) << "not yet burst at " << Now() - tShot;
    Frames(1);
  }
  EXPECT_FLOAT_EQ(cloud.gobj->transform().position().x, 0) << "burst and reset to the left in the same step";
  // Clearing the time is what lets a later shot count again. While a time is set, further shots
  // leave it alone, as the shot after one second showed.
  EXPECT_EQ(cloud.tProcessShot, CloudSystem::NO_SHOT);
  EXPECT_TRUE(cloud.isSmall);
  EXPECT_EQ(cloud.sprend->sprite, small);
  EXPECT_EQ(clouds.transform().childCount(), puffsBefore + 1) << "a big cloud puffs";
  // New children go to the end of the list, so the last one is the puff that the burst has just
  // made.
  auto* puff = clouds.transform().children().back()->gameObject().GetComponent<SpriteParticle>();
  ASSERT_NE(puff, nullptr);
  // The size is that of the big sprite the cloud had when it was shot, 8 by 4, although it already
  // shows the small one of 4 by 2. The puff must therefore be set up before the sprite is
  // exchanged.
  EXPECT_EQ(puff->spawnBoxMax, Vec3(8, 4, 0)) << "the puff fills the cloud sprite's size";

  shape->onShoot.Invoke(cloud.gobj->transform().position());
  EXPECT_NEAR(cloud.tProcessShot, Now() + 2, 1e-6) << "a shot after the burst schedules a new one";
}

TEST_F(AmbientProps, CloudsWithoutSpritesHaveShapesNothingCanHit) {
  CloudSystem& clouds = Clouds();
  clouds.shootableClouds = true;
  clouds.Init(0, 500);
  // Without this check the loop would pass on an empty list and prove nothing. Empty sprite lists
  // still give clouds, each with a null sprite, and Spr answers null instead of reading outside
  // its list.
  ASSERT_FALSE(clouds.clouds().empty());
  for (const auto& cloud : clouds.clouds()) {
    EXPECT_EQ(cloud.sprend->sprite, nullptr);
    EXPECT_EQ(clouds.Spr(0), nullptr);
  }
  Frames(5);  // and they still drift without trouble
}

// --- Clutter ------------------------------------------------------------------------------------

struct Piece {
  // Name and position are copies, so a layout can still be compared after its pieces have been
  // destroyed.
  std::string name;
  Vec3 pos;
};

// Pieces marked for destruction are left out because they stay among the children until a frame
// has run. That lets a test call Repopulate and read the new layout straight away, without the old
// pieces mixed in.
std::vector<Piece> Layout(const ClutterSystem& clutter) {
  std::vector<Piece> out;
  for (engine::Transform* child : clutter.transform().children())
    if (!child->gameObject().isMarkedForDestroy()) out.push_back({child->gameObject().name(), child->position()});
  return out;
}

// Clutter and tumbleweeds read their sprites from the demo's packs.
class WithPacks : public AmbientProps {
 protected:
  void SetUp() override {
    AmbientProps::SetUp();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
    // packs that did not open.
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
  }
  void TearDown() override {
    // The scene goes first, while the sprites its objects use are still loaded. Then the loader is
    // reset, and the packs it reads from are closed last.
    AmbientProps::TearDown();
    SpriteLoader::Reset();
    FixturePacks::Close();
  }
};

class Clutter : public WithPacks {
 protected:
  // The component scatters its pieces when it starts, which is in the first frame step. Settings
  // made here, or by the test before that step, therefore take effect.
  ClutterSystem& Make(int32_t count, uint32_t seed, bool colliders, std::vector<std::string> names = {"rock_1", "grass_tuft"}) {
    auto* clutter = GameObject::Create("clutter_system")->AddComponent<ClutterSystem>();
    clutter->spriteNames = std::move(names);
    clutter->count = count;
    clutter->seed = seed;
    clutter->hasColliders = colliders;
    return *clutter;
  }
  // Each piece's footprint on the ground, as placement measured it.
  struct Rect {
    float x0, z0, x1, z1;
  };
  // A piece stands half its width to the left of its placement point, so that half is added back.
  // A sprite 10 wide placed at x = 100 stands at 95; its footprint runs from 100 to 110 and is 1
  // deep, or from 100 to 111 and 16 deep with colliders.
  static std::vector<Rect> Footprints(const ClutterSystem& clutter, bool colliders) {
    std::vector<Rect> out;
    for (engine::Transform* child : clutter.transform().children()) {
      auto* rend = child->gameObject().GetComponent<engine::SpriteRenderer>();
      const float w = rend->sprite->size().x;
      const float x = child->position().x + w / 2;  // the placement point
      const float z = child->position().z;
      out.push_back({x, z, x + (colliders ? w + 1 : w), z + (colliders ? 16.0f : 1.0f)});
    }
    return out;
  }
};

TEST_F(Clutter, TheSameSeedGivesTheSameLayoutEveryTime) {
  ClutterSystem& clutter = Make(12, 1881, false);
  Frames(1);  // it scatters when it starts
  const std::vector<Piece> first = Layout(clutter);
  ASSERT_EQ(first.size(), 12u) << "an empty ground has room for every piece";
  // The layout of this seed on the no-area band [0, 1024) x [0, 384): the same on every run and
  // machine, since the seeded generator is integer arithmetic.
  const std::vector<Piece> expected = {{"clutter_0", {754, -5, 368}}, {"clutter_1", {125, -5, 136}}, {"clutter_2", {112, -5, 16}}};
  // Three pieces are pinned by value; the others are covered by the comparison with the second
  // scatter below.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(first[i].name, expected[i].name);
    EXPECT_EQ(first[i].pos, expected[i].pos) << expected[i].name;
  }
  for (const Piece& p : first) {
    EXPECT_EQ(p.pos.y, -5.0f) << p.name;
    EXPECT_GE(p.pos.z, 0) << p.name;
    EXPECT_LT(p.pos.z, 384) << p.name;
  }
  // Repopulate has to start the generator from the seed again. If it went on from where the first
  // scatter stopped, the twelve pieces would land elsewhere.
  clutter.Repopulate();
  const std::vector<Piece> again = Layout(clutter);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].name, first[i].name);
    EXPECT_EQ(again[i].pos, first[i].pos) << first[i].name;
  }
  ClutterSystem& other = Make(12, 1882, false);
  Frames(1);
  EXPECT_NE(Layout(other)[0].pos, first[0].pos) << "another seed, another layout";
}

TEST_F(Clutter, FootprintsNeverOverlapAndCollidersBlockOnTheirLayer) {
  for (bool colliders : {false, true}) {
    SCOPED_TRACE(colliders);
    ClutterSystem& clutter = Make(400, 7, colliders);
    Frames(1);
    const std::vector<Rect> rects = Footprints(clutter, colliders);
    // Makes sure there are enough pairs for the overlap check to mean something.
    EXPECT_GT(rects.size(), 20u);
    if (colliders) {
      EXPECT_LT(rects.size(), 400u) << "a crowded band skips pieces after three tries";
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const Rect& a = rects[i];
        const Rect& b = rects[j];
        // Two rectangles overlap when they do so on both axes. The comparisons are strict, so
        // footprints that merely touch pass: one ending at x = 17 and one beginning at 17 are not
        // an overlap.
        EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1) << i << " and " << j;
      }
    for (engine::Transform* child : clutter.transform().children()) {
      auto* box = child->gameObject().GetComponent<engine::BoxCollider>();
      EXPECT_EQ(box != nullptr, colliders);
      if (!box) continue;
      EXPECT_EQ(child->gameObject().layer(), engine::Layers::NameToLayer("colliders"));
      // The box has the same width and depth as the footprint that Footprints works out, so
      // keeping footprints apart also keeps the colliders apart.
      const float w = child->gameObject().GetComponent<engine::SpriteRenderer>()->sprite->size().x;
      EXPECT_FLOAT_EQ(box->size.x, w + 1);
      EXPECT_FLOAT_EQ(box->size.z, 16);
    }
    engine::Destroy(clutter.gameObject());
    Frames(1);
  }
}

// A negative count becomes 0 and a huge one MAX_COUNT, both with a message, while a plain 0 is
// valid and silent. The number placed is an upper limit, since a crowded band can hold fewer
// pieces than were asked for.
TEST_F(Clutter, BadCountsAreClampedAndMissingSpritesPlaceNothing) {
  struct Case {
    int32_t count;
    size_t maxPlaced;
    bool logged;
  };
  for (Case c : {Case{-5, 0, true}, Case{0, 0, false}, Case{2000000000, ClutterSystem::MAX_COUNT, true}}) {
    SCOPED_TRACE(c.count);
    // The list collects over the whole test, so a message from the previous case would otherwise
    // count for this one.
    log.clear();
    ClutterSystem& clutter = Make(c.count, 3, false);
    Frames(1);
    EXPECT_LE(Layout(clutter).size(), c.maxPlaced);
    EXPECT_EQ(Logged("Clutter count"), c.logged);
    engine::Destroy(clutter.gameObject());
    Frames(1);
  }
  ClutterSystem& none = Make(10, 3, false, {"no_such_sprite"});
  Frames(1);
  EXPECT_TRUE(Layout(none).empty());
}

// --- Tumbleweeds ----------------------------------------------------------------------------------

class Tumbleweeds : public WithPacks {
 protected:
  // The object is created inactive, so the test can finish the settings before the component
  // starts. Nothing moves until the test calls SetActive(true).
  Tumbleweed& Weed(Vec3 pos, float radius = 10) {
    GameObject* go = GameObject::Create("tumbleweed", nullptr, false);
    go->transform().SetPosition(pos);
    auto* weed = go->AddComponent<Tumbleweed>();
    weed->radius = radius;
    return *weed;
  }
};

TEST_F(Tumbleweeds, ABounceReachesItsHeightAndTheRestOfTheStepRises) {
  Tumbleweed& weed = Weed({0, 0, 50});
  weed.bounceHeight = {20, 40};
  weed.xSpeedRange = {100, 100};
  weed.xRange = {0, 100000};
  // u = 0.5, then the start height's draw.
  Draws draws{{0.5, 0.5}};
  draws.Install();
  weed.gameObject().SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(weed.groundY(), 10) << "the ground line is raised by the radius";
  // Speed 100 over radius 10 is 10 radians a second, about 573 degrees, and negative because it
  // rolls to the right. One frame of angular drag has already been taken off by the time the test
  // looks.
  EXPECT_FLOAT_EQ(weed.spin(), 100 * -57.29578f / 10 * (1 - static_cast<float>(kTick) * weed.angularDrag))
      << "rolling without sliding, clockwise";

  // Fall to the ground; the bounce's draw is the largest (20), so it rises to 20 + 20 x 0.5 = 30.
  engine::Random::SetSource([] { return 0.99999999; });
  float peak = 0;
  bool bounced = false, sawRiseAfterTouch = false;
  for (int i = 0; i < 240; ++i) {
    const float yBefore = weed.transform().position().y;
    const float vyBefore = weed.velocity().y;
    Frames(1);
    const float y = weed.transform().position().y;
    // The first upward velocity marks the frame of the bounce, because until then the weed only
    // falls.
    if (!bounced && weed.velocity().y > 0) {
      bounced = true;
      // The launch speed for height h is the square root of 2 x gravity x h: with 98 and 30 that
      // is about 76.7. One frame of gravity would change it by 98 / 60 = 1.6, far more than the
      // tolerance, so this is the launch speed itself.
      EXPECT_NEAR(weed.velocity().y, std::sqrt(2 * 98 * 30.0f), 0.01f) << "launch speed for a 30-unit bounce";
      // The step that touched the ground ends above it: the rest of the step was spent rising.
      sawRiseAfterTouch = y > weed.groundY() && yBefore + vyBefore * kTick < weed.groundY() + 1;
    }
    // Measured from the bounce on, so that the height from which the weed first fell doesn't
    // count. The tolerance below allows for a peak that lies between two frames.
    if (bounced) peak = std::max(peak, y - weed.groundY());
    EXPECT_GE(y, weed.groundY() - 1e-3f) << "never below the ground line";
  }
  ASSERT_TRUE(bounced);
  EXPECT_TRUE(sawRiseAfterTouch);
  EXPECT_NEAR(peak, 30, 0.6f) << "the bounce height";
}

TEST_F(Tumbleweeds, AFlatStepAtTheGroundLineDoesNotDivideByZero) {
  // Radius 0 is the divisor of the rolling speed. Without gravity and bounce height the vertical
  // speed stays 0 as well, so the weed slides along the ground line: 10 units a second for 10
  // frames is 1.67 units.
  Tumbleweed& weed = Weed({0, 0, 0}, 0);
  weed.gravity = 0;
  weed.bounceHeight = {0, 0};
  weed.xSpeedRange = {10, 10};
  weed.gameObject().SetActive(true);
  Frames(10);
  const Vec3 p = weed.transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << "," << p.y;
  EXPECT_TRUE(std::isfinite(weed.spin()));
  EXPECT_NEAR(p.x, 10 * 10 * kTick, 1e-3);
}

TEST_F(Tumbleweeds, AShotStopsItAndTheSpawnerSendsTheNextOneLater) {
  auto weedTemplate = TemplateOf(R"({"name": "weed", "components": [
      {"type": "Tumbleweed", "radius": 12, "xSpeedRange": [50, 50], "removeOnShoot": "picture", "particleDuration": 0.2},
      {"type": "SpriteParticle", "triggerOnSpawn": false, "lifetimeRange": [1, 1], "spawnRateRange": [50, 50],
       "spriteNames": ["dust_1"], "fadeInTime": 0, "fadeOutTime": 0}],
    "children": [{"name": "picture", "components": [{"type": "Shootable",
      "points": [[-12, -12], [12, -12], [12, 12], [-12, 12]]}]}]})", "weed");
  // Inactive until all settings are made, since the spawner starts to count its time once it runs.
  GameObject* go = GameObject::Create("spawner", nullptr, false);
  go->transform().SetPosition({0, 0, 100});
  auto* spawner = go->AddComponent<TumbleweedSpawner>();
  // With one weed allowed at a time, the next start depends on the removal of the one before,
  // which is what the second half of the test measures.
  spawner->frequency = 3;
  spawner->maxAtOneTime = 1;
  spawner->useFixedXRange = true;
  spawner->fixedXRange = {0, 400};
  spawner->weedPrefab = weedTemplate;
  go->SetActive(true);
  Frames(1);
  const double t0 = Now();
  while (spawner->weeds().empty() && Now() < t0 + 4) Frames(1);
  ASSERT_EQ(spawner->weeds().size(), 1u);
  EXPECT_NEAR(Now() - t0, 3, 0.05) << "the first one frequency seconds after the start";
  Tumbleweed* weed = spawner->weeds()[0].get();
  EXPECT_EQ(weed->xRange, Vec2(0, 400));
  Frames(30);
  EXPECT_GT(weed->transform().position().x, 0);

  // The pointer stays null when the first child has no Shootable, and the assertion below then
  // stops the test before it is used.
  GameObject* picture = weed->transform().children()[0]->gameObject().GetComponent<Shootable>() ? &weed->transform().children()[0]->gameObject() : nullptr;
  ASSERT_NE(picture, nullptr);
  picture->GetComponent<Shootable>()->onShoot.Invoke(picture->transform().position());
  EXPECT_TRUE(weed->isStopped());
  EXPECT_FALSE(picture->activeSelf()) << "its removeOnShoot part is hidden";
  EXPECT_FALSE(weed->isDone()) << "its particles are still flying";
  const float xShot = weed->transform().position().x;
  Frames(10);
  EXPECT_FLOAT_EQ(weed->transform().position().x, xShot) << "a stopped tumbleweed stays";

  // Removed once its particles are gone (0.2 s of emission, one-second particles)...
  const double tShot = Now() - 10 * kTick;
  while (!spawner->weeds().empty() && spawner->weeds()[0].get() == weed && Now() < tShot + 3) Frames(1);
  const double tRemoved = Now();
  EXPECT_NEAR(tRemoved - tShot, 1.2, 0.1);
  // ...and the next one comes frequency seconds after the removal, not after the last start.
  while (spawner->weeds().empty() && Now() < tRemoved + 5) Frames(1);
  // The weed ran for 0.5 s and was removed 1.2 s after the shot. Had the time counted from its
  // start, the next one would come after 3 - 1.7 = 1.3 s, well outside the tolerance.
  EXPECT_NEAR(Now() - tRemoved, 3, 0.05);
}

TEST_F(Tumbleweeds, AShotTumbleweedWhoseParticlesCannotShowIsDoneWhenTheirTimeEnds) {
  Tumbleweed& weed = Weed({0, 0, 0});
  weed.particleDuration = 0.2f;
  weed.gameObject().AddComponent<SpriteParticle>()->triggerOnSpawn = false;  // no sprites
  weed.gameObject().SetActive(true);
  Frames(1);
  weed.OnShoot({});
  // Six frames are 0.1 s, half of the particle time. The ten after them bring it to 0.27 s, past
  // the 0.2 s, and with no particle in flight nothing more is waited for.
  Frames(6);
  EXPECT_FALSE(weed.isDone());
  Frames(10);
  EXPECT_TRUE(weed.isDone()) << "not kept running for ever";
}

// The object starts active and has no weedPrefab, so the spawner itself must have switched it off.
TEST_F(Tumbleweeds, ASpawnerWithoutATemplateSwitchesItselfOff) {
  GameObject* go = GameObject::Create("spawner");
  go->AddComponent<TumbleweedSpawner>();
  Frames(2);
  EXPECT_FALSE(go->activeSelf());
}

// --- Rows of stuff ---------------------------------------------------------------------------------

TEST_F(AmbientProps, RowsCarryTheirSpacingIntoTheNextRowAndTurnItemsAlongTheCurve) {
  // Templates are found through the game's loader; a template of its own stands in here.
  auto post = TemplateOf(R"({"name": "post"})", "post");
  // Any other name gives null, so an item can come only from the path listed in the spawner's
  // stuff.
  engine::Template::SetLoader([post](std::string_view name) { return name == "prefabs/post" ? post : nullptr; });
  GameObject* root = GameObject::Create("stuff", nullptr, false);
  auto* spawner = root->AddComponent<StuffSpawner>();
  spawner->stuff = {"prefabs/post"};
  spawner->distanceStep = {40, 40};
  // The rows hang under the inactive root, so their points can be set after the component is added
  // and before anything is placed.
  auto row = [&](const char* name, Vec3 a, Vec3 b, Vec3 c) {
    auto* r = GameObject::Create(name, &root->transform())->AddComponent<RowOfStuff>();
    r->pos0 = a;
    r->pos1 = b;
    r->pos2 = c;
    return r;
  };
  RowOfStuff* first = row("row_1", {0, 0, 0}, {50, 0, 0}, {100, 0, 0});
  row("flat", {7, 7, 7}, {7, 7, 7}, {7, 7, 7});  // length 0: nothing, and no trouble
  RowOfStuff* second = row("row_2", {0, 0, 200}, {0, 25, 200}, {0, 50, 200});
  EXPECT_FLOAT_EQ(first->length(), 100);
  // The points coincide, so there is no direction to normalise. The tangent is a zero vector and
  // not a division by zero.
  EXPECT_EQ(root->transform().children()[1]->gameObject().GetComponent<RowOfStuff>()->TangentFromU(0.5f), Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(second->length(), 50);
  root->SetActive(true);
  Frames(1);

  std::vector<Vec3> placed;
  std::vector<float> angles;
  // Placed items become children of the spawner's object beside the rows, so they are picked out
  // by name. They come in the order of placement, which the comparison by index relies on.
  for (engine::Transform* child : root->transform().children())
    if (child->gameObject().name() == "post") {
      placed.push_back(child->position());
      angles.push_back(child->localEulerAngles().z);
    }
  // The step is 40 and the first item lands at 20, the next at 60. The one after would be at 100,
  // the very end of the first row, so it goes over as distance 0. The flat row passes that on
  // unchanged, and the second row, 50 long, gets items at 0 and 40.
  const std::vector<Vec3> expected = {{20, 0, 0}, {60, 0, 0}, {0, 0, 200}, {0, 40, 200}};
  ASSERT_EQ(placed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(placed[i].x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(placed[i].y, expected[i].y, 1e-3) << i;
    EXPECT_NEAR(placed[i].z, expected[i].z, 1e-3) << i;
  }
  EXPECT_NEAR(angles[0], 0, 1e-3) << "along +x";
  EXPECT_NEAR(angles[2], 90, 1e-3) << "the second row climbs";
  // The fixture's TearDown does not touch the template loader, so the test clears it itself.
  engine::Template::SetLoader(nullptr);
}

TEST_F(AmbientProps, APointOnTheCurveAndItsTangentAtTheEnd) {
  auto* row = GameObject::Create("row")->AddComponent<RowOfStuff>();
  row->pos0 = {0, 0, 0};
  row->pos1 = {100, 100, 0};
  row->pos2 = {200, 0, 0};
  row->transform().SetPosition({10, 0, 0});
  // The middle point pulls the curve without lying on it: at u = 0.5 the weights are 1/4, 1/2 and
  // 1/4, so x = 50 + 50 = 100 and y = 50, half the height of pos1.
  EXPECT_EQ(row->PosLocalFromU(0.5f), Vec3(100, 50, 0));
  EXPECT_EQ(row->PosLocalFromU(2), Vec3(200, 0, 0)) << "u is clamped";
  // PosLocalFromU leaves the object's own position out, and PosFromU adds it, here 10 along x.
  EXPECT_EQ(row->PosFromU(0), Vec3(10, 0, 0));
  // At the end the tangent is measured backwards, from u - 0.01 to u.
  const Vec3 t = row->TangentFromU(1);
  EXPECT_GT(t.x, 0);
  EXPECT_LT(t.y, 0);
  EXPECT_NEAR(t.Length(), 1, 1e-5);
}

// --- Shot marks --------------------------------------------------------------------------------------

TEST_F(AmbientProps, ShotMarksAreCappedOldestFirstAndLaterMarksDrawAbove) {
  auto mark = TemplateOf(R"({"name": "mark", "components": [{"type": "SpriteRenderer"}, {"type": "SelfDepthSorter"}]})", "mark");
  struct Case {
    int32_t maxDecals;
    size_t kept;
  };
  // Four shots are fired in both cases. A limit of 3 drops the first mark; a limit of 0 still
  // keeps one, since the newest mark is never the one removed.
  for (Case c : {Case{3, 3}, Case{0, 1}}) {
    SCOPED_TRACE(c.maxDecals);
    GameObject* wall = GameObject::Create("wall", nullptr, false);
    GameObject* shape = GameObject::Create("shape", &wall->transform());
    shape->AddComponent<Shootable>();
    auto* reference = GameObject::Create("picture", &wall->transform())->AddComponent<engine::SpriteRenderer>();
    auto* decals = wall->AddComponent<ShotDecals>();
    decals->decalPrefab = mark;
    decals->maxDecals = c.maxDecals;
    decals->renderOrderOffset = 1;
    decals->referenceRenderer = reference;
    wall->SetActive(true);
    std::vector<GameObject*> made;
    for (int i = 0; i < 4; ++i) {
      shape->GetComponent<Shootable>()->onShoot.Invoke({static_cast<float>(i * 10), 20, 0});
      // Later shots remove the oldest marks, so early entries here can point to objects that are
      // gone. The test compares the last entry and never reads through the others.
      made.push_back(decals->decals().back());
      Frames(1);
    }
    const std::vector<GameObject*> kept = decals->decals();
    ASSERT_EQ(kept.size(), c.kept);
    EXPECT_EQ(kept.back(), made.back()) << "the latest mark always stays";
    EXPECT_FLOAT_EQ(kept.back()->transform().position().x, 30) << "at the hit point";
    for (size_t i = 0; i < kept.size(); ++i) {
      auto* sds = kept[i]->GetComponent<SelfDepthSorter>();
      EXPECT_EQ(sds->parent.get(), reference);
      // The numbers follow the place in the list, not the count of shots: after the first of four
      // marks is dropped, the other three have 1, 2 and 3. They are numbered again on removal, so
      // the offsets don't grow with the shots.
      EXPECT_EQ(sds->orderOffset, static_cast<int>(i) + 1) << "oldest lowest";
    }
    engine::Destroy(*wall);
    Frames(1);
  }
}

TEST_F(AmbientProps, GroundDustAppearsWhereTheShapeIsShot) {
  auto dust = TemplateOf(R"({"name": "dust"})", "dust");
  GameObject* rock = GameObject::Create("rock", nullptr, false);
  GameObject* shape = GameObject::Create("shape", &rock->transform());
  shape->AddComponent<Shootable>();
  rock->AddComponent<GroundDust>()->dustPrefab = dust;
  rock->SetActive(true);
  Frames(1);
  shape->GetComponent<Shootable>()->onShoot.Invoke({12, 3, 40});
  // The shape and the new dust. The dust is there as soon as the event returns, with no frame in
  // between, and stands at the hit point in world coordinates.
  ASSERT_EQ(rock->transform().childCount(), 2);
  EXPECT_EQ(rock->transform().children()[1]->position(), Vec3(12, 3, 40));
}

}  // namespace
