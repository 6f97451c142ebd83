// The travel-map path finder: segment clipping, both path adjustments, the silhouette table,
// routes around rectangles (the demo map's among them), node keys and the iteration limit.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/records/MMap.h"
#include "engine/Log.h"
#include "world/paths/PathFindMap.h"

using engine::Vec2;
using engine::Vec3;
using Obstacle = PathFindMap::Obstacle;

namespace {

// Gives the path finder a list of rectangles and checks its answers, from clipping one segment up
// to whole routes. The fixture shares ownership of the list, so a test can change it after Set and
// search again. Log lines are captured, which lets a test demand silence or one exact message.
// TearDown restores the log sink and nothing else, so a test that depends on rectangles calls Set
// itself.
class PathFindMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds a pointer to this fixture, so the old sink must return in TearDown; a later
    // log line would otherwise write into a destroyed vector.
    previousSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  void TearDown() override {
    engine::Log::SetSink(previousSink);
  }
  void Set(std::vector<Obstacle> obs) {
    obstacles = std::make_shared<std::vector<Obstacle>>(std::move(obs));
    PathFindMap::SetObstacles(obstacles);
  }
  std::shared_ptr<std::vector<Obstacle>> obstacles;
  std::vector<std::string> log;
  engine::Log::Sink previousSink;
};

}  // namespace

TEST_F(PathFindMapTest, ClipSegmentFindsTheFirstRectangleEntered) {
  // The third rectangle repeats the second, so that a tie between equal entries can be tested.
  Set({{{40, 0}, {60, 100}}, {{20, 40}, {30, 60}}, {{20, 40}, {30, 60}}});
  struct Case {
    Vec2 a, b;
    bool hit;
    // The fraction of the way from a to b at which the segment enters: from x 0 to 100, a side at
    // 40 gives 0.4. From x 50 to 100 the same side lies behind the start, (40 - 50) / 50 = -0.2. A
    // miss gives 2 with index -1.
    float u;
    int iObs;
  } cases[] = {
      {{0, 80}, {100, 80}, true, 0.4f, 0},        // horizontal, enters the tall one at 40 %
      {{50, -50}, {50, 50}, true, 0.5f, 0},       // vertical
      {{0, 50}, {100, 50}, true, 0.2f, 1},        // the earliest entry wins; the tie goes to the first
      {{0, 0}, {100, 0}, false, 2, -1},           // along the bottom side
      {{40, -10}, {40, 120}, false, 2, -1},       // along the left side
      {{30, 10}, {50, -10}, false, 2, -1},        // touches a corner only
      {{30, -10}, {50, 10}, true, 0.5f, 0},       // through a corner into the interior
      {{50, 50}, {100, 50}, true, -0.2f, 0},      // starts inside: a negative entry
      {{10, 10}, {10, 10}, false, 2, -1},         // degenerate
      {{0, 80}, {39, 80}, false, 2, -1},          // stops short
  };
  PathFindMap& pfm = PathFindMap::instance();
  for (const Case& c : cases) {
    float u;
    int iObs;
    EXPECT_EQ(pfm.FTryClipSegment(c.a, c.b, u, iObs), c.hit) << c.a.x << "," << c.a.y;
    EXPECT_FLOAT_EQ(u, c.u) << c.a.x << "," << c.a.y;
    EXPECT_EQ(iObs, c.iObs) << c.a.x << "," << c.a.y;
    EXPECT_EQ(pfm.IobsTestLineSegment(c.a, c.b), c.iObs);
  }
  // The entry fraction is negative here, yet the clipped position is the start itself and not x
  // 40.
  EXPECT_EQ(pfm.PosClipSegment({50, 50}, {100, 50}), Vec2(50, 50));
}

TEST_F(PathFindMapTest, AdjustPathClipsAndReportsTheLengthCut) {
  Set({{{40, 0}, {60, 100}}});
  std::vector<Vec2> line{{0, 50}, {100, 50}};
  EXPECT_FLOAT_EQ(PathFindMap::GAdjustPath(line), 60);
  EXPECT_EQ(line, (std::vector<Vec2>{{0, 50}, {40, 50}}));
  std::vector<Vec2> one{{0, 50}};
  EXPECT_EQ(PathFindMap::GAdjustPath(one), 0);
  // Each later point clips from the adjusted one before it: from the side it leans into the box.
  std::vector<Vec2> bent{{0, 50}, {100, 50}, {100, 200}};
  // The second point is cut back to (40, 50). From there the leg to (100, 200) enters the box at
  // once, so its whole length, about 161.6, joins the 60 and the third point collapses onto the
  // second.
  EXPECT_FLOAT_EQ(PathFindMap::GAdjustPath(bent), 60 + (Vec2(100, 200) - Vec2(40, 50)).Length());
  EXPECT_EQ(bent[2], Vec2(40, 50));
  std::vector<Vec2> away{{0, 50}, {100, 50}, {0, 200}};
  // The leg from (40, 50) to (0, 200) leaves the box at once, so it adds nothing to the 60.
  EXPECT_FLOAT_EQ(PathFindMap::GAdjustPath(away), 60);
  EXPECT_EQ(away[2], Vec2(0, 200));

  // The three-component form keeps headings and drops points that make no progress.
  std::vector<Vec3> trail{{0, 50, 0.1f}, {20, 50, 0.2f}, {50, 50, 0.3f}, {70, 50, 0.4f}};
  // The third point moves from x 50 back to 40, losing 10. The fourth, tried from there to 70,
  // loses all 30 and is dropped.
  EXPECT_FLOAT_EQ(PathFindMap::GAdjustPath(trail), 10 + 30);
  EXPECT_EQ(trail, (std::vector<Vec3>{{0, 50, 0.1f}, {20, 50, 0.2f}, {40, 50, 0.3f}}));
  std::vector<Vec3> blockedAtStart{{40, 50, 0}, {50, 50, 0}, {60, 60, 0}};
  PathFindMap::GAdjustPath(blockedAtStart);
  // The start lies on the left side and both later points lead inward, so the start alone remains.
  EXPECT_EQ(blockedAtStart, (std::vector<Vec3>{{40, 50, 0}}));
}

TEST_F(PathFindMapTest, ClassifyPointGivesTheSilhouetteCorners) {
  // Corners count counter-clockwise from the lowest x and y. From an outside point, left and right
  // are the ends of the visible outline: (-1, -1) sees corner 3 on its left and 1 on its right. A
  // point inside takes the ends of its nearest side, so (5, 2) gives the bottom pair 0 and 1.
  const Obstacle o{{0, 0}, {10, 20}};
  struct Case {
    Vec2 p;
    int left, right;
  } cases[] = {
      {{-1, -1}, 3, 1}, {{0, 5}, 3, 0},   {{-1, 20}, 2, 0}, {{10, 0}, 0, 2}, {{11, 5}, 1, 2}, {{10, 21}, 1, 3},
      {{5, 0}, 0, 1},   {{5, 20}, 2, 3},  {{5, 2}, 0, 1},   {{5, 18}, 2, 3}, {{1, 10}, 3, 0}, {{9, 10}, 1, 2},
  };
  for (const Case& c : cases) {
    int l, r;
    o.ClassifyPoint(c.p, l, r);
    EXPECT_EQ(l, c.left) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r, c.right) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(o.Pos(0), Vec2(0, 0));
  EXPECT_EQ(o.Pos(1), Vec2(10, 0));
  EXPECT_EQ(o.Pos(2), Vec2(10, 20));
  EXPECT_EQ(o.Pos(3), Vec2(0, 20));
}

TEST_F(PathFindMapTest, RoutesAroundRectangles) {
  Set({});
  EXPECT_EQ(PathFindMap::AryposFindPath({0, 0}, {100, 30}), (std::vector<Vec2>{{0, 0}, {100, 30}}));
  Set({{{40, 20}, {60, 100}}});
  // The start is 30 above the bottom side and 50 below the top, so the lower way round is shorter.
  // Routes turn on the corners themselves, with no margin.
  EXPECT_EQ(PathFindMap::AryposFindPath({0, 50}, {100, 50}), (std::vector<Vec2>{{0, 50}, {40, 20}, {60, 20}, {100, 50}}));
  // Along a side is not blocked.
  EXPECT_EQ(PathFindMap::AryposFindPath({0, 20}, {100, 20}), (std::vector<Vec2>{{0, 20}, {100, 20}}));
  EXPECT_FALSE(PathFindMap::AryposFindPath({50, 50}, {100, 50})) << "start inside";
  EXPECT_FALSE(PathFindMap::AryposFindPath({0, 50}, {50, 50})) << "goal inside";
  // The caller's later changes to its list are seen.
  obstacles->clear();
  EXPECT_EQ(PathFindMap::AryposFindPath({0, 50}, {100, 50}), (std::vector<Vec2>{{0, 50}, {100, 50}}));
  // A start or goal inside a rectangle gives no route and no log line either.
  EXPECT_TRUE(log.empty());
}

TEST_F(PathFindMapTest, DistinctPointsAreDistinctNodes) {
  PathFindMap& pfm = PathFindMap::instance();
  (void)pfm.FindPath({0, 0}, {1, 1});
  // The points are picked to catch weak keys: (10000, 0) and (0, 1) are equal under x + 10000 * y,
  // and (0, 1) and (0.5, 0.5) under x + y.
  int a = pfm.InodeAdd({10000, 0}, -1, -1), b = pfm.InodeAdd({0, 1}, -1, -1), c = pfm.InodeAdd({0.5f, 0.5f}, -1, -1);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // Adding a known point returns its index and ignores the new arguments.
  EXPECT_EQ(pfm.InodeAdd({0, 1}, 2, 3), b);
  EXPECT_EQ(pfm.nodes()[static_cast<size_t>(b)].iObs, -1) << "the first node added stays";
}

TEST_F(PathFindMapTest, DemoMapRouteGoesAroundTheMesa) {
  MMap map("map_frontier", {"background:frontier,2,2", "cinder_flats:220,310,cinder_flats,icon_town,Cinder Flats,flats",
                            "bonebrush_canyon:760,540,bonebrush_canyon,icon_canyon,Bonebrush Canyon,canyon",
                            "obstacle:380,260,520,400", "obstacle:640,0,680,460"});
  const float h = 1024;
  // The map's y runs opposite to the finder's, so each y becomes h - y and the bounds swap: 260 to
  // 400 turns into 624 to 764.
  Set(PathFindMap::ObstaclesFromMap(map, h));
  ASSERT_EQ(obstacles->size(), 2u);
  EXPECT_EQ((*obstacles)[0].min, Vec2(380, h - 400));
  EXPECT_EQ((*obstacles)[0].max, Vec2(520, h - 260));
  Vec2 from(220, h - 310), to(760, h - 540);
  std::optional<std::vector<Vec2>> route = PathFindMap::AryposFindPath(from, to);
  ASSERT_TRUE(route);
  // The direct line is at y of about 646 when it reaches x 380, between 624 and 764, so the route
  // needs at least one turn.
  ASSERT_GT(route->size(), 2u);
  EXPECT_EQ(route->front(), from);
  EXPECT_EQ(route->back(), to);
  for (size_t i = 1; i < route->size(); ++i)
    EXPECT_EQ(PathFindMap::instance().IobsTestLineSegment((*route)[i - 1], (*route)[i]), -1) << i;
}

TEST_F(PathFindMapTest, RandomRoutesRunClearOfEveryRectangle) {
  // A fixed seed repeats the same 200 layouts on each run.
  std::mt19937 rng(115);
  int found = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Obstacle> obs;
    int n = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) {
      float x = static_cast<float>(rng() % 900), y = static_cast<float>(rng() % 900);
      obs.push_back({{x, y}, {x + 10 + static_cast<float>(rng() % 150), y + 10 + static_cast<float>(rng() % 150)}});
    }
    Set(obs);
    Vec2 a(static_cast<float>(rng() % 1000), static_cast<float>(rng() % 1000));
    Vec2 b(static_cast<float>(rng() % 1000), static_cast<float>(rng() % 1000));
    std::optional<std::vector<Vec2>> route = PathFindMap::AryposFindPath(a, b);
    // No route is a valid outcome, for example when an end falls inside a rectangle. The count
    // checked after the loop keeps the test from passing on skipped trials alone.
    if (!route) continue;
    ++found;
    EXPECT_EQ(route->front(), a);
    EXPECT_EQ(route->back(), b);
    for (size_t i = 1; i < route->size(); ++i)
      EXPECT_EQ(PathFindMap::instance().IobsTestLineSegment((*route)[i - 1], (*route)[i]), -1)
          << "trial " << trial << " leg " << i;
  }
  EXPECT_GT(found, 100);
}

TEST_F(PathFindMapTest, IterationLimitEndsTheSearchWithItsMessage) {
  // A goal inside one rectangle of a large field: every corner is tried before giving up.
  std::vector<Obstacle> field;
  // Squares of side 20 every 30 units leave lanes 10 wide. The goal (310, 310) is in the middle of
  // the square that starts at (300, 300), and the 1600 corners outnumber the 1000 iterations.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      float x = static_cast<float>(i) * 30, y = static_cast<float>(j) * 30;
      field.push_back({{x, y}, {x + 20, y + 20}});
    }
  Set(field);
  EXPECT_FALSE(PathFindMap::AryposFindPath({-10, -10}, {310, 310}));
  EXPECT_EQ(log, std::vector<std::string>{"PathFindMap iterated 1000 times without ending..."});
}
