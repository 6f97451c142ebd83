// The camera shake's decaying sine on the World clock, the combat camera that adds it, and the
// screen-shake service that reaches the shake made last.

#include <gtest/gtest.h>

#include <cmath>

#include "app/ClockState.h"
#include "combat/GameCombatServices.h"
#include "combat/camera/CameraCombat.h"
#include "combat/camera/CameraShake.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"

namespace {

using Clock = ClockState::Clock;
using Style = CameraShake::ShakeStyle;

class CameraShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    Frame();
  }
  void TearDown() override { engine::Resets::RunAll(); }
  // Steps exact binary fractions of a second, so World-clock times add up without rounding.
  void Frame(double dt = 0.015625) { driver.Step(dt); }
  void RunFor(double seconds) {
    const double end = ClockState::T(Clock::World) + seconds;
    while (ClockState::T(Clock::World) < end - 1e-9) Frame();
  }

  engine::FrameDriver driver;
};

TEST_F(CameraShakeTest, ShakesOnlyFromThreeHundredthsOfASecond) {
  struct Case {
    float duration;
    bool shakes;
  } cases[] = {{0.02f, false}, {0.0299f, false}, {0.03f, true}, {0.5f, true}};
  for (const Case& c : cases) {
    CameraShake shake;
    shake.Shake(20, c.duration, Style::Horizontal);
    EXPECT_EQ(shake.isShaking(), c.shakes) << c.duration;
    Frame();  // one step in, the sine is away from its zero at the end
    if (c.shakes && c.duration > 0.1f) {
      EXPECT_NE(shake.DposUpdateShake().x, 0.0f) << c.duration;
    }
  }
}

TEST_F(CameraShakeTest, OffsetFallsLinearlyAndOscillatesEightTimesASecondFromTheEnd) {
  CameraShake shake;
  shake.Shake(20, 0.5f, Style::Horizontal);
  const double start = ClockState::T(Clock::World);
  RunFor(0.1875);  // r = 0.3125: 12.5 * sin(5 pi) = 0
  EXPECT_NEAR(shake.DposUpdateShake().x, 0.0f, 1e-3f);
  RunFor(0.0625);  // r = 0.25: 10 * sin(4 pi) = 0
  EXPECT_NEAR(ClockState::T(Clock::World) - start, 0.25, 1e-9);
  EXPECT_NEAR(shake.DposUpdateShake().x, 0.0f, 1e-3f);
  RunFor(0.03125);  // r = 0.21875: 8.75 * sin(3.5 pi) = -8.75
  const engine::Vec3 d = shake.DposUpdateShake();
  EXPECT_NEAR(d.x, -8.75f, 1e-3f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_EQ(d.z, 0.0f);
  RunFor(0.25);  // past the end: exactly zero
  EXPECT_EQ(shake.DposUpdateShake(), engine::Vec3(0, 0, 0));
}

TEST_F(CameraShakeTest, StylesSetTheDirection) {
  CameraShake shake;
  shake.Shake(20, 0.5f, Style::Vertical);
  RunFor(0.03125);  // r = 0.46875: 18.75 * sin(7.5 pi) = -18.75
  EXPECT_NEAR(shake.DposUpdateShake().y, -18.75f, 1e-3f);
  EXPECT_EQ(shake.DposUpdateShake().x, 0.0f);
  // An unknown style keeps the previous direction.
  shake.Shake(20, 0.5f, static_cast<Style>(7));
  RunFor(0.03125);
  EXPECT_NEAR(shake.DposUpdateShake().y, -18.75f, 1e-3f);
  // Two random directions in a row differ and have unit length.
  engine::Random::InitState(5);
  shake.Shake(20, 0.5f, Style::Anywhere);
  RunFor(0.03125);
  const engine::Vec3 a = shake.DposUpdateShake();
  shake.Shake(20, 0.5f, Style::Anywhere);
  RunFor(0.03125);
  const engine::Vec3 b = shake.DposUpdateShake();
  EXPECT_NEAR(std::hypot(a.x, a.y), 18.75f, 1e-2f);
  EXPECT_NEAR(std::hypot(b.x, b.y), 18.75f, 1e-2f);
  EXPECT_GT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y), 0.1f);
}

TEST_F(CameraShakeTest, CombatCameraAddsTheShakeAndHoldsStillWhileTheWorldIsPaused) {
  engine::GameObject* go = engine::GameObject::Create("combat_camera");
  go->transform().SetPosition({100, 50, -300});
  auto* cam = go->AddComponent<CameraCombat>();
  EXPECT_EQ(CameraShake::instance, &cam->shake());  // the camera made last is shaken
  GameCombatServices services;
  services.Shake(20, 0.5f, 0);
  RunFor(0.03125);
  EXPECT_NEAR(go->transform().position().x, 100 - 18.75f, 1e-2f);
  RunFor(0.0625);
  const engine::Vec3 held = go->transform().position();
  ClockState::PushPause(Clock::World);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(go->transform().position(), held);
  ClockState::PopPause(Clock::World);
  RunFor(1);
  EXPECT_EQ(go->transform().position(), engine::Vec3(100, 50, -300));
}

// The area puts the camera's rig in place after the camera is made: the camera stays where the
// template put it within the rig, and shakes about that place.
TEST_F(CameraShakeTest, CombatCameraStaysInItsRigWhenTheRigIsPlacedLater) {
  engine::GameObject* rig = engine::GameObject::Create("camera_rig");
  engine::GameObject* go = engine::GameObject::Create("combat_camera", &rig->transform());
  go->transform().SetLocalPosition({0, 40, 0});
  auto* cam = go->AddComponent<CameraCombat>();
  rig->transform().SetPosition({512, 100, -900});
  Frame();
  EXPECT_EQ(go->transform().position(), engine::Vec3(512, 140, -900));
  GameCombatServices services;
  services.Shake(20, 0.5f, 1);
  RunFor(0.03125);
  EXPECT_NEAR(go->transform().position().y, 140 - 18.75f, 1e-2f);
  RunFor(1);
  EXPECT_EQ(go->transform().position(), engine::Vec3(512, 140, -900));
  EXPECT_EQ(cam->basePosition(), engine::Vec3(0, 40, 0));
}

TEST_F(CameraShakeTest, ServiceShakesTheNewestShakeAndNothingWithoutOne) {
  GameCombatServices services;
  services.Shake(20, 0.5f, 0);  // no camera shakes yet: nothing to do
  auto follow = services.NewCameraShake();
  services.Shake(20, 0.5f, 1);
  RunFor(0.03125);
  EXPECT_NEAR(follow->DposUpdateShake().y, -18.75f, 1e-3f);
  // A null service's shake never moves.
  auto still = CombatServices::Null().NewCameraShake();
  EXPECT_EQ(still->DposUpdateShake(), engine::Vec3(0, 0, 0));
}

}  // namespace
