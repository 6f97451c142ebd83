// The pointer hit test: the geometry of one shot (plane crossing, polygon and triangle tests,
// push-out from edges), which shape wins a shot, and the pointer test that turns one press into
// one shot through the real area and clock services.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/RectShootable.h"
#include "combat/shooting/Shootable.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "support/FakeRenderServices.h"
#include "world/areas/GameWaaServices.h"
#include "world/scene/WorldInteraction.h"

using engine::GameObject;
using engine::Ray;
using engine::Vec2;
using engine::Vec3;

namespace {

Shootable::Points Poly(std::vector<Vec2> pts) { return std::make_shared<std::vector<Vec2>>(std::move(pts)); }

// A ray straight down the z axis onto the point (x, y) of the plane z = 0, from z = -100.
Ray Toward(float x, float y, float zFrom = -100) { return Ray{{x, y, zFrom}, {0, 0, 1}}; }

// The camera is null until a test sets it, which lets a test play frames in which no world camera
// exists yet.
class CameraRender final : public FakeRenderServices {
 public:
  engine::Camera* camera = nullptr;
  engine::Camera* WorldCamera() override { return camera; }
};

class ShootableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
  }
  // Subscribers of the static onShootAnything capture locals of their test by reference, so state
  // that outlives a test has to be cleared before the next one runs.
  void TearDown() override {
    engine::Resets::RunAll();
  }

  // A shape on its own object at a world position; its shots are counted in hits.
  Shootable& Shape(const char* name, Vec3 pos, Shootable::Points pts, bool fSubscribe = true) {
    // The subscription keeps the name as a bare pointer until a shot is raised, so callers have to
    // pass string literals. Without fSubscribe the shape has no listener of its own, which decides
    // whether it takes part in a shot at all.
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(pos);
    auto* s = go->AddComponent<Shootable>();
    s->SetPoly(std::move(pts));
    if (fSubscribe) s->onShoot.Subscribe([this, name](const Vec3& p) { hits.push_back({name, p}); });
    return *s;
  }

  struct Hit {
    std::string name;
    Vec3 pos;
  };
  // Hits are stored in the order they are raised, so a test can tell the winner of a shot from the
  // last entry.
  std::vector<Hit> hits;
  engine::FrameDriver driver;
};

// One array is handed to each shape built from it, so a test that inserts or deletes points makes
// its own with Poly instead of changing this one.
const Shootable::Points kSquare = Poly({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}});

TEST_F(ShootableTest, ARayHitsTheShapeOnlyWhereItCrossesThePlaneAheadOfItsOrigin) {
  Shootable& s = Shape("square", {0, 0, 0}, kSquare);
  struct Case {
    const char* what;
    Ray ray;
    bool fHit;
  };
  // Only a crossing strictly ahead of the origin counts, from either side of the plane. A ray that
  // starts on the plane has distance 0 and misses, while a point exactly on the corner is still
  // inside.
  const Case cases[] = {
      {"straight on", Toward(5, 5), true},
      {"from behind the plane, towards it", Ray{{5, 5, 100}, {0, 0, -1}}, true},
      {"parallel to the plane", Ray{{5, 5, -100}, {1, 0, 0}}, false},
      {"moving away from the plane", Ray{{5, 5, -100}, {0, 0, -1}}, false},
      {"starting on the plane", Ray{{5, 5, 0}, {0, 0, 1}}, false},
      {"outside the square", Toward(25, 0), false},
      {"exactly on the bounding rectangle's corner", Toward(-20, -20), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Filled with a value no case produces, so that a miss is seen to write zero and not just to
    // leave the point alone.
    Vec3 p{9, 9, 9};
    EXPECT_EQ(Shootable::FDetectHit(s, k.ray, p), k.fHit);
    if (k.fHit) {
      EXPECT_NEAR(p.z, 0, 1e-4);
    } else {
      EXPECT_EQ(p, Vec3(0, 0, 0));
    }
  }
}

TEST_F(ShootableTest, TheHitPointIsInWorldSpaceOnARotatedScaledShape) {
  Shootable& s = Shape("turned", {100, 50, 30}, kSquare);
  s.transform().SetLocalEulerAngles({0, 90, 0});  // the local plane now faces along x
  s.transform().SetLocalScale({2, 2, 2});
  Vec3 p;
  // The ray meets the plane at x = 100, 10 units from the centre in both y and z. Divided by the
  // scale of 2 that is 5 in local units, well within the half-size of 20, and the point comes back
  // in world units.
  ASSERT_TRUE(Shootable::FDetectHit(s, Ray{{0, 60, 20}, {1, 0, 0}}, p));
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 60, 1e-3);
  EXPECT_NEAR(p.z, 20, 1e-3);
  EXPECT_FALSE(Shootable::FDetectHit(s, Ray{{0, 60, 75}, {1, 0, 0}}, p)) << "45 is past the scaled half-size 40";
}

TEST_F(ShootableTest, EvenOddCrossingsAtVerticesAndHorizontalEdges) {
  // A diamond passes through its side vertices (one edge above, one below); the notch's floor is
  // horizontal and its corners turn back (both edges go the same way).
  Shootable& diamond = Shape("diamond", {0, 0, 0}, Poly({{0, -10}, {10, 0}, {0, 10}, {-10, 0}}));
  // A block 30 wide and 20 high with a gap from x = 10 to 20, open at the top and 10 deep.
  Shootable& notch = Shape("notch", {0, 0, 0}, Poly({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}));
  struct Case {
    const char* what;
    Shootable* s;
    Vec2 q;
    bool fHit;
  };
  // A point is inside when a line from it to one side crosses an odd number of edges. From (15,
  // 15) to the right it crosses x = 20 and x = 30, two edges, so it is outside. From (5, 0) in the
  // diamond it meets the right vertex, where two edges join; they have to count as one crossing,
  // or the point would wrongly be outside.
  const Case cases[] = {
      {"level with the right vertex, inside", &diamond, {5, 0}, true},
      {"level with the left vertex, inside", &diamond, {-5, 0}, true},
      {"level with the top vertex", &diamond, {0, 9.99f}, true},
      {"just above the bottom vertex", &diamond, {0, -9.9f}, true},
      {"beside the notch, at the height of its floor", &notch, {5, 10}, true},
      {"inside the notch", &notch, {15, 15}, false},
      {"under the notch", &notch, {15, 5}, true},
      {"right of the notch at its top corners' height", &notch, {25, 19}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Vec3 p;
    EXPECT_EQ(Shootable::FDetectHit(*k.s, Toward(k.q.x, k.q.y), p), k.fHit);
  }
}

TEST_F(ShootableTest, ASafeDistancePushesHitsInwardFromTheEdges) {
  Shootable& s = Shape("long", {0, 0, 0}, Poly({{0, 0}, {200, 0}, {200, 100}, {0, 100}}));
  // The distance changes only the point that is reported, not whether the shape is hit: places 3
  // units from an edge, or right on it, still count as hits.
  s.safeDistance = 10;
  struct Case {
    Vec2 q, expected;
  };
  // For (3, 3) the bottom edge lifts y from 3 to 10 and the left edge moves x from 3 to 10. On the
  // edge itself the distance is 0 and gives no direction to push in, so that case checks that the
  // result does not come from a division by zero.
  const Case cases[] = {
      {{100, 3}, {100, 10}},   // 3 inside the bottom edge: 10 inside it
      {{100, 97}, {100, 90}},  // near the top edge
      {{4, 50}, {10, 50}},     // near the left edge
      {{100, 50}, {100, 50}},  // farther than 10 from every edge: unchanged
      {{3, 3}, {10, 10}},      // a corner: each edge pushes in turn
      {{100, 0}, {100, 10}},   // exactly on an edge: still a finite point inside
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.q.x) + "," + std::to_string(k.q.y));
    Vec3 p;
    ASSERT_TRUE(Shootable::FDetectHit(s, Toward(k.q.x, k.q.y), p));
    EXPECT_NEAR(p.x, k.expected.x, 1e-3);
    EXPECT_NEAR(p.y, k.expected.y, 1e-3);
  }
}

TEST_F(ShootableTest, TriangleListsUseWholeTrianglesAndReportALeftover) {
  std::vector<std::string> lines;
  // The sink writes into a local vector, so the previous one has to be put back before the test
  // ends. Only non-fatal checks stand in between, because a fatal one would return early and leave
  // the sink behind.
  engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
  GameObject* go = GameObject::Create("tris");
  auto* s = go->AddComponent<Shootable>();
  // Two triangles of opposite winding, then a leftover point far to the right.
  const std::vector<Vec2> verts{{0, 0}, {10, 0}, {0, 10}, {20, 0}, {20, 10}, {30, 0}, {100, 100}};
  // The indexes are taken in threes, 0 1 2 and 3 5 4. Index 6 is left alone and may form no
  // triangle; it causes the message checked below.
  s->SetTriangles(verts, {0, 1, 2, 3, 5, 4, 6}, {1, 1, 1});
  struct Case {
    Vec2 q;
    bool fHit;
  };
  // (8, 8) lies within the first triangle's bounding rectangle but past its slanted side, where x
  // + y = 10. (5, 0) lies on an edge and counts as a hit.
  for (Case k : {Case{{2, 2}, true}, Case{{22, 2}, true}, Case{{8, 8}, false}, Case{{90, 90}, false},
                 Case{{5, 0}, true}}) {
    SCOPED_TRACE(std::to_string(k.q.x) + "," + std::to_string(k.q.y));
    Vec3 p;
    EXPECT_EQ(Shootable::FDetectHit(*s, Toward(k.q.x, k.q.y), p), k.fHit);
  }
  engine::Log::SetSink(previous);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Triangle array has 7 points, should be a multiple of 3");

  // x is scaled by 5 and y by 3, so (2, 0) becomes (10, 0) and (0, 2) becomes (0, 6), which gives
  // the largest corner (10, 6).
  s->SetTriangles({{0, 0}, {2, 0}, {0, 2}}, {0, 1, 2}, {5, 3, 1});
  EXPECT_EQ(s->posMax(), Vec2(10, 6)) << "the scale multiplies the vertices";
}

TEST_F(ShootableTest, TooFewPointsNeverHitAndEditingKeepsTheBounds) {
  Shootable& s = Shape("line", {0, 0, 0}, Poly({{0, 0}, {10, 10}}));
  Vec3 p;
  // The point lies right on the line between the two points and still misses, since fewer than
  // three points enclose no area.
  EXPECT_FALSE(Shootable::FDetectHit(s, Toward(5, 5), p));
  s.SetPoly(Poly({}));
  EXPECT_EQ(s.posMax(), Vec2(10, 10)) << "an empty shape leaves the bounds as they were";

  s.SetPoly(Poly({{0, 0}, {10, 0}, {0, 10}}));
  s.DeletePoint(0);
  EXPECT_EQ(s.points->size(), 3u) << "a triangle keeps its three points";
  // An index equal to the number of points appends. With four points a deletion is allowed again,
  // and the one below removes (10, 0).
  s.InsertPoint(3, {10, 10, 0});
  ASSERT_EQ(s.points->size(), 4u);
  EXPECT_EQ(s.points->back(), Vec2(10, 10));
  s.DeletePoint(1);
  EXPECT_EQ(*s.points, (std::vector<Vec2>{{0, 0}, {0, 10}, {10, 10}}));
}

TEST_F(ShootableTest, TheNearestCandidateWinsAndRaisesBothEvents) {
  Shape("far", {0, 0, 50}, kSquare);
  Shape("near", {0, 0, 10}, kSquare);
  Shape("nearest but off to the side", {100, 0, 0}, kSquare);
  std::vector<Vec3> anything;
  Shootable::onShootAnything().Subscribe([&](const Vec3& p) { anything.push_back(p); });
  // From z = -100 the planes lie 100, 110 and 150 away. The closest belongs to the shape at x =
  // 100, which spans x from 80 to 120 and is missed at x = 3, so the one at 110 wins.
  Shootable::ShootAt(Toward(3, 4));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "near");
  EXPECT_NEAR(hits[0].pos.z, 10, 1e-4);
  ASSERT_EQ(anything.size(), 1u);
  EXPECT_EQ(anything[0], hits[0].pos);

  Shootable::ShootAt(Toward(300, 300));
  EXPECT_EQ(anything.size(), 1u) << "the static event fires only when a shape won";
}

TEST_F(ShootableTest, WhichShapesCompete) {
  struct Case {
    const char* what;
    bool fFrontSubscribed, fAnything, fFrontActive;
    const char* winner;  // "" when the front shape won without a subscriber of its own
  };
  const Case cases[] = {
      {"an unsubscribed front shape does not block", false, false, true, "back"},
      {"it blocks once anything-shots are listened to", false, true, true, ""},
      {"a subscribed front shape wins", true, false, true, "front"},
      {"an inactive front shape never blocks", true, true, false, "back"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The fixture is set up once for the whole test, so each case clears the scene and the static
    // state itself. A subscriber left from the previous case would refer to a cAnything that no
    // longer exists and would also change which shapes compete.
    engine::SceneGraph::Reset();
    Shootable::ResetStatics();
    hits.clear();
    Shootable& front = Shape("front", {0, 0, 0}, kSquare, k.fFrontSubscribed);
    Shape("back", {0, 0, 20}, kSquare);
    int cAnything = 0;
    if (k.fAnything) Shootable::onShootAnything().Subscribe([&](const Vec3&) { ++cAnything; });
    if (!k.fFrontActive) front.gameObject().SetActive(false);
    Shootable::ShootAt(Toward(0, 0));
    // An empty name alone could also mean that nothing was hit. In the case that expects it, the
    // count of cAnything below shows that a shape did win, and the silent subscriber of the back
    // shape shows that it was the front one.
    std::string winner = hits.empty() ? "" : hits[0].name;
    EXPECT_EQ(winner, k.winner);
    if (k.fAnything) {
      EXPECT_EQ(cAnything, 1);
    }
  }
}

TEST_F(ShootableTest, OfTwoShapesAtTheSameDistanceTheOneEnabledLaterWins) {
  // Both shapes lie 100 from the ray's origin, so the distance cannot decide and the order of
  // enabling does.
  Shootable& first = Shape("first", {0, 0, 0}, kSquare);
  Shape("second", {0, 0, 0}, kSquare);
  Shootable::ShootAt(Toward(0, 0));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "second");
  // Enabled again, the first is now the later one.
  first.SetEnabled(false);
  first.SetEnabled(true);
  Shootable::ShootAt(Toward(0, 0));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].name, "first");
}

TEST_F(ShootableTest, AFakeShotHitsTheCentreOnlyWhenSomeoneListens) {
  Shootable& s = Shape("sign", {10, 20, 30}, Poly({{0, 0}, {40, 0}, {40, 20}, {0, 20}}), false);
  int cAnything = 0;
  // Nobody listens yet, neither to the shape nor to onShootAnything, so the call does nothing.
  s.FakeOnShoot();
  EXPECT_TRUE(hits.empty());
  s.onShoot.Subscribe([this](const Vec3& p) { hits.push_back({"sign", p}); });
  Shootable::onShootAnything().Subscribe([&](const Vec3&) { ++cAnything; });
  s.gameObject().SetActive(false);  // no enabled check
  s.FakeOnShoot();
  ASSERT_EQ(hits.size(), 1u);
  // The centre of the shape is (20, 10) in local units; added to the object's position (10, 20,
  // 30) it gives (30, 30, 30).
  EXPECT_EQ(hits[0].pos, Vec3(30, 30, 30));
  EXPECT_EQ(cAnything, 1);
}

TEST_F(ShootableTest, ASubscriberThatDestroysShapesDoesNotDisturbTheShot) {
  Shootable& front = Shape("front", {0, 0, 0}, kSquare, false);
  // The shape is destroyed in the middle of its own event. The shot must still go on to raise the
  // static event, and so may not depend on the shape after its subscribers have run.
  front.onShoot.Subscribe([&](const Vec3&) {
    engine::Destroy(front.gameObject());
    hits.push_back({"front", {}});
  });
  int cAnything = 0;
  Shootable::onShootAnything().Subscribe([&](const Vec3&) { ++cAnything; });
  Shootable::ShootAt(Toward(0, 0));
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(cAnything, 1);
  // The registry is checked only after a frame has run, when the destruction has been carried out
  // and the shape has left the list.
  driver.Step(1.0 / 60);
  EXPECT_TRUE(Shootable::registry().empty());
}

TEST_F(ShootableTest, OnePressMakesOneShotThroughTheWorldCamera) {
  GameWaaServices waa;
  engine::ServiceScope<WaaServices> waaScope(&waa);
  CameraRender render;
  engine::ServiceScope<RenderServices> renderScope(&render);
  GameObject* camGo = GameObject::Create("camera");
  camGo->transform().SetLocalPosition({0, 0, -200});
  auto* camera = camGo->AddComponent<engine::Camera>();
  Shootable& s = Shape("target", {0, 0, 0}, kSquare);
  // The pointer position is worked out from a world point through the same camera, so the test
  // does not depend on the size of the screen.
  Vec3 screen = camera->WorldToScreenPoint({5, 5, 0});
  WorldInteraction::s_posPointer = {screen.x, screen.y};
  auto frames = [&](int n) { driver.Run(n, 1.0 / 60); };

  // The press is made while no camera exists and stays held. It must not be used up by the frame
  // without one, so it fires as soon as the camera is set.
  WorldInteraction::s_fPointerDown = true;
  frames(1);
  EXPECT_TRUE(hits.empty()) << "no world camera: the press waits";
  render.camera = camera;
  frames(10);
  ASSERT_EQ(hits.size(), 1u) << "a held press fires once";
  EXPECT_NEAR(hits[0].pos.x, 5, 1e-2);
  EXPECT_NEAR(hits[0].pos.y, 5, 1e-2);
  WorldInteraction::s_fPointerDown = false;
  // The release has to last for a frame, because the pointer test compares the state from frame to
  // frame and would otherwise see one long press.
  frames(1);
  WorldInteraction::s_fPointerDown = true;
  frames(3);
  EXPECT_EQ(hits.size(), 2u) << "release and press again fires again";

  WorldInteraction::s_fPointerDown = false;
  frames(1);
  ClockState::PushPause(ClockState::Clock::World);
  WorldInteraction::s_fPointerDown = true;
  frames(5);
  EXPECT_EQ(hits.size(), 2u) << "nothing while the World clock is paused";
  ClockState::PopPause(ClockState::Clock::World);
  // The press made during the pause is still held and has not been used up, so it fires in the
  // first frame after it.
  frames(1);
  EXPECT_EQ(hits.size(), 3u);
  (void)s;
}

TEST_F(ShootableTest, ARectShapeFollowsItsInterfaceRectangle) {
  GameObject* go = GameObject::Create("button");
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetSizeDelta({60, 30});
  rt->SetPivot({0, 0});
  auto* s = go->AddComponent<RectShootable>();
  // The shape takes its corners from the rectangle while a frame runs, so a step is needed after
  // each change of size before the points or bounds are read.
  driver.Step(1.0 / 60);
  // This compares the two pointers, not the corners they hold; the next check compares the
  // contents.
  EXPECT_EQ(s->points, s->aPos) << "the corners are the rectangle's own reused array";
  EXPECT_EQ(*s->points, (std::vector<Vec2>{{0, 0}, {60, 0}, {60, 30}, {0, 30}}));
  rt->SetSizeDelta({80, 30});
  driver.Step(1.0 / 60);
  EXPECT_EQ(s->posMax(), Vec2(80, 30));
}

TEST_F(ShootableTest, ANamedShapeRaisesItsIdOnAShot) {
  // Created inactive so that both components and the id are in place before anything is enabled.
  GameObject* go = GameObject::Create("named", nullptr, false);
  auto* s = go->AddComponent<Shootable>();
  auto* named = go->AddComponent<NamedShootable>();
  named->id = "play";
  std::vector<std::string> ids;
  named->onHit.Subscribe([&](const std::string& id) { ids.push_back(id); });
  go->SetActive(true);
  // SetPoly is never called here, so the shape keeps the points it was created with and its bounds
  // are brought up to date by hand before the shot.
  s->UpdateBounds();
  Shootable::ShootAt(Toward(0, 0));
  EXPECT_EQ(ids, std::vector<std::string>{"play"}) << "its subscription keeps the shape in the running";
}

}  // namespace
