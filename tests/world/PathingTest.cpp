// The area path finder: the short and straight cases, the route around one box, refused and
// enclosed goals with the iteration limit, snapping onto the walkable mesh, and random boxes
// checked against a plain visibility graph searched with Dijkstra.

#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <string>

#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "data/constants/WorldConstants.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "world/paths/PathMesh.h"
#include "world/paths/PathQueries.h"
#include "world/paths/Pathing.h"

using engine::Vec2;
using engine::Vec3;
using Box = PathQueries::Box;

namespace {

// Corners on the ground plane become centre and half-size form, so x0 <= x1 and z0 <= z1 must hold
// or the extents turn negative. Height is fixed at y 0 to 10, which puts every box in the way of
// the rays cast at height 1. ColliderBox(100, 90, 110, 130) gives centre (105, 5, 110) and extents
// (5, 5, 20).
Box ColliderBox(float x0, float z0, float x1, float z1) {
  return {{(x0 + x1) / 2, 5, (z0 + z1) / 2}, {(x1 - x0) / 2, 5, (z1 - z0) / 2}};
}

class PathingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only a pointer to the fixture's own member is handed over, so TearDown has to set it back to
    // null before the fixture is destroyed.
    PathQueries::Set(&queries);
    queries.areaEdges = Vec2(0, 1024);
    // The sink captures this and appends to log; TearDown puts the earlier sink back so that no
    // later message reaches a destroyed fixture.
    previousSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  void TearDown() override {
    engine::Log::SetSink(previousSink);
    PathQueries::Set(nullptr);
    engine::Resets::RunAll();
  }
  PathQueriesBoxes queries;
  std::vector<std::string> log;
  engine::Log::Sink previousSink;
};

// Casts one ray at height 1 from a towards b, whatever height the points carry. A leg of zero
// length counts as clear, and testing that first also keeps d / len from dividing by zero.
bool FLegClear(PathQueriesBoxes& q, Vec3 a, Vec3 b) {
  Vec3 d = b - a;
  float len = d.Length();
  Box hit;
  return len <= 0 || !q.FRaycast({a.x, 1, a.z}, d / len, len, hit);
}

// The shortest route over start, goal and every box's standoff corners, with the path finder's
// own notion of a clear leg; none when the goal cannot be reached.
std::optional<float> ReferenceLength(PathQueriesBoxes& q, Vec2 start, Vec2 goal, float standoff) {
  // Start is index 0 and goal is index 1; the distances below rely on that order.
  std::vector<Vec2> pts{start, goal};
  for (const Box& b : q.boxes) {
    float x0 = b.center.x - b.extents.x - standoff, x1 = b.center.x + b.extents.x + standoff;
    float z0 = b.center.z - b.extents.z - standoff, z1 = b.center.z + b.extents.z + standoff;
    // In a Vec2 the y member holds world z. Corners outside depth 0 to 384 or width 0 to 1024 are
    // dropped, the width being the areaEdges set by the fixture.
    for (Vec2 c : {Vec2(x0, z0), Vec2(x1, z0), Vec2(x1, z1), Vec2(x0, z1)})
      if (c.y >= 0 && c.y <= 384 && c.x >= 0 && c.x <= 1024) pts.push_back(c);
  }
  // 1e30 stands for "not reached yet", both when a node is picked and when the result is read.
  std::vector<float> dist(pts.size(), 1e30f);
  std::vector<bool> done(pts.size(), false);
  dist[0] = 0;
  for (size_t round = 0; round < pts.size(); ++round) {
    // An index equal to pts.size() means no node has been picked; the scan then settles on the
    // unfinished node with the smallest distance.
    size_t u = pts.size();
    for (size_t i = 0; i < pts.size(); ++i)
      if (!done[i] && (u == pts.size() || dist[i] < dist[u])) u = i;
    // When even the nearest remaining node is unreached, no later round can reach anything, so the
    // search ends early.
    if (u == pts.size() || dist[u] >= 1e30f) break;
    done[u] = true;
    for (size_t v = 0; v < pts.size(); ++v) {
      if (done[v]) continue;
      float w = (pts[v] - pts[u]).Length();
      // The length comparison comes first, so a ray is cast only for a leg that would shorten the
      // distance to v.
      if (dist[u] + w < dist[v] && FLegClear(q, {pts[u].x, 0, pts[u].y}, {pts[v].x, 0, pts[v].y}))
        dist[v] = dist[u] + w;
    }
  }
  if (dist[1] >= 1e30f) return std::nullopt;
  return dist[1];
}

float RouteLength(const GulPath& path) {
  float s = 0;
  for (size_t i = 1; i < path.points.size(); ++i) s += (path.points[i] - path.points[i - 1]).Length();
  return s;
}

}  // namespace

TEST_F(PathingTest, ShortAndStraightRoutes) {
  Pathing& pathing = Pathing::instance();
  std::optional<GulPath> near = pathing.PathFind(Vec3(10, 3, 10), Vec3(11, 3, 11), 2);
  ASSERT_TRUE(near);
  // The points come back at height 0 although 3 was passed in. The goal is about 1.41 away, less
  // than the 2 given as third argument, and such a route reports length 0 rather than its real
  // distance.
  EXPECT_EQ(near->points, (std::vector<Vec3>{{10, 0, 10}, {11, 0, 11}}));
  EXPECT_EQ(near->length, 0);
  std::optional<GulPath> straight = pathing.PathFind(Vec3(10, 0, 10), Vec3(40, 0, 50), 2);
  ASSERT_TRUE(straight);
  EXPECT_EQ(straight->points, (std::vector<Vec3>{{10, 0, 10}, {40, 0, 50}}));
  // The legs of 30 in x and 40 in z make a straight line of 50.
  EXPECT_FLOAT_EQ(straight->length, 50);
}

TEST_F(PathingTest, RouteAroundOneBoxTakesTheShorterSide) {
  queries.boxes = {ColliderBox(100, 90, 110, 130)};
  Pathing& pathing = Pathing::instance();
  // The standoff corners lie at z 89.5 and 130.5, which is 10.5 below and 30.5 above the line z =
  // 100. The lower way measures about 112.2 and the upper about 127.3.
  std::optional<GulPath> path = pathing.PathFind2(Vec2(50, 100), Vec2(160, 100), 1);
  ASSERT_TRUE(path);
  // Below is shorter: through the lower corners moved out by 0.5.
  EXPECT_EQ(path->points, (std::vector<Vec3>{{50, 0, 100}, {99.5f, 0, 89.5f}, {110.5f, 0, 89.5f}, {160, 0, 100}}));
  EXPECT_NEAR(path->length, RouteLength(*path), 1e-3);
  // The box now spans z 70 to 110, which mirrors the case: the upper corners at 110.5 are the near
  // ones.
  queries.boxes = {ColliderBox(100, 70, 110, 110)};
  path = pathing.PathFind2(Vec2(50, 100), Vec2(160, 100), 1);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->points[1], Vec3(99.5f, 0, 110.5f));
}

TEST_F(PathingTest, RefusedGoalsAndEnclosedGoalsGiveNoRoute) {
  Pathing& pathing = Pathing::instance();
  // Each call breaks one limit: goal x 1100 is past the right edge of 1024, goal z 390 is past
  // 384, and start z -5 is below 0.
  EXPECT_FALSE(pathing.PathFind2(Vec2(50, 100), Vec2(1100, 100), 1));
  EXPECT_FALSE(pathing.PathFind2(Vec2(50, 100), Vec2(50, 390), 1));
  EXPECT_FALSE(pathing.PathFind2(Vec2(50, -5), Vec2(50, 100), 1));
  // A walled yard: the goal inside cannot be reached, and the open list runs dry.
  queries.boxes = {ColliderBox(200, 100, 260, 105), ColliderBox(200, 155, 260, 160), ColliderBox(200, 100, 205, 160),
                   ColliderBox(255, 100, 260, 160)};
  EXPECT_FALSE(pathing.PathFind2(Vec2(50, 100), Vec2(230, 130), 1));
  // Running out of nodes is a quiet failure; only the iteration limit is expected to log.
  EXPECT_TRUE(log.empty());
}

// Every ray meets a small box halfway along it, so the graph never stops growing.
class EndlesslyBlocked : public PathQueriesBoxes {
 public:
  bool FRaycast(Vec3 origin, Vec3 direction, float maxDistance, Box& hit) override {
    // The hit box is centred on the middle of the ray and is 2 wide in x and z. Rays of length 3
    // or less count as clear, though hit is written for them too.
    hit = {origin + direction * (maxDistance / 2), {1, 5, 1}};
    return maxDistance > 3;
  }
};

TEST_F(PathingTest, IterationLimitEndsTheSearchWithItsMessage) {
  EndlesslyBlocked blocked;
  PathQueries::Set(&blocked);
  EXPECT_FALSE(Pathing::instance().PathFind2(Vec2(10, 200), Vec2(630, 130), 1));
  EXPECT_EQ(log, std::vector<std::string>{"Pathing: emergency exit!"});
  EXPECT_LE(Pathing::instance().raysCast(), Pathing::MAX_ITERATIONS);
}

TEST_F(PathingTest, StartAndGoalAreSnappedOntoTheWalkableMesh) {
  // The box must be in place before RebuildNow, so that the mesh can leave it out.
  queries.boxes = {ColliderBox(100, 90, 110, 130)};
  PathMesh* mesh = engine::GameObject::Create("mesh")->AddComponent<PathMesh>();
  mesh->Refresh(1024);
  mesh->RebuildNow();
  // The goal at x 101 is inside the box, 1 from its left face and 9 from its right. It moves out
  // to the left, to 99.5, which is the face at 100 less the standoff of 0.5.
  std::optional<GulPath> path = Pathing::instance().PathFind2(Vec2(50, 100), Vec2(101, 100), 1);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->points, (std::vector<Vec3>{{50, 0, 100}, {99.5f, 0, 100}}));
  // With a mesh a goal beyond the back wall is moved onto it, and a route is found.
  path = Pathing::instance().PathFind2(Vec2(50, 100), Vec2(50, 500), 1);
  ASSERT_TRUE(path);
  // 383.5 is the back limit of 384 less the same 0.5.
  EXPECT_EQ(path->points.back(), Vec3(50, 0, 383.5f));
}

TEST_F(PathingTest, RandomBoxesAgreeWithAVisibilityGraph) {
  // The fixed seed repeats the same trials on each run. Plain remainders are used below because
  // the results of the standard distributions differ between libraries.
  std::mt19937 rng(2727);
  Pathing& pathing = Pathing::instance();
  // The margin of 1 is wider than the 0.5 standoff, so an accepted start or goal needs no snapping
  // away from a box.
  auto inside = [&](Vec2 p) {
    for (const Box& b : queries.boxes)
      if (std::abs(p.x - b.center.x) <= b.extents.x + 1 && std::abs(p.y - b.center.z) <= b.extents.z + 1) return true;
    return false;
  };
  int found = 0;
  for (int trial = 0; trial < 200; ++trial) {
    queries.boxes.clear();
    // Every fourth trial has a single box, which is the case compared with the exact shortest
    // length below; the others ask for 1 to 12.
    int n = trial % 4 == 0 ? 1 : 1 + static_cast<int>(rng() % 12);
    // The cap on tries ends the loop when the ground is too crowded, leaving fewer than n boxes
    // instead of looping forever.
    for (int tries = 0; static_cast<int>(queries.boxes.size()) < n && tries < 200; ++tries) {
      float x = 20 + static_cast<float>(rng() % 400), z = 20 + static_cast<float>(rng() % 330);
      Box b = ColliderBox(x, z, x + 5 + static_cast<float>(rng() % 60), z + 5 + static_cast<float>(rng() % 60));
      bool clash = false;  // keep a gap, so that no standoff corner lies in another box
      // Boxes clash only when they are closer than 2 in both x and z; a gap of 2 along one axis is
      // enough. Two standoffs of 0.5 then still leave 1 between them.
      for (const Box& o : queries.boxes)
        clash = clash || (std::abs(b.center.x - o.center.x) < b.extents.x + o.extents.x + 2 &&
                          std::abs(b.center.z - o.center.z) < b.extents.z + o.extents.z + 2);
      if (!clash) queries.boxes.push_back(b);
    }
    Vec2 start, goal;
    do start = {static_cast<float>(rng() % 480), static_cast<float>(rng() % 384)}; while (inside(start));
    do goal = {static_cast<float>(rng() % 480), static_cast<float>(rng() % 384)}; while (inside(goal));
    // The standoff is read from the path finder, so both searches turn at the same corners.
    std::optional<float> ref = ReferenceLength(queries, start, goal, pathing.standoffDistance);
    std::optional<GulPath> path = pathing.PathFind2(start, goal, 0.01f);
    // Both searches must agree on whether a route exists. A mismatch ends the test here, which is
    // why ref can be dereferenced below once path is known to be set.
    ASSERT_EQ(path.has_value(), ref.has_value()) << "trial " << trial;
    if (!path) continue;
    ++found;
    for (size_t i = 1; i < path->points.size(); ++i)
      EXPECT_TRUE(FLegClear(queries, path->points[i - 1], path->points[i])) << "trial " << trial << " leg " << i;
    EXPECT_NEAR(path->length, RouteLength(*path), 1e-2) << "trial " << trial;
    // With several boxes the route only has to be clear and its length consistent; it may be
    // longer than the reference. With one box it must match the shortest length.
    if (queries.boxes.size() == 1) {
      EXPECT_NEAR(path->length, *ref, 1e-2) << "trial " << trial;
    }
  }
  // Guards against a run in which most trials find no route and the checks in the loop hardly
  // execute.
  EXPECT_GT(found, 150);
}

// The default queries read the engine's colliders: solid boxes of the collider layer only.
TEST(PathQueriesPhysicsTest, MeshAndRoutesFollowTheCollidersOfTheColliderLayer) {
  // This test has no fixture, so it selects the default queries itself and runs the resets at its
  // end.
  PathQueries::Set(nullptr);
  // Here pos is the centre and size the full width, unlike the half sizes in Box.
  auto box = [](Vec3 pos, Vec3 size, int layer, bool trigger) {
    engine::GameObject* go = engine::GameObject::Create("box");
    go->SetLayer(layer);
    go->transform().SetLocalPosition(pos);
    auto* c = go->AddComponent<engine::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
  };
  box({105, 5, 110}, {10, 10, 40}, WorldConstants::COLLIDER_LAYER, false);  // x 100..110, z 90..130
  box({300, 5, 110}, {10, 10, 40}, WorldConstants::TRIGGER_LAYER, true);
  box({400, 5, 110}, {10, 10, 40}, 0, false);
  ASSERT_EQ(PathQueries::Instance().ObstacleBoxes().size(), 1u);
  PathMesh* mesh = engine::GameObject::Create("mesh")->AddComponent<PathMesh>();
  mesh->Refresh(1024);
  mesh->RebuildNow();
  EXPECT_EQ(mesh->regions().size(), 2u);
  // From (99.5, 89.5) the line to (500, 100) rises about 0.026 per unit, so at x 110 it is at z
  // 89.8, still under the box edge at 90. It later crosses the ground of the boxes at x 300 and
  // 400, so the single bend also shows that those two are ignored.
  std::optional<GulPath> path = Pathing::instance().PathFind2(Vec2(50, 100), Vec2(500, 100), 1);
  ASSERT_TRUE(path);
  // Past the lower corner the way to the far goal runs clear below the box.
  EXPECT_EQ(path->points, (std::vector<Vec3>{{50, 0, 100}, {99.5f, 0, 89.5f}, {500, 0, 100}}));
  engine::Resets::RunAll();
}
