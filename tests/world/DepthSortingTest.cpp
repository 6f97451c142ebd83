// Depth sorting: groups and layers, order along the camera's direction, retainZ against
// flattened objects, the paused World clock and the forced pass, self, canvas and manual
// sorters, and the exact quicksort.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingTarget.h"
#include "engine/render/SpriteRenderer.h"
#include "support/FakeRenderServices.h"
#include "world/CanvasSelfDepthSorter.h"
#include "world/DepthSortingElement.h"
#include "world/DepthSortingManager.h"
#include "world/ManualDepthSorter.h"
#include "world/SelfDepthSorter.h"

using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vec3;
using Group = DepthSortingElement::DepthGroup;

namespace {

// Stands in for a canvas by recording what a sorter writes to it. It is a component and a sorting
// target at once, so it can sit on the same object as the sorter under test.
class FakeCanvas : public engine::Component, public engine::SortingTarget {
 public:
  std::string layer;
  // Differs from the order the test expects, so a canvas that was never written to is noticed.
  int order = -1;
  void SetSortingLayerName(const std::string& name) override { layer = name; }
  void SetSortingOrder(int o) override { order = o; }
};

class WorldCameraServices : public FakeRenderServices {
 public:
  engine::Camera* camera = nullptr;
  engine::Camera* WorldCamera() override { return camera; }
};

// The driver is a member and so exists before SetUp creates the manager. The elements are made
// later, in the tests, and get their orders when a frame is stepped.
class DepthSorting : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject::Create("manager")->AddComponent<DepthSortingManager>();
  }
  // An element with cRend sprite renderers below it, each a little off its plane.
  DepthSortingElement* Element(const std::string& name, Vec3 pos, int cRend = 1, bool retainZ = true,
                               Group group = Group::Elements) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(pos);
    auto* dse = go->AddComponent<DepthSortingElement>();
    dse->retainZ = retainZ;
    dse->depthGroup = group;
    // Part i sits i * 0.5 behind the element's plane: five parts lie at local z 0, 0.5, 1, 1.5 and
    // 2.
    for (int i = 0; i < cRend; ++i) {
      GameObject* part = GameObject::Create(name + "_" + std::to_string(i), &go->transform());
      part->transform().SetLocalPosition({0, 0, static_cast<float>(i) * 0.5f});
      part->AddComponent<SpriteRenderer>();
    }
    return dse;
  }
  // The index follows the order in which Element made the parts. It is not range-checked.
  static int Order(DepthSortingElement* e, int i = 0) {
    return e->GetComponentsInChildren<SpriteRenderer>()[static_cast<size_t>(i)]->sortingOrder();
  }
  engine::FrameDriver driver;
};

}  // namespace

TEST_F(DepthSorting, FurtherAlongTheCameraGetsTheLowerOrderOnTheGroupLayer) {
  GameObject* cam = GameObject::Create("camera");
  cam->AddComponent<engine::Camera>();
  cam->transform().SetLocalEulerAngles({12, 0, 0});  // tilted down, looking along +z
  DepthSortingElement* front = Element("front", {0, 0, 10});
  DepthSortingElement* back = Element("back", {0, 0, 200});
  DepthSortingElement* terrain = Element("ground", {0, 0, 50}, 1, true, Group::Terrain);
  // With the 12 degree tilt the depths along the view are about 9.8 for front and 196 for back.
  // The furthest gets 0, so nearer things are drawn over it.
  driver.Step(0.016);
  EXPECT_EQ(Order(back), 0);
  EXPECT_EQ(Order(front), 1);
  EXPECT_EQ(Order(terrain), 0) << "each group is numbered on its own";
  auto* sr = front->GetComponentInChildren<SpriteRenderer>();
  EXPECT_EQ(sr->sortingLayerName(), "Elements");
  EXPECT_EQ(terrain->GetComponentInChildren<SpriteRenderer>()->sortingLayerName(), "Terrain");

  // The area's world camera wins over the main camera: looking along -z turns the order round.
  WorldCameraServices services;
  GameObject* worldCam = GameObject::Create("world_camera");
  services.camera = worldCam->AddComponent<engine::Camera>();
  // Along -z the depths become -10 for front and -200 for back, so front is now the further one.
  // The main camera is still in the scene and would give the old order.
  worldCam->transform().SetLocalEulerAngles({0, 180, 0});
  RenderServices::Set(&services);
  driver.Step(0.016);
  EXPECT_EQ(Order(front), 0);
  EXPECT_EQ(Order(back), 1);
}

TEST_F(DepthSorting, RetainZSharesOneOrderAndAFlattenedObjectOrdersItsRenderers) {
  DepthSortingElement* kept = Element("kept", {0, 0, 100}, 5, true);
  DepthSortingElement* flat = Element("flat", {0, 0, 50}, 5, false);
  DepthSortingElement* near = Element("near", {0, 0, 10});
  // Going from the back, kept at 100 comes first, then flat at 50, then near at 10.
  driver.Step(0.016);  // no camera: world forward
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Order(kept, i), 0) << i;
  // The flattened one takes 1..5, its part furthest back (the last, at local z 2) first.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Order(flat, i), 5 - i) << i;
  // Kept uses up a single number for its five renderers and flat uses five, so the next free one
  // is 0 + 1 + 5 = 6.
  EXPECT_EQ(Order(near), 6);
  // The parts started at z 50 to 52 and now share the element's plane. Their orders still reflect
  // the old offsets, so the depths must be read before the flattening.
  for (auto* sr : flat->GetComponentsInChildren<SpriteRenderer>()) EXPECT_FLOAT_EQ(sr->transform().position().z, 50);
  // With retainZ the last part keeps its place: 100 + 4 * 0.5.
  EXPECT_FLOAT_EQ(kept->GetComponentsInChildren<SpriteRenderer>()[4]->transform().position().z, 102);
}

TEST_F(DepthSorting, APausedWorldClockChangesNothingExceptAfterAForcedPass) {
  DepthSortingElement* a = Element("a", {0, 0, 10});
  DepthSortingElement* b = Element("b", {0, 0, 20});
  driver.Step(0.016);
  EXPECT_EQ(Order(a), 1);
  EXPECT_EQ(Order(b), 0);

  // Pauses are pushed and popped in pairs; the matching pop is near the end of the test.
  ClockState::PushPause(ClockState::Clock::World);
  // At 30 the element lies behind b at 20, so a running sort would swap the two orders.
  a->transform().SetLocalPosition({0, 0, 30});
  GameObject* added = GameObject::Create("hat", &a->transform());
  auto* hat = added->AddComponent<SpriteRenderer>();
  driver.Run(3, 0.016);
  EXPECT_EQ(Order(a), 1);
  EXPECT_EQ(Order(b), 0);
  EXPECT_EQ(hat->sortingLayerName(), "Default") << "no re-collection while paused";

  // The request is a static flag that the next pass clears, and it works even though the clock is
  // still paused.
  DepthSortingManager::ForceUpdateOneTime();
  driver.Step(0.016);
  EXPECT_FALSE(DepthSortingManager::s_fForceUpdate);
  EXPECT_EQ(Order(a), 0);
  EXPECT_EQ(Order(b), 1);
  EXPECT_EQ(hat->sortingLayerName(), "Elements") << "the forced frame re-collects a marked element";
  // The new renderer shares its element's order, since Element sets retainZ by default.
  EXPECT_EQ(hat->sortingOrder(), 0);

  // Back in front of b, which should give order 1. It stays at 0 until the clock runs again.
  a->transform().SetLocalPosition({0, 0, 10});
  driver.Run(2, 0.016);
  EXPECT_EQ(Order(a), 0) << "one forced pass only";
  ClockState::PopPause(ClockState::Clock::World);
  driver.Step(0.016);
  EXPECT_EQ(Order(a), 1);
}

TEST_F(DepthSorting, GroupNoneIsNeverSortedAndDestroyedElementsLeave) {
  // At z 500 it would be the furthest of all and take order 0 if it were sorted.
  DepthSortingElement* none = Element("none", {0, 0, 500}, 1, true, Group::None);
  DepthSortingElement* a = Element("a", {0, 0, 10});
  DepthSortingElement* b = Element("b", {0, 0, 20});
  // An arbitrary mark that a sort of three elements would not produce, so a write by the manager
  // would show.
  none->GetComponentInChildren<SpriteRenderer>()->SetSortingOrder(77);
  driver.Step(0.016);
  EXPECT_EQ(Order(none), 77);
  EXPECT_EQ(none->GetComponentInChildren<SpriteRenderer>()->sortingLayerName(), "Default");
  // b has 0 and a has 1, so the unsorted element has not used up a number either.
  EXPECT_EQ(Order(a), 1);
  engine::Destroy(&b->gameObject());
  driver.Run(2, 0.016);
  // a moves up to 0 once b is gone, which shows that the orders are counted afresh and leave no
  // gap.
  EXPECT_EQ(Order(a), 0);
  EXPECT_EQ(DepthSortingElement::GroupList(Group::Elements).size(), 1u);
}

TEST_F(DepthSorting, SelfSortersFollowTheirParentsAfterTheParentsSettled) {
  DepthSortingElement* back = Element("back", {0, 0, 100});
  DepthSortingElement* body = Element("body", {0, 0, 10});
  auto* bodySprite = body->GetComponentInChildren<SpriteRenderer>();
  // A chain: glow follows spark, spark follows the body; the glow is made last, so the list
  // walk (last to first) meets it before its parent.
  GameObject* spark = GameObject::Create("spark");
  auto* sparkSprite = spark->AddComponent<SpriteRenderer>();
  auto* sparkSorter = spark->AddComponent<SelfDepthSorter>();
  sparkSorter->parent = bodySprite;
  // The offset is added to the parent's order after that has settled: body 1, spark 1 + 1 = 2,
  // glow 2 + 2 = 4. Reading spark too early would leave glow with a wrong sum.
  sparkSorter->orderOffset = 1;
  GameObject* glow = GameObject::Create("glow");
  auto* glowSprite = glow->AddComponent<SpriteRenderer>();
  auto* glowSorter = glow->AddComponent<SelfDepthSorter>();
  glowSorter->parent = sparkSprite;
  glowSorter->orderOffset = 2;
  GameObject* canvasGo = GameObject::Create("bubble");
  auto* canvas = canvasGo->AddComponent<FakeCanvas>();
  // No offset is set, so the canvas ends on exactly the order of glow.
  canvasGo->AddComponent<CanvasSelfDepthSorter>()->parent = glowSprite;
  GameObject* manualGo = GameObject::Create("sign");
  auto* manualSprite = manualGo->AddComponent<SpriteRenderer>();
  auto* manual = manualGo->AddComponent<ManualDepthSorter>();
  manual->depthGroup = Group::Letterbox;
  // The largest signed 16-bit value. It must reach the renderer as given, with no renumbering
  // within the group.
  manual->orderInGroup = 32767;

  driver.Step(0.016);
  EXPECT_EQ(bodySprite->sortingOrder(), 1);
  EXPECT_EQ(sparkSprite->sortingOrder(), 2);
  EXPECT_EQ(glowSprite->sortingOrder(), 4);
  EXPECT_EQ(glowSprite->sortingLayerName(), "Elements");
  EXPECT_EQ(canvas->order, 4) << "a canvas follows a renderer that was settled in the same pass";
  EXPECT_EQ(canvas->layer, "Elements");
  EXPECT_EQ(manualSprite->sortingOrder(), 32767);
  EXPECT_EQ(manualSprite->sortingLayerName(), "Letterbox");
  (void)back;

  // Without a parent a sorter changes nothing; destroyed sorters leave the list.
  glowSorter->parent = nullptr;
  glowSprite->SetSortingOrder(-5);
  engine::Destroy(spark);
  driver.Run(2, 0.016);
  EXPECT_EQ(glowSprite->sortingOrder(), -5);
  // Glow's sorter is the one left. The canvas and manual sorters still exist but are not counted
  // in this list.
  EXPECT_EQ(SelfDepthSorter::liveSorters().size(), 1u);
}

// Needs no scene or fixture, since SortOrder works on plain numbers.
TEST(DepthSortOrder, TheExactQuicksort) {
  struct Case {
    // The result lists indexes into keys, from the largest key to the smallest: keys 1, 2, 3 give
    // 2, 1, 0. The tie cases pin the procedure itself. A stable sort would give 0, 1, 2 for three
    // equal keys, not 0, 2, 1, so a library sort cannot simply take its place.
    const char* what;
    std::vector<float> keys;
    std::vector<int> order;
  };
  // NaN compares false with every number, so a bare comparison would not give it a fixed place;
  // the case below puts it last, after -5.
  const float nan = std::nanf("");
  const Case cases[] = {
      {"empty", {}, {}},
      {"one", {3}, {0}},
      {"descending", {1, 2, 3}, {2, 1, 0}},
      {"already sorted", {3, 2, 1}, {0, 1, 2}},
      {"NaN counts as smallest", {nan, 1, -5}, {1, 2, 0}},
      {"equal keys land where the procedure puts them", {5, 5, 5}, {0, 2, 1}},
      {"equal keys among others", {2, 7, 2, 7}, {3, 1, 0, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(DepthSortingElement::SortOrder(c.keys), c.order) << c.what;
}
