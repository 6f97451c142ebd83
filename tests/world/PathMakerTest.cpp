// The travel-map trail: print timing on the Dialog clock times the horse speed, stop points and
// idleness, print sides and headings, wandering lines short, blocked and empty, the refusal of a
// zero scale, and the move sound's life.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/ClockState.h"
#include "app/sound/SoundPlayer.h"
#include "data/player/MPlayer.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Template.h"
#include "world/paths/PathComponents.h"
#include "world/paths/PathFindMap.h"
#include "world/paths/PathMaker.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Runs a trail through simulated frames and checks which prints it lays, where its traveller
// stands and when it falls idle. GoTo sets the start and PathTo the target, but the points are
// built in a following frame, so tests advance the clock before reading them. ContinuePath and
// CompletePath then move the stop point onward. The tested times are whole multiples of this step,
// so each print falls due on a known frame.
constexpr double kDt = 0.0625;  // exact in binary

class PathMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    previousSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      // Other levels are dropped, so that the test of exact error lines sees errors alone.
      if (level == engine::LogLevel::Error) log.emplace_back(text);
    });
    trail = engine::GameObject::Create("trail")->AddComponent<PathMaker>();
    // Scale multiplies the step length and the side offset, and no trail is built unless it is
    // above 0. At 1 the steps are 10 long.
    trail->scale = 1;
  }
  void TearDown() override {
    engine::Log::SetSink(previousSink);
    engine::Resets::RunAll();
  }
  // Rides from (0, 0) towards (100, 0): ten prints 10 apart, x = 0 … 90.
  void StartRide(float uStop) {
    trail->GoTo({0, 0});
    // The stop is a share of the prints: 0 holds the traveller at the start, 0.5 ends after five
    // of ten and 1 rides to the end. Without an arc the line is straight and its points can be
    // predicted.
    trail->PathTo({100, 0}, uStop, PathMaker::Arc::None);
  }
  void Seconds(double s) { driver.Run(static_cast<int>(std::lround(s / kDt)), kDt); }

  engine::FrameDriver driver;
  PathMaker* trail = nullptr;
  std::vector<std::string> log;
  engine::Log::Sink previousSink;
};

}  // namespace

TEST_F(PathMakerTest, PrintsAppearAtTheStepRateUpToTheStopPoint) {
  StartRide(0);
  // No frame has run since PathTo, so the time left is not known yet, and the trail already counts
  // as busy.
  EXPECT_EQ(trail->dTLeft(), PathMaker::FLT_BIG);
  EXPECT_FALSE(trail->isIdle());
  Seconds(1);
  ASSERT_EQ(trail->trailPoints().size(), 10u);
  EXPECT_EQ(trail->trailPoints()[0], Vec3(0, 0, 0));
  EXPECT_EQ(trail->trailPoints()[9].x, 90);
  EXPECT_TRUE(trail->prints().empty()) << "stop 0: the traveller stays";
  EXPECT_TRUE(trail->isIdle());
  EXPECT_EQ(trail->posCur(), Vec2(0, 0));

  trail->ContinuePath(0.5f);  // half of ten prints, 2.5 s at two prints a second
  // A print appears at the end of its half second: none after 0.4375 s, one at 0.5 s, two at 1 s
  // and five at 2.5 s. The last second adds none because the stop is reached.
  struct Step {
    double seconds;
    size_t prints;
  } steps[] = {{0.4375, 0}, {0.0625, 1}, {0.4375, 1}, {0.0625, 2}, {1.5, 5}, {1, 5}};
  for (const Step& s : steps) {
    Seconds(s.seconds);
    EXPECT_EQ(trail->prints().size(), s.prints) << trail->dTAccum();
  }
  EXPECT_TRUE(trail->isIdle());
  EXPECT_EQ(trail->dTLeft(), 0);
  // The traveller rests on the fifth print, at x 40, and not at the middle of the line.
  EXPECT_EQ(trail->posCur(), Vec2(40, 0));
}

TEST_F(PathMakerTest, HorseSpeedScalesTheTravelledTime) {
  MPlayer::instance().horseSpeed(2);
  StartRide(1);
  Seconds(0.25);
  EXPECT_EQ(trail->prints().size(), 1u);
  Seconds(0.25);
  EXPECT_EQ(trail->prints().size(), 2u);
  // Time left is counted in travelled time: ten prints need 5 s, and 0.5 s on the clock at speed 2
  // uses up 1.
  EXPECT_FLOAT_EQ(trail->dTLeft(), 5 - 1.0f);
  // The traveller between prints 1 and 2 at a quarter: x = 12.5.
  Seconds(0.0625);
  // This frame adds 0.0625 * 2 = 0.125 s, a quarter of the 0.5 s between prints.
  EXPECT_NEAR(trail->posCur().x, 12.5f, 1e-4);
}

TEST_F(PathMakerTest, PrintsAlternateSidesAndTurnAlongTheWay) {
  trail->sideOffset = 3;
  trail->scale = 2;  // steps 20 apart, offset 6
  StartRide(1);
  Seconds(3);
  ASSERT_EQ(trail->prints().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    engine::GameObject* print = trail->prints()[i].get();
    ASSERT_NE(print, nullptr);
    Vec3 p = print->transform().localPosition();
    EXPECT_NEAR(p.x, 20 * static_cast<float>(i), 1e-4) << i;
    EXPECT_FLOAT_EQ(p.y, i % 2 == 0 ? 6 : -6) << "even prints left, odd right: " << i;
    // The prints hang under the trail object, so the local positions read here are relative to it.
    EXPECT_EQ(&print->transform().parent()->gameObject(), &trail->gameObject());
    EXPECT_NEAR(print->transform().localScale().x, 2, 1e-6);
  }
  // A trail going up (+y) puts its even prints on the left, at smaller x.
  trail->Clear();
  trail->GoTo({0, 0});
  trail->PathTo({0, 100}, 1, PathMaker::Arc::None);
  Seconds(6);
  ASSERT_GE(trail->prints().size(), 2u);
  // The third component of a trail point is its heading in radians, 0 along +x.
  EXPECT_NEAR(trail->trailPoints()[0].z, std::numbers::pi_v<float> / 2, 1e-5);
  EXPECT_LT(trail->prints()[0]->transform().localPosition().x, 0);
  EXPECT_GT(trail->prints()[1]->transform().localPosition().x, 0);
}

TEST_F(PathMakerTest, PrintsAreCentredOnTheLine) {
  trail->stepSize = 30;
  StartRide(1);
  Seconds(0.0625);
  // The line holds three steps of 30 with 10 left over. Half of that goes before the first print,
  // which puts the four at 5, 35, 65 and 95.
  ASSERT_EQ(trail->trailPoints().size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(trail->trailPoints()[i].x, 5 + 30 * static_cast<float>(i), 1e-4);
}

TEST_F(PathMakerTest, WanderingLines) {
  // Too short to build: nothing, and the traveller stays.
  trail->GoTo({5, 5});
  trail->PathTo({5.2f, 5.1f}, 1, PathMaker::Arc::Out);
  Seconds(0.5);
  EXPECT_TRUE(trail->trailPoints().empty());
  EXPECT_EQ(trail->posCur(), Vec2(5, 5));
  EXPECT_TRUE(trail->isIdle());
  // Shorter than half a step: one print, at the end.
  trail->GoTo({0, 0});
  trail->PathTo({3, 0}, 1, PathMaker::Arc::Out);
  Seconds(1);
  ASSERT_EQ(trail->trailPoints().size(), 1u);
  EXPECT_EQ(trail->posCur(), Vec2(3, 0));

  // A bulging line blocked by a wall far short of its end goes on around the wall.
  auto wall = std::make_shared<std::vector<PathFindMap::Obstacle>>(
      std::vector<PathFindMap::Obstacle>{{{200, -100}, {210, 100}}});
  PathFindMap::SetObstacles(wall);
  trail->Clear();
  trail->GoTo({100, 0});
  trail->PathTo({300, 0}, 1, PathMaker::Arc::Out);
  Seconds(0.0625);
  const std::vector<Vec3>& pts = trail->trailPoints();
  // The wall stands 100 away, ten steps, so more than ten points show that the trail did not end
  // there.
  ASSERT_GT(pts.size(), 10u);
  EXPECT_NEAR(pts.back().x, 300, 10);
  // The comparisons are strict, so a point on the wall's outline is allowed.
  for (const Vec3& p : pts) EXPECT_FALSE(p.x > 200 && p.x < 210 && p.y > -100 && p.y < 100) << p.x << "," << p.y;
  // The target stays the one asked for, although the wall blocked the direct way.
  EXPECT_EQ(trail->posMax, Vec2(300, 0));
}

TEST_F(PathMakerTest, ZeroScaleRefusesToBuild) {
  struct Case {
    const char* what;
    bool ride;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"a ride at scale 0 is refused with one line", true, {"PathMaker: no trail is built while its scale is not above 0"}},
      {"with nothing to build there is nothing to refuse", false, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    // The trail of the first case stays in the scene during the second, whose empty log therefore
    // also shows that the refusal is not repeated later.
    trail = engine::GameObject::Create("trail")->AddComponent<PathMaker>();
    trail->scale = 0;
    if (c.ride) StartRide(1);
    // This is two frames, so a refusal logged in each frame would show up twice.
    Seconds(0.125);
    EXPECT_TRUE(trail->trailPoints().empty()) << c.what;
    EXPECT_TRUE(trail->isIdle()) << c.what;
    EXPECT_EQ(log, c.errors) << c.what;
  }
}

TEST_F(PathMakerTest, MoveSoundLoopsWhileTheTrailGrows) {
  trail->moveSound = "horse_trot";
  // The stop at 0.3 allows three of the ten prints, the last due at 1.5 s.
  StartRide(0.3f);
  Seconds(0.0625);
  EXPECT_TRUE(trail->fMoveSoundPlaying());
  Seconds(1.5);
  EXPECT_EQ(trail->prints().size(), 3u);
  EXPECT_FALSE(trail->fMoveSoundPlaying()) << "stopped at the stop point";
  // Moving the stop to the end makes the trail grow again, and the sound returns with the next
  // frame.
  trail->CompletePath();
  Seconds(0.0625);
  EXPECT_TRUE(trail->fMoveSoundPlaying());
}

TEST_F(PathMakerTest, NewPartKeepsTheRiddenPartAndTimeRunsOn) {
  StartRide(0.5f);
  Seconds(3);
  ASSERT_EQ(trail->prints().size(), 5u);
  float tRidden = trail->dTAccum();
  // The five points not yet ridden go at once, while the new part waits for the next frame.
  trail->PathTo({50, 100}, 1, PathMaker::Arc::None);
  EXPECT_EQ(trail->trailPoints().size(), 5u) << "cut at the stop point";
  Seconds(0.0625);
  EXPECT_GT(trail->trailPoints().size(), 5u);
  // The clock does not restart for the new part, so the five old prints stay and none is laid
  // twice.
  EXPECT_GE(trail->dTAccum(), tRidden);
  EXPECT_EQ(trail->prints().size(), 5u);
  Seconds(20);
  EXPECT_TRUE(trail->isIdle());
  EXPECT_EQ(trail->prints().size(), trail->trailPoints().size());
  // The turn takes the short way across pi: -6 plus a full turn is about 0.283, and half of it
  // added to 3 gives about 3.142. A plain average would give 0, the opposite heading.
  EXPECT_EQ(PathMaker::RadLerp(3, -3, 0.5f), 3 + (-6 + 2 * std::numbers::pi_v<float>) / 2);
}

TEST_F(PathMakerTest, TemplateSetsTheTrailFields) {
  // Registration comes first, because the template names its component by a type string.
  RegisterPathComponents();
  auto tmpl = engine::Template::Parse(
      R"({"name": "horse_1", "components": [{"type": "PathMaker", "sideOffset": 2.5, "stepSize": 12,
          "wanderPerStep": 0.05, "smoothIterations": 3, "stepRate": 4, "moveSound": "hoofbeats"}]})",
      "horse_1");
  ASSERT_TRUE(tmpl);
  engine::GameObject* go = engine::Instantiate(*tmpl);
  ASSERT_NE(go, nullptr);
  PathMaker* pm = go->GetComponent<PathMaker>();
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->sideOffset, 2.5f);
  EXPECT_EQ(pm->stepSize, 12);
  EXPECT_EQ(pm->wanderPerStep, 0.05f);
  EXPECT_EQ(pm->smoothIterations, 3);
  EXPECT_EQ(pm->stepRate, 4);
  EXPECT_EQ(pm->moveSound, "hoofbeats");
}

TEST_F(PathMakerTest, SmoothingAndHeadings) {
  trail->smoothIterations = 1;
  std::vector<Vec3> line{{0, 0, 7}, {5, 0, 7}, {30, 0, 7}, {40, 0, 7}};
  // Gaps are taken between the old positions: 5 to 30 is 25, which exceeds the step of 10 by 15,
  // so the third point moves back by 7.5. The last gap is exactly 10 and its point stays.
  trail->SmoothPath(line);
  // The second point ends one step from the first; later ones lose half their excess.
  EXPECT_EQ(line, (std::vector<Vec3>{{0, 0, 7}, {10, 0, 7}, {22.5f, 0, 7}, {40, 0, 7}}));
  std::vector<Vec3> two{{0, 0, 0}, {3, 0, 0}};
  // With two points both are ends and stay put, even though their gap of 3 is below a step.
  trail->SmoothPath(two);
  EXPECT_EQ(two, (std::vector<Vec3>{{0, 0, 0}, {3, 0, 0}}));

  const float pi = std::numbers::pi_v<float>;
  std::vector<Vec3> corner{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}};
  // The bent line is 40 long and is resampled every 10, so the fourth point lies halfway up the
  // second leg.
  trail->PlaceHoofPoints(corner);
  ASSERT_EQ(corner.size(), 4u);
  EXPECT_EQ(corner[3], Vec3(20, 10, pi / 2));
  EXPECT_FLOAT_EQ(corner[0].z, 0);
  EXPECT_FLOAT_EQ(corner[1].z, 0);
  EXPECT_FLOAT_EQ(corner[2].z, pi / 4) << "between the heading before and its own";
}
