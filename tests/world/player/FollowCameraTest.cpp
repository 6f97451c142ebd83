// The follow camera on the demo's street: the cut of an area load, the jump beyond its range
// against the spring within it, the interest that leans the view and holds jumps back, the view
// held inside the area's edges and centred in an area narrower than the view, and the shake.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "combat/CameraShake.h"
#include "data/MWaa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerTestFixture.h"

using namespace playertest;

namespace {

class FollowCam : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    ASSERT_NE(MakePlayer(), nullptr);
    Place({1500, 0, 150});
    Load("cinder_flats");
    cam = Camera();
    ASSERT_NE(cam, nullptr);
  }
  float CamX() const { return Camera()->transform().position().x; }
  // Moves the player and lets the camera settle.
  void Settle(float x, int frames = 240) {
    Place({x, 0, 150});
    Frames(frames);
  }
  // An element of the street whose record asks the camera to look at it.
  void AddInterest(float x) {
    interestRecord = std::make_unique<MWaa::MElement>("sign", StringMap{}, "cinder_flats");
    interestRecord->SetString("interesting", "1");
    engine::GameObject* go = engine::GameObject::Create("sign", waa->elementParent.get() ? &waa->elementParent->transform() : nullptr);
    go->transform().SetPosition({x, 0, 300});
    go->AddComponent<Element>()->SetElement(interestRecord.get());
  }
  FollowCamera* cam = nullptr;
  std::unique_ptr<MWaa::MElement> interestRecord;
};

TEST_F(FollowCam, TheAreaLoadCutsToThePlayerAndTheDeadZoneKeepsTheCameraStill) {
  // The street's start (x 300) lies within half a view of the left edge: the view is held there.
  EXPECT_NEAR(Pos().x, 300, 0.01f);
  const float leftmost = CamX();
  EXPECT_GT(leftmost, 300);

  Waa::TeleportWithPoint("cinder_flats", Vec3{1500, 0, 150}, false);
  Waa::ForceNextTeleport();
  state->request = Waa::waareqTeleport();
  FramesUntilLoaded();
  EXPECT_NEAR(CamX(), 1500, 0.01f) << "the load's cut puts the camera on its target at once";
  Settle(1440, 60);
  EXPECT_NEAR(CamX(), 1500, 0.01f) << "a step inside the dead zone moves nothing";
}

TEST_F(FollowCam, ATargetBeyondTheRangeJumpsAndOneWithinItFollowsOnTheSpring) {
  // 500 to the right: the target moves far more than 100, and the camera lands on it at once.
  Place({2000, 0, 150});
  Frames(1);
  const float zone = 2000 - CamX();  // the dead zone's half width
  EXPECT_GT(zone, 50);
  EXPECT_LT(zone, 300);
  const float landed = CamX();
  Frames(5);
  EXPECT_NEAR(CamX(), landed, 0.01f) << "a jump leaves nothing for the spring";

  // 60 further: within range, the spring takes it over several frames.
  Place({2060, 0, 150});
  Frames(1);
  EXPECT_GT(CamX(), landed + 0.01f);
  EXPECT_LT(CamX(), landed + 60 - 0.01f);
  Frames(120);
  EXPECT_NEAR(CamX(), landed + 60, 0.05f);
}

TEST_F(FollowCam, AnInterestLeansTheViewAndHoldsTheJumpBackUntilTheTargetIsNear) {
  Settle(1500);
  const float plain = CamX();
  AddInterest(1800);
  Frames(120);
  EXPECT_TRUE(cam->fHadInterest());
  EXPECT_NEAR(cam->xInterest(), 1650, 0.01f) << "half way from the player to the element";
  EXPECT_NEAR(cam->uInterest(), 1, 1e-6f);
  EXPECT_NEAR(CamX(), 1650, 0.05f);
  EXPECT_GT(CamX(), plain + 100);

  // A far move away from the interest: the view slides instead of jumping.
  Place({2700, 0, 150});
  Frames(1);
  const float moved = CamX() - 1650;
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 100) << "a jump would have moved the camera several hundred units";
  Frames(240);
  EXPECT_FALSE(cam->fHadInterest());
  EXPECT_GT(CamX(), 2000);
}

TEST_F(FollowCam, AnAreaNarrowerThanTheViewKeepsTheCameraCentred) {
  waa->leftEdge = 100;
  waa->rightEdge = 400;
  for (float x : {120.0f, 250.0f, 390.0f}) {
    SCOPED_TRACE(x);
    Settle(x);
    EXPECT_NEAR(CamX(), 250, 0.05f);
  }
}

TEST_F(FollowCam, TheViewStaysInsideTheEdgesAndTheShakeAddsItsOffsetOnTop) {
  Settle(20);
  const float leftmost = CamX();
  Settle(300);
  EXPECT_NEAR(CamX(), leftmost, 0.05f) << "both are held at the left edge";
  EXPECT_GT(leftmost, 200);

  ASSERT_EQ(CameraShake::instance, &cam->camshake());
  cam->camshake().Shake(10, 1, 1);
  Frames(3);
  const engine::Vec3 shaken = cam->transform().position();
  EXPECT_NEAR(shaken.x, leftmost, 0.05f) << "a vertical shake";
  EXPECT_GT(std::fabs(shaken.y - cam->posBaseLast().y), 0.01f);
  Frames(90);
  EXPECT_NEAR(cam->transform().position().y, cam->posBaseLast().y, 1e-4f) << "the shake has ended";
}

}  // namespace
