// Physics: trigger enter and exit pairs through the frame, ray casts, sphere overlaps, and the
// broad phase against a brute-force search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Places box colliders in a scene from code and steps a FrameDriver, so trigger pairs are found as
// part of a frame. Probes on the same game objects append each callback to one string log held by
// the fixture, and the tests compare that log and its order. Ray casts and sphere checks are
// called directly once the boxes are placed, with no frame step between. The pair search test
// works on plain candidate structs and needs no scene objects.
class TriggerProbe : public Component {
 public:
  // Borrowed from the fixture. Both callbacks use it unchecked, so it has to be set before a frame
  // can report a contact; Probe() does that.
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override { log->push_back(name() + " enter " + other.name()); }
  void OnTriggerExit(Collider& other) override { log->push_back(name() + " exit " + other.name()); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
  }
  void TearDown() override {
  }
  // The size is full edge lengths centred on the position: size 2 at 0 spans -1 to 1. The layer
  // belongs to the game object, not to the collider.
  BoxCollider* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(pos);
    go->SetLayer(layer);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return box;
  }
  // The probe goes on the collider's own game object, so name() in a log line is the name given to
  // Box().
  TriggerProbe* Probe(Collider* c) {
    auto* p = c->gameObject().AddComponent<TriggerProbe>();
    p->log = &log;
    return p;
  }
  // Declared before driver, so it is destroyed after it and a probe's pointer stays good while the
  // driver is torn down.
  std::vector<std::string> log;
  FrameDriver driver;
};

}  // namespace

TEST_F(PhysicsTest, TriggerEnterFiresOncePerEntryAndExitWhenLeavingOrDisabled) {
  BoxCollider* trigger = Box("door", {0, 0, 0}, {2, 2, 2}, true);
  BoxCollider* player = Box("player", {10, 0, 0}, {1, 1, 1});
  Probe(trigger);
  Probe(player);
  driver.Run(2, 0.016);
  EXPECT_TRUE(log.empty());

  // The player now spans 0 to 1 and the door -1 to 1. Both sides are told, though just the door is
  // a trigger, and the two messages still count as one pair.
  player->transform().SetLocalPosition({0.5f, 0, 0});
  driver.Run(3, 0.016);  // staying inside reports nothing more
  EXPECT_EQ(log, (std::vector<std::string>{"door enter player", "player enter door"}));
  EXPECT_EQ(Physics::triggerPairCount(), 1u);

  log.clear();
  // The player starts at exactly 1.0, the door's right face. These numbers are exact in binary, so
  // the check needs no tolerance.
  player->transform().SetLocalPosition({1.5f, 0, 0});  // faces touch: still inside
  driver.Step(0.016);
  EXPECT_TRUE(log.empty());
  player->transform().SetLocalPosition({5, 0, 0});
  driver.Step(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"door exit player", "player exit door"}));

  log.clear();
  player->transform().SetLocalPosition({0, 0, 0});
  driver.Step(0.016);
  EXPECT_EQ(log.size(), 2u) << "a second entry is a new enter";
  log.clear();
  // Nothing moves here: the overlap is still there, but the pair ends because one side is
  // disabled. The door's probe is a separate component and still hears the exit.
  trigger->SetEnabled(false);
  driver.Step(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"door exit player", "player exit door"})) << "disabling ends the pair";
  log.clear();
  // The boxes never parted, yet enabling makes a new pair, with one enter for each side.
  trigger->SetEnabled(true);
  driver.Step(0.016);
  EXPECT_EQ(log.size(), 2u);

  log.clear();
  // The pair is live at this point, so the step has to drop a pair whose collider is gone.
  Destroy(&trigger->gameObject());
  driver.Run(2, 0.016);  // a destroyed collider's pairs end without notice, and nothing breaks
  EXPECT_EQ(Physics::triggerPairCount(), 0u);
}

TEST_F(PhysicsTest, TwoSolidCollidersMakeNoPairAndTwoTriggersDo) {
  Box("a", {0, 0, 0}, {2, 2, 2});
  Box("b", {0.5f, 0, 0}, {2, 2, 2});
  driver.Step(0.016);
  EXPECT_EQ(Physics::triggerPairCount(), 0u);
  // Spans x -0.5 to 0.5 and y 0 to 1, so it overlaps both solids. The count of 2 is c with a and c
  // with b; a with b still makes none.
  Box("c", {0, 0.5f, 0}, {1, 1, 1}, true);
  driver.Step(0.016);
  EXPECT_EQ(Physics::triggerPairCount(), 2u);
}

TEST_F(PhysicsTest, RayCasts) {
  BoxCollider* wall = Box("wall", {5, 0, 0}, {2, 2, 2}, false, 8);  // x 4..6, y -1..1
  Box("far", {9, 0, 0}, {2, 2, 2}, false, 8);
  // Spans x 1.5 to 2.5, in front of the wall. Without the mask it would take the hits meant for
  // the wall.
  Box("other_layer", {2, 0, 0}, {1, 4, 4}, false, 3);
  const unsigned mask = Layers::Mask(8);
  struct Case {
    const char* what;
    Vec3 origin, dir;
    // Distance and collider are read just for expected hits, so the misses carry 0 and nullptr.
    float maxDistance;
    bool hit;
    float distance;
    const char* collider;
  };
  const float inf = INFINITY;
  // Distances are in world units whatever the direction's length: {10, 0, 0} still gives 4. A
  // start on the surface is a hit at 0, even when pointing away, while a start strictly inside
  // passes through: from x 5 the next box begins at 8, giving 3.
  const Case cases[] = {
      {"straight at the wall", {0, 0, 0}, {1, 0, 0}, inf, true, 4, "wall"},
      {"grazing the top face", {0, 1, 0}, {1, 0, 0}, inf, true, 4, "wall"},
      {"just above the top", {0, 1.001f, 0}, {1, 0, 0}, inf, false, 0, nullptr},
      {"too short", {0, 0, 0}, {1, 0, 0}, 3.5f, false, 0, nullptr},
      {"exactly long enough", {0, 0, 0}, {1, 0, 0}, 4, true, 4, "wall"},
      {"pointing away", {0, 0, 0}, {-1, 0, 0}, inf, false, 0, nullptr},
      {"starting inside skips that box", {5, 0, 0}, {1, 0, 0}, inf, true, 3, "far"},
      {"unnormalised direction", {0, 0, 0}, {10, 0, 0}, inf, true, 4, "wall"},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, false, 0, nullptr},
      {"down onto the wall", {5, 10, 0}, {0, -1, 0}, inf, true, 9, "wall"},
      {"starting on the top face inside its footprint", {5, 1, 0}, {1, 0, 0}, inf, true, 0, "wall"},
      {"starting on the near face, pointing in", {4, 0, 0}, {1, 0, 0}, inf, true, 0, "wall"},
      {"starting on the near face, pointing away", {4, 0, 0}, {-1, 0, 0}, inf, true, 0, "wall"},
      {"starting on an edge", {4, 1, 0}, {0, 0, 1}, inf, true, 0, "wall"},
      {"starting just inside the top face", {5, 0.999f, 0}, {1, 0, 0}, inf, true, 3, "far"},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, mask);
    EXPECT_EQ(got, c.hit) << c.what;
    // A wrong result is already reported above. Going on would read a hit that was not filled in,
    // or compare a name with nullptr.
    if (!got || !c.hit) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    EXPECT_EQ(hit.collider->name(), c.collider) << c.what;
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));  // every layer: the nearer box
  EXPECT_EQ(hit.collider->name(), "other_layer");
  ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {1, 0, 0}, hit, inf, mask));
  EXPECT_NEAR(hit.point.x, 4, 1e-4f);
  EXPECT_NEAR(hit.bounds.min().y, -1, 1e-5f);
  EXPECT_NEAR(hit.bounds.max().x, 6, 1e-5f);

  // A rotated box becomes its bounding box: turned 45 degrees about y, its x reach grows to sqrt 2.
  wall->transform().SetLocalEulerAngles({0, 45, 0});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, inf, mask));
  // The half diagonal of the 2 by 2 square is about 1.414, so the near side moves from 4 to about
  // 3.586.
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.0f), 1e-4f);
  // Disabled colliders are not hit.
  wall->SetEnabled(false);
  // The disabling counts at once, without a frame step.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, inf, mask));
  EXPECT_EQ(hit.collider->name(), "far");
}

TEST_F(PhysicsTest, SphereOverlapCountsSolidCollidersOnly) {
  Box("solid", {0, 0, 0}, {2, 2, 2});  // -1..1
  Box("trigger", {0, 0, 0}, {10, 10, 10}, true);
  // Same box as solid, so the layer alone tells them apart.
  Box("masked", {0, 0, 0}, {2, 2, 2}, false, 4);
  unsigned mask = Layers::Mask(0);
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.5f, mask));
  // The nearest point of the box is x 1, a gap of 0.5 that equals the radius. At 1.6 the gap is
  // 0.6 and the check fails.
  EXPECT_TRUE(Physics::CheckSphere({1.5f, 0, 0}, 0.5f, mask)) << "touching counts";
  EXPECT_FALSE(Physics::CheckSphere({1.6f, 0, 0}, 0.5f, mask));
  EXPECT_FALSE(Physics::CheckSphere({3, 0, 0}, 1.0f, mask)) << "the trigger around it does not count";
  EXPECT_TRUE(Physics::CheckSphere({1, 1, 1}, 0, mask)) << "radius 0: the point on a corner";
  // The box is 0.01 away. Squaring -1 unchecked would act like radius 1 and wrongly reach it.
  EXPECT_FALSE(Physics::CheckSphere({1.01f, 0, 0}, -1, mask)) << "negative radius: the point alone";
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.5f).size(), 2u) << "every layer: solid and masked";
}

TEST_F(PhysicsTest, BroadPhaseFindsExactlyTheBruteForcePairs) {
  std::mt19937 rng(7);
  // Boxes are spread widely along x and narrowly along z. They share the centre height 0, so they
  // all overlap in y and x and z decide.
  std::uniform_real_distribution<float> px(0, 3000), pz(0, 384), sz(1, 120);
  std::vector<Physics::Candidate> boxes;
  for (int i = 0; i < 300; ++i) {
    Physics::Candidate c;
    c.bounds = Bounds({px(rng), 0, pz(rng)}, {sz(rng), sz(rng), sz(rng)});
    c.trigger = i % 3 == 0;
    boxes.push_back(c);
  }
  boxes.push_back({Bounds({10, 0, 10}, {2, 2, 2}), true});  // touching neighbours along x
  boxes.push_back({Bounds({12, 0, 10}, {2, 2, 2}), false});
  // Pairs are held as smaller index first, so the search has to report them in that order to
  // match.
  std::set<std::pair<int, int>> expected;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
    for (int j = i + 1; j < static_cast<int>(boxes.size()); ++j)
      if ((boxes[i].trigger || boxes[j].trigger) && boxes[i].bounds.Intersects(boxes[j].bounds)) expected.insert({i, j});
  std::vector<std::pair<int, int>> found;
  Physics::FindTriggerPairs(boxes, found);
  std::set<std::pair<int, int>> got(found.begin(), found.end());
  // The set swallows repeats, so a pair reported twice shows up as a smaller size.
  EXPECT_EQ(got.size(), found.size()) << "no pair twice";
  EXPECT_EQ(got, expected);
  // The two boxes meet at x 11. This is asked for by index because the comparison above would also
  // pass if both methods took touching boxes as apart.
  EXPECT_TRUE(got.count({300, 301}));
}

TEST_F(PhysicsTest, TemplatesSetBoxFieldsAndAParentScalesTheBox) {
  RegisterPhysicsComponents();
  auto tmpl = Template::Parse(R"({"name": "door", "position": [100, 0, 0], "scale": [2, 1, 1], "layer": "colliders",
                                  "children": [{"name": "trigger", "components": [
                                    {"type": "BoxCollider", "center": [1, 0, 0], "size": [4, 2, 2], "isTrigger": true}]}]})",
                              "door");
  ASSERT_TRUE(tmpl);
  GameObject* go = Instantiate(*tmpl);
  ASSERT_TRUE(go);
  auto* box = go->GetComponentInChildren<BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger);
  // The parent's x scale of 2 applies to the child's centre and size: 100 + 1 * 2 = 102 and 4 * 2
  // = 8. The y scale is 1, so that size stays 2.
  Bounds b = box->bounds();
  EXPECT_NEAR(b.center.x, 102, 1e-4f);
  EXPECT_NEAR(b.size().x, 8, 1e-4f);
  EXPECT_NEAR(b.size().y, 2, 1e-4f);
}
