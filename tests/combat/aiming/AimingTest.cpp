// Props that react to shots (through the real shot of their shape and the real emitters), and
// the floor and wall touch planes driven by the pointer through the real area services.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "combat/GameCreatorServices.h"
#include "combat/aiming/ShotReactiveProps.h"
#include "combat/aiming/TouchDetectors.h"
#include "combat/shooting/Shootable.h"
#include "engine/Engine.h"
#include "engine/anim/FakeAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "render/GameRenderServices.h"
#include "render/particles/SpriteParticle.h"
#include "support/FakeRenderServices.h"
#include "world/areas/GameWaaServices.h"
#include "world/scene/WorldInteraction.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Steps a simulated engine by hand and checks what shots and pointer presses cause. The prop tests
// build an inactive prop, fill in its fields, activate it, run a frame and then call FakeOnShoot
// on the child shape, so the hit reaches the prop through that shape. The plane tests instead
// write the static pointer fields of WorldInteraction and step a frame, and two detectors append
// what they report to a shared list. Clock pauses, pointer fields and the touching flag are static
// state, so tests change them in a fixed order and TearDown runs the engine's resets.
class AimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    Frame();
  }
  // Runs before the fixture's members are destroyed, so the driver and the service scopes still
  // exist during the resets.
  void TearDown() override {
    engine::Resets::RunAll();
  }
  // A step is 1/64 s, which binary floating point holds exactly, so clock times add up without
  // rounding.
  void Frame() { driver.Step(0.015625); }

  // A prop with a square shape and a sprite renderer as children, shot through its shape.
  template <typename Prop>
  Prop& PropWithShape(GameObject*& shapeObject) {
    // The root starts inactive because tests set the prop's fields after this returns; they then
    // call SetActive(true) themselves.
    GameObject* go = GameObject::Create("prop", nullptr, false);
    shapeObject = GameObject::Create("shape", &go->transform());
    shapeObject->AddComponent<Shootable>();
    GameObject::Create("picture", &go->transform())->AddComponent<engine::SpriteRenderer>();
    return *go->AddComponent<Prop>();
  }
  static SpriteParticle& Emitter(const char* name) {
    auto* sp = GameObject::Create(name)->AddComponent<SpriteParticle>();
    // With spawn triggering off, isTriggered() can only turn true through a shot.
    sp->triggerOnSpawn = false;
    return *sp;
  }

  GameRenderServices renderServices;
  // Declared after the services whose address it takes, so it is destroyed before them.
  engine::ServiceScope<RenderServices> renderScope{&renderServices};
  engine::FrameDriver driver;
};

TEST_F(AimingTest, AThreeStateBreakableBreaksInTwoShotsAndItsEffectsPlayOnce) {
  GameObject* shape = nullptr;
  Breakable& prop = PropWithShape<Breakable>(shape);
  prop.stateSpriteNames = {"crate_whole", "crate_cracked", "crate_broken"};
  GameObject* lid = GameObject::Create("lid", &prop.transform());
  prop.removeAfterLastState = lid;
  SpriteParticle& splinters = Emitter("splinters");
  prop.destroyedParticles = &splinters.gameObject();
  prop.gameObject().SetActive(true);
  Frame();
  EXPECT_EQ(prop.stateIndex(), 0);
  Shootable* s = shape->GetComponent<Shootable>();

  // Three sprite names give indices 0 to 2, yet the index ends at 3, one past the last name. The
  // second shot reaches 2, hides the lid and fires the splinters; the third moves to 3 without
  // firing them again, and the fourth changes nothing.
  struct Step {
    int state;
    bool lidShown, splintersFly;
  } steps[] = {{1, true, false}, {2, false, true}, {3, false, false}, {3, false, false}};
  for (const Step& step : steps) {
    s->FakeOnShoot();
    EXPECT_EQ(prop.stateIndex(), step.state);
    EXPECT_EQ(lid->activeSelf(), step.lidShown) << step.state;
    EXPECT_EQ(splinters.isTriggered(), step.splintersFly) << step.state;
    // Clears the flag so that the next step sees only its own shot's effect.
    splinters.Untrigger();
  }
}

TEST_F(AimingTest, ABreakableWaitsForItsHitAnimationToEnd) {
  GameObject* shape = nullptr;
  Breakable& prop = PropWithShape<Breakable>(shape);
  prop.stateSpriteNames = {"a", "b", "c"};
  auto* ator = GameObject::Create("anim", &prop.transform())->AddComponent<engine::FakeAnimator>();
  ator->AddState("rest");
  ator->AddState("hit");
  ator->SetCurrentState("rest");
  prop.gameObject().SetActive(true);
  Frame();
  Shootable* s = shape->GetComponent<Shootable>();
  s->FakeOnShoot();
  EXPECT_EQ(prop.stateIndex(), 1);
  // The state is set by hand to stand for a hit in progress. The shot made meanwhile is dropped,
  // not queued: after the return to rest, one more shot gives 2, not 3.
  ator->SetCurrentState("hit");
  s->FakeOnShoot();
  EXPECT_EQ(prop.stateIndex(), 1) << "a hit still plays: only the sound";
  ator->SetCurrentState("rest");
  s->FakeOnShoot();
  EXPECT_EQ(prop.stateIndex(), 2);
}

TEST_F(AimingTest, AShatterableEmitsAndHidesOnEveryShot) {
  GameObject* shape = nullptr;
  Shatterable& prop = PropWithShape<Shatterable>(shape);
  auto* sp = prop.gameObject().AddComponent<SpriteParticle>();
  sp->triggerOnSpawn = false;
  GameObject* glass = GameObject::Create("glass", &prop.transform());
  prop.removeOnHit = glass;
  prop.particleDuration = 0.5f;
  prop.gameObject().SetActive(true);
  Frame();
  // Nothing shows the glass again between shots, so the second pass proves that the emitter still
  // fires when the object is already hidden.
  for (int shot = 0; shot < 2; ++shot) {
    shape->GetComponent<Shootable>()->FakeOnShoot();
    EXPECT_FALSE(glass->activeSelf());
    EXPECT_TRUE(sp->isTriggered()) << shot;
    // No frame runs inside the loop, so the World clock stands still and both shots expect the
    // same end time.
    EXPECT_DOUBLE_EQ(sp->untriggerTime(), ClockState::T(ClockState::Clock::World) + 0.5);
    sp->Untrigger();
  }
}

// The floor and back wall of an area 1024 wide, seen by a camera above the floor, with the
// pointer held where a world point shows.
class TouchPlanes : public AimingTest {
 protected:
  class CameraRender final : public FakeRenderServices {
   public:
    engine::Camera* camera = nullptr;
    engine::Camera* WorldCamera() override { return camera; }
  };

  void SetUp() override {
    AimingTest::SetUp();
    GameObject* camGo = GameObject::Create("camera");
    camGo->transform().SetPosition({512, 200, -600});
    camera = camGo->AddComponent<engine::Camera>();
    render.camera = camera;
    GameObject* ground = GameObject::Create("ground_toucher");
    // The quarter turn lays the polygon flat: its local y of 0 to 384 becomes depth along world z.
    ground->transform().SetLocalEulerAngles({90, 0, 0});
    creator.AddTouchDetector(*ground, false, {{-256, 0}, {1280, 0}, {1280, 384}, {-256, 384}},
                             [this](const Vec3& p) { reports.push_back({"floor", p}); });
    GameObject* wall = GameObject::Create("wall_toucher");
    // One unit behind the floor's far edge at 384.
    wall->transform().SetLocalPosition({0, 0, 385});
    creator.AddTouchDetector(*wall, true, {{-256, 0}, {1280, 0}, {1280, 1000}, {-256, 1000}},
                             [this](const Vec3& p) { reports.push_back({"wall", p}); });
    Frame();
  }
  void PointAt(Vec3 world) {
    const Vec3 s = camera->WorldToScreenPoint(world);
    WorldInteraction::s_posPointer = {s.x, s.y};
  }
  void PointOff() { WorldInteraction::s_posPointer = {-100000, -100000}; }

  struct Report {
    std::string plane;
    Vec3 pos;
  };
  // The detectors' callbacks write here through the captured fixture; tests clear it between
  // phases so that counts cover one phase.
  std::vector<Report> reports;
  CameraRender render;
  engine::ServiceScope<RenderServices> cameraScope{&render};
  GameWaaServices waa;
  engine::ServiceScope<WaaServices> waaScope{&waa};
  GameCreatorServices creator;
  engine::Camera* camera = nullptr;
};

TEST_F(TouchPlanes, APressStartsATouchThatFollowsTheDragAcrossBothPlanes) {
  PointAt({400, 0, 100});
  WorldInteraction::s_fPointerDown = true;
  Frame();  // the press shoots the floor; its report comes in this frame
  ASSERT_FALSE(reports.empty());
  // The first frame may bring more than one report, so only the latest is checked.
  EXPECT_EQ(reports.back().plane, "floor");
  // The tolerance allows for the trip from world to screen and back.
  EXPECT_NEAR(reports.back().pos.x, 400, 0.1);
  EXPECT_NEAR(reports.back().pos.z, 100, 0.1);

  // Off both planes: the touch goes on without reports.
  reports.clear();
  PointOff();
  Frame();
  Frame();
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(GroundTouchDetector::isTouching);

  // Onto the wall at height 300: reported at its foot.
  PointAt({700, 300, 385});
  Frame();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].plane, "wall");
  EXPECT_NEAR(reports[0].pos.x, 700, 0.1);
  // The height of 300 is dropped entirely, hence the exact comparison.
  EXPECT_EQ(reports[0].pos.y, 0);
  EXPECT_NEAR(reports[0].pos.z, 385, 0.1);

  // A paused world reports nothing; release ends the touch.
  reports.clear();
  // The pointer is still down and on the wall, so the pause alone accounts for the silence.
  ClockState::PushPause(ClockState::Clock::World);
  Frame();
  EXPECT_TRUE(reports.empty());
  ClockState::PopPause(ClockState::Clock::World);
  WorldInteraction::s_fPointerDown = false;
  Frame();
  EXPECT_FALSE(GroundTouchDetector::isTouching);
  // The same spot reported while pressed; with the pointer up it must not.
  PointAt({400, 0, 100});
  Frame();
  EXPECT_TRUE(reports.empty());
}

TEST_F(TouchPlanes, APressOnAnotherShapeStartsNoTouch) {
  GameObject* sign = GameObject::Create("sign");
  // The line from the camera through this point would go on to meet the wall at a height of about
  // 36, so the sign really does stand in front of a touch plane.
  sign->transform().SetPosition({400, 100, 0});
  auto* s = sign->AddComponent<Shootable>();
  int hits = 0;
  s->onShoot.Subscribe([&](const Vec3&) { ++hits; });
  Frame();
  PointAt({400, 100, 0});
  WorldInteraction::s_fPointerDown = true;
  Frame();
  // A second frame with the pointer held must neither count another hit nor start a touch late.
  Frame();
  EXPECT_EQ(hits, 1);
  EXPECT_FALSE(GroundTouchDetector::isTouching);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
