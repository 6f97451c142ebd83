// The controller reticle: stick steps at the reticle's speed (a diagonal no faster), the bounds
// that stop its target, the ease of the crosshair, one shot for two triggers pressed together,
// and hiding while the world is paused. Input comes from a scripted controller through the real
// key layer.

#include <gtest/gtest.h>

#include <cmath>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "combat/aiming/ShootableReticle.h"
#include "combat/shooting/Shootable.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "support/FakeRenderServices.h"

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr uint32_t STICK_R_UP = 1u << 24, STICK_R_RIGHT = 1u << 25, ZL = 1u << 8, ZR = 1u << 9;

class CameraRender final : public FakeRenderServices {
 public:
  engine::Camera* camera = nullptr;
  engine::Camera* WorldCamera() override { return camera; }
};

class ReticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    fake->AddController(0);
    ClockState::instance();
    Controls::instance();
    GameObject* go = GameObject::Create("reticle_root");
    crosshair = GameObject::Create("crosshair", &go->transform());
    crosshair->transform().SetLocalPosition({640, 360, 0});
    reticle = go->AddComponent<ShootableReticle>();
    reticle->reticle = &crosshair->transform();
    reticle->reticleSpeed = 640;
    Frame();
  }
  void TearDown() override {
    engine::Resets::RunAll();
  }
  void Frame() { driver.Step(0.015625); }
  void Hold(uint32_t actions) {
    fake->SetActions(0, actions);
    Frame();
  }

  engine::FrameDriver driver;
  engine::FakeInputDevice* fake = nullptr;
  GameObject* crosshair = nullptr;
  ShootableReticle* reticle = nullptr;
};

TEST_F(ReticleTest, ADiagonalStickMovesTheTargetAtTheReticleSpeed) {
  EXPECT_EQ(reticle->state(), ShootableReticle::State::Visible);
  const Vec3 start = reticle->target();
  Hold(STICK_R_UP | STICK_R_RIGHT);
  const Vec3 d = reticle->target() - start;
  EXPECT_NEAR(std::hypot(d.x, d.y), 10, 1e-3);  // 640 units a second for 1/64 s
  EXPECT_NEAR(d.x, d.y, 1e-4);
  // The crosshair eases toward its target: 1 - 0.8^dt of the way each step.
  const Vec3 pos = crosshair->transform().localPosition();
  EXPECT_GT(pos.x, start.x);
  EXPECT_LT(pos.x, reticle->target().x);

  // Bounds stop the target at their rectangle's edge.
  GameObject* bounds = GameObject::Create("bounds");
  auto* rt = bounds->AddComponent<engine::RectTransform>();
  rt->SetSizeDelta({1300, 740});  // x -650..650, y -370..370 around the centre pivot
  reticle->reticleBounds = rt;
  for (int i = 0; i < 30; ++i) Hold(STICK_R_UP | STICK_R_RIGHT);
  EXPECT_FLOAT_EQ(reticle->target().x, 650);
  EXPECT_FLOAT_EQ(reticle->target().y, 370);
}

TEST_F(ReticleTest, TwoTriggersTogetherFireOneShotAndAPausedWorldHidesIt) {
  CameraRender render;
  engine::ServiceScope<RenderServices> scope(&render);
  GameObject* camGo = GameObject::Create("camera");
  render.camera = camGo->AddComponent<engine::Camera>();
  GameObject* board = GameObject::Create("board");
  board->transform().SetPosition({0, 0, 100});
  auto* shape = board->AddComponent<Shootable>();
  int hits = 0;
  shape->onShoot.Subscribe([&](const Vec3&) { ++hits; });
  Frame();
  Hold(ZL | ZR);
  EXPECT_EQ(hits, 1);
  Hold(ZL | ZR);  // still held: no new press
  EXPECT_EQ(hits, 1);
  Hold(0);
  Hold(ZR);
  EXPECT_EQ(hits, 2);

  ClockState::PushPause(ClockState::Clock::World);
  Frame();
  EXPECT_EQ(reticle->state(), ShootableReticle::State::Hidden);
  EXPECT_FALSE(crosshair->activeSelf());
  ClockState::PopPause(ClockState::Clock::World);
  Frame();
  EXPECT_TRUE(crosshair->activeSelf());
}

}  // namespace
