// The walkable mesh: region shapes of box unions (in any order, checked against a sampled
// walkable area), the queries, the wall and corner slides, and the rebuild decision.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "app/ClockState.h"
#include "data/constants/WorldConstants.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "world/paths/PathMesh.h"
#include "world/paths/PathQueries.h"

using engine::Vec2;
using engine::Vec3;
using Mm = PathMesh::Mm;
using Region = PathMesh::Region;

namespace {

// A collider box from its corners in (x, z), one unit high.
PathQueries::Box ColliderBox(float x0, float z0, float x1, float z1) {
  return {{(x0 + x1) / 2, 0.5f, (z0 + z1) / 2}, {(x1 - x0) / 2, 0.5f, (z1 - z0) / 2}};
}

class PathMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    PathQueries::Set(&queries);
    mesh = engine::GameObject::Create("mesh")->AddComponent<PathMesh>();
  }
  void TearDown() override {
    PathQueries::Set(nullptr);
    engine::Resets::RunAll();
  }
  void Build(float w, std::vector<PathQueries::Box> boxes) {
    queries.boxes = std::move(boxes);
    mesh->Refresh(w);
    mesh->RebuildNow();
  }
  PathQueriesBoxes queries;
  PathMesh* mesh = nullptr;
};

std::vector<PathMesh::Obstacle> Obs(std::initializer_list<Mm> mms) {
  std::vector<PathMesh::Obstacle> obs;
  for (const Mm& mm : mms) obs.push_back({mm});
  return obs;
}

// Walkable by the regions: the innermost region holding the point is counter-clockwise.
bool FWalkableByRegions(const std::vector<Region>& regs, Vec2 p) {
  const Region* inner = nullptr;
  float areaInner = 0;
  for (const Region& r : regs) {
    if (!r.FContains(p)) continue;
    float area = (r.mm.max.x - r.mm.min.x) * (r.mm.max.y - r.mm.min.y);
    if (!inner || area < areaInner) inner = &r, areaInner = area;
  }
  return inner && inner->isCcw;
}

}  // namespace

TEST(PathMeshRegions, BoxUnionsGiveTheirOutlines) {
  const Mm world{{0, 0}, {200, 100}};
  struct Case {
    const char* name;
    std::vector<PathMesh::Obstacle> obs;
    size_t ccw, cw;          // regions of each orientation
    size_t pointsCw;         // points of the single clockwise outline (0: none)
    size_t pointsOuter;      // points of the outer boundary
  } cases[] = {
      {"no obstacles", {}, 1, 0, 0, 4},
      {"overlap at a corner", Obs({{{10, 10}, {30, 30}}, {{20, 20}, {40, 40}}}), 1, 1, 8, 4},
      {"shared side", Obs({{{10, 10}, {30, 30}}, {{30, 10}, {50, 30}}}), 1, 1, 4, 4},
      {"nested", Obs({{{10, 10}, {50, 50}}, {{20, 20}, {30, 30}}}), 1, 1, 4, 4},
      {"identical", Obs({{{10, 10}, {50, 50}}, {{10, 10}, {50, 50}}}), 1, 1, 4, 4},
      {"across the world edge", Obs({{{90, 80}, {110, 120}}}), 1, 0, 0, 8},
      {"stacked on a flat wall", Obs({{{10, 10}, {30, 20}}, {{10, 20}, {30, 30}}}), 1, 1, 4, 4},
  };
  for (auto& c : cases) {
    std::vector<Region> regs = PathMesh::RegionsFromBoxes(world, c.obs);
    size_t ccw = 0, cw = 0;
    for (const Region& r : regs) {
      if (r.isCcw) {
        ++ccw;
        EXPECT_EQ(r.points.size(), c.pointsOuter) << c.name;
      } else {
        ++cw;
        EXPECT_EQ(r.points.size(), c.pointsCw) << c.name;
      }
    }
    EXPECT_EQ(ccw, c.ccw) << c.name;
    EXPECT_EQ(cw, c.cw) << c.name;
  }
}

TEST(PathMeshRegions, EmptyAreaIsTheWorldBoxAndADegenerateOneIsNothing) {
  std::vector<PathMesh::Obstacle> none;
  std::vector<Region> regs = PathMesh::RegionsFromBoxes({{17, 5.5f}, {1007, 378.5f}}, none);
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_TRUE(regs[0].isCcw);
  EXPECT_EQ(regs[0].mm.min, Vec2(17, 5.5f));
  EXPECT_EQ(regs[0].mm.max, Vec2(1007, 378.5f));
  EXPECT_TRUE(PathMesh::RegionsFromBoxes({{17, 5.5f}, {-16, 378.5f}}, none).empty());
}

// Random sets of integer boxes, many touching along parts of their sides, in every order of the
// same set: the regions must bound exactly the world box minus the boxes.
TEST(PathMeshRegions, UnionMatchesASampledWalkableAreaWhateverTheOrder) {
  std::mt19937 rng(27);
  const Mm world{{0, 0}, {60, 40}};
  for (int trial = 0; trial < 80; ++trial) {
    std::vector<PathMesh::Obstacle> obs;
    int n = 1 + static_cast<int>(rng() % 7);
    for (int i = 0; i < n; ++i) {
      float x = static_cast<float>(rng() % 60) - 5, z = static_cast<float>(rng() % 40) - 5;
      float w = 1 + static_cast<float>(rng() % 15), d = 1 + static_cast<float>(rng() % 15);
      obs.push_back({{{x, z}, {x + w, z + d}}});
    }
    for (int order = 0; order < 3; ++order) {
      std::vector<PathMesh::Obstacle> copy = obs;
      std::vector<Region> regs = PathMesh::RegionsFromBoxes(world, copy);
      for (float x = 0.37f; x < 60; x += 0.5f) {
        for (float z = 0.29f; z < 40; z += 0.5f) {
          bool blocked = false;
          for (const auto& o : obs)
            blocked = blocked || (x > o.mm.min.x && x < o.mm.max.x && z > o.mm.min.y && z < o.mm.max.y);
          ASSERT_EQ(FWalkableByRegions(regs, {x, z}), !blocked)
              << "trial " << trial << " order " << order << " at " << x << "," << z;
        }
      }
      std::shuffle(obs.begin(), obs.end(), rng);
    }
  }
}

TEST_F(PathMeshTest, TouchingBoxesFromOppositeSidesKeepBothInEitherOrder) {
  const PathQueries::Box a = ColliderBox(100, 100, 110, 110), b = ColliderBox(111, 95, 121, 115);
  for (auto boxes : {std::vector{a, b}, std::vector{b, a}}) {
    Build(1024, boxes);
    size_t holes = 0;
    for (const Region& r : mesh->regions())
      if (!r.isCcw) {
        ++holes;
        EXPECT_EQ(r.points.size(), 8u);
      }
    EXPECT_EQ(holes, 1u);
    for (auto [from, move] : {std::pair{Vec3(90, 0, 105), Vec3(15, 0, 0)}, std::pair{Vec3(130, 0, 105), Vec3(-15, 0, 0)},
                              std::pair{Vec3(90, 0, 105), Vec3(15, 0, 1)}}) {
      Vec3 p = PathMesh::PosLimit(-1, from, move);
      for (const auto& o : mesh->obstacles())
        EXPECT_FALSE(p.x > o.mm.min.x && p.x < o.mm.max.x && p.z > o.mm.min.y && p.z < o.mm.max.y)
            << p.x << "," << p.z;
    }
  }
}

TEST_F(PathMeshTest, RebuildInflatesCollidersAndShrinksTheWorldByThePlayer) {
  queries.playerSize = Vec2(33, 10);
  Build(1024, {ColliderBox(100, 100, 110, 110), ColliderBox(300, 50, 300.00001f, 60)});
  ASSERT_EQ(mesh->obstacles().size(), 1u);  // the flat collider is skipped
  EXPECT_EQ(mesh->obstacles()[0].mm.min, Vec2(99.5f, 99.5f));
  ASSERT_EQ(mesh->regions().size(), 2u);
  for (const Region& r : mesh->regions())
    if (r.isCcw) {
      EXPECT_EQ(r.mm.min, Vec2(17, 5.5f));
      EXPECT_EQ(r.mm.max, Vec2(1007, 378.5f));
    }
}

TEST_F(PathMeshTest, WidthOneAreaHasNoWalkableGroundAndNothingMoves) {
  queries.playerSize = Vec2(33, 10);
  Build(1, {});
  EXPECT_TRUE(mesh->regions().empty());
  EXPECT_EQ(PathMesh::RegionForPoint(Vec2(0.5f, 100)), -1);
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(0.5f, 0, 100), Vec3(5, 0, 0)), Vec3(0.5f, 0, 100));
}

TEST_F(PathMeshTest, WallSlideKeepsTheWallParallelPartOfTheMove) {
  Build(1024, {ColliderBox(100, 140, 110, 160)});
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(95, 0, 150), Vec3(10, 0, 2)), Vec3(99.5f, 0, 152));
  // A move shorter than 0.001 is never limited, even through the wall.
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(99.5f, 0, 150), Vec3(0.0005f, 0, 0)), Vec3(99.5005f, 0, 150));
  // Free ground: the whole move.
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(50, 0, 50), Vec3(10, 0, 2)), Vec3(60, 0, 52));
}

TEST_F(PathMeshTest, CornerSlideHeadsForTheNearFreeEndButNeverAReflexOne) {
  Build(1024, {ColliderBox(100, 140, 110, 160), ColliderBox(100, 370, 110, 400)});
  // Wall x = 99.5 from z 139.5 to 160.5; the walker at z 155 is 5.5 from its upper end.
  Vec3 p = PathMesh::PosLimit(-1, Vec3(98.5f, 0, 155), Vec3(2, 0, 0));
  Vec2 toTarget = Vec2(99.5f, 160.75f) - Vec2(98.5f, 155);
  Vec2 moved = Vec2(p.x, p.z) - Vec2(98.5f, 155);
  EXPECT_NEAR(moved.Length(), 2, 1e-4);
  EXPECT_NEAR(PathMesh::GCross(moved, toTarget), 0, 1e-3);
  // A move longer than the way to the end goes on past it along the same line, limited again.
  Vec3 far = PathMesh::PosLimit(-1, Vec3(98.5f, 0, 155), Vec3(10, 0, 0));
  Vec2 farMoved = Vec2(far.x, far.z) - Vec2(98.5f, 155);
  EXPECT_NEAR(farMoved.Length(), 10, 1e-3);
  EXPECT_NEAR(PathMesh::GCross(farMoved, toTarget), 0, 1e-2);
  EXPECT_GT(far.z, 160.5f);
  // The notch at the back wall: its upper end meets the back wall, turning back against the move,
  // so the slide goes to the far lower end although the reflex end is nearer.
  Vec3 q = PathMesh::PosLimit(-1, Vec3(98.5f, 0, 380), Vec3(2, 0, 0));
  EXPECT_LT(q.z, 380);
  EXPECT_GT(q.x, 98.5f);
  // Farther than 15 from both ends: a plain stop at the wall.
  Build(1024, {ColliderBox(100, 100, 110, 200)});
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(98.5f, 0, 150), Vec3(2, 0, 0)), Vec3(99.5f, 0, 150));
}

TEST_F(PathMeshTest, PushIntoAFlatWallOfStackedBoxesStaysPut) {
  Build(1024, {ColliderBox(100, 100, 110, 120), ColliderBox(100, 120, 110, 140)});
  Vec3 p(99, 0, 119.8f);
  for (int frame = 0; frame < 10; ++frame) {
    p = PathMesh::PosLimit(-1, p, Vec3(1, 0, 0));
    EXPECT_NEAR(p.z, 119.8f, 1e-4) << frame;
    EXPECT_NEAR(p.x, 99.5f, 1e-4) << frame;
  }
}

TEST_F(PathMeshTest, DiagonalMoveStopsAtAReflexCorner) {
  // The notch of a box across the back wall: sliding up its left side ends at the back wall.
  Build(1024, {ColliderBox(100, 370, 110, 400)});
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(98, 0, 378), Vec3(4, 0, 20)), Vec3(99.5f, 0, 383.5f));
}

TEST_F(PathMeshTest, NearestPointAndRegionQueries) {
  Build(1024, {ColliderBox(100, 100, 110, 110)});
  int outer = PathMesh::RegionForPoint(Vec2(50, 50));
  ASSERT_GE(outer, 0);
  EXPECT_TRUE(mesh->regions()[static_cast<size_t>(outer)].isCcw);
  // Inside the hole: to the hole's nearest outline point.
  EXPECT_EQ(PathMesh::PosNearest(outer, Vec2(101, 105)), Vec2(99.5f, 105));
  // Outside the world box: onto its edge, keeping y for the world form.
  EXPECT_EQ(PathMesh::PosNearest(outer, Vec3(50, 7, -10)), Vec3(50, 7, 0.5f));
  EXPECT_EQ(PathMesh::PosNearest(outer, Vec2(50, 50)), Vec2(50, 50));
  EXPECT_EQ(PathMesh::PosNearest(99, Vec2(101, 105)), Vec2(101, 105));
  // Outside all ground the nearest counter-clockwise region is given.
  EXPECT_EQ(PathMesh::RegionForPoint(Vec2(-50, 50)), outer);
}

TEST_F(PathMeshTest, WithoutAMeshQueriesGiveTheirInputBack) {
  engine::SceneGraph::Reset();  // without the fixture's mesh
  EXPECT_EQ(PathMesh::s_pm, nullptr);
  EXPECT_EQ(PathMesh::RegionForPoint(Vec2(5, 5)), -1);
  EXPECT_EQ(PathMesh::RegionForPoint(Vec3(5, 0, 5)), 0);
  EXPECT_EQ(PathMesh::PosNearest(0, Vec2(5, 5)), Vec2(5, 5));
  EXPECT_EQ(PathMesh::PosLimit(-1, Vec3(5, 0, 5), Vec3(1, 0, 0)), Vec3(5, 0, 5));
  PathMesh::Rebuild(100);
  PathMesh::OnObstacleMoved();
}

TEST_F(PathMeshTest, MovesWithinTheIntervalRebuildOnceItEnds) {
  engine::FrameDriver driver;
  const double dt = 0.09375;  // exact in binary
  Build(1024, {});
  ASSERT_EQ(mesh->regions().size(), 1u);
  queries.boxes = {ColliderBox(100, 100, 110, 110)};
  driver.Step(dt);
  PathMesh::OnObstacleMoved();  // 0.094 s after the rebuild
  driver.Step(dt);
  EXPECT_EQ(mesh->regions().size(), 1u) << "too soon: the old regions stay";
  driver.Step(dt);  // the interval has passed since the rebuild
  EXPECT_EQ(mesh->regions().size(), 2u) << "the late move is honoured";
  // Nothing pending rebuilds nothing; a move long after the last rebuild rebuilds at once.
  queries.boxes.clear();
  driver.Run(4, dt);
  EXPECT_EQ(mesh->regions().size(), 2u);
  PathMesh::OnObstacleMoved();
  driver.Step(dt);
  EXPECT_EQ(mesh->regions().size(), 1u);
  // A requested rebuild happens on the next frame.
  queries.boxes = {ColliderBox(100, 100, 110, 110)};
  PathMesh::Rebuild(512);
  driver.Step(dt);
  EXPECT_EQ(mesh->regions().size(), 2u);
  EXPECT_EQ(mesh->width(), 512);
}

// The engine's own colliders: one that goes away (its object turned off or destroyed, as the last
// area's are after a ride) leaves walkable ground, and one made after a rebuild (an area's
// clutter) becomes an obstacle, without anyone reporting a move.
TEST_F(PathMeshTest, CollidersThatComeOrGoAfterARebuildAreFollowed) {
  PathQueries::Set(nullptr);  // the engine's physics
  engine::FrameDriver driver;
  const double dt = 0.09375;
  auto solid = [](const char* name, Vec3 at) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetLayer(WorldConstants::COLLIDER_LAYER);
    go->transform().SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->size = Vec3(20, 20, 20);
    return go;
  };
  const Vec2 first{200, 150}, second{600, 150};
  // Inside an obstacle the nearest walkable point lies elsewhere.
  auto blocked = [](Vec2 p) {
    const Vec2 nearest = PathMesh::PosNearest(PathMesh::RegionForPoint(Vec2(50, 50)), p);
    return nearest.x != p.x || nearest.y != p.y;
  };
  engine::GameObject* old = solid("old_area_rock", Vec3(first.x, 0, first.y));
  mesh->Refresh(1024);
  driver.Step(dt);
  ASSERT_EQ(mesh->regions().size(), 2u) << "the ground and one obstacle";
  ASSERT_TRUE(blocked(first)) << "the rock's middle is not walkable";
  ASSERT_FALSE(blocked(second));

  struct Step {
    const char* what;
    std::function<void()> change;
    bool firstBlocked, secondBlocked;
  };
  engine::GameObject* later = nullptr;
  const Step steps[] = {
      {"turned off", [&] { old->SetActive(false); }, false, false},
      {"made later", [&] { later = solid("clutter_rock", Vec3(second.x, 0, second.y)); }, false, true},
      {"turned on again", [&] { old->SetActive(true); }, true, true},
      {"destroyed", [&] { engine::Destroy(later); }, true, false},
  };
  for (const Step& s : steps) {
    s.change();
    driver.Run(3, dt);  // past the rebuild interval

    EXPECT_EQ(blocked(first), s.firstBlocked) << s.what;
    EXPECT_EQ(blocked(second), s.secondBlocked) << s.what;
  }
}
