// The follow camera on the demo's street: the cut of an area load, the jump beyond its range
// against the spring within it, the interest that leans the view and holds jumps back, the view
// held inside the area's edges and centred in an area narrower than the view, and the shake.

#include <gtest/gtest.h>

#include <cmath>

#include "combat/GameCombatServices.h"
#include "data/records/MWaa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerTestFixture.h"

using namespace playertest;

namespace {

class FollowCam : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    CombatServices::Set(&combat);  // the area's camera takes its shake from the combat service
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
  // Makes an element of the street interesting to the camera; its centre x.
  float MarkInteresting(const std::string& id) {
    Element* element = waa->ElementForId(id);
    if (!element || !element->element()) return -1;
    element->element()->SetString("interesting", "1");
    Vec3 pos;
    return waa->FGetNearestInterestPosition(element->transform().position().x, pos) ? pos.x : -1;
  }
  void TearDown() override {
    PlayerFixture::TearDown();
    CombatServices::Set(nullptr);
  }
  GameCombatServices combat;
  FollowCamera* cam = nullptr;
};

TEST_F(FollowCam, TheAreaLoadCutsToThePlayerAndTheDeadZoneKeepsTheCameraStill) {
  // The street's start (x 300) lies within half a view of the left edge: the view is held there.
  EXPECT_NEAR(Pos().x, 300, 0.01f);
  const float leftmost = CamX();
  EXPECT_GT(leftmost, 300);

  // Far from the interesting deputy (x 1100).
  Waa::TeleportWithPoint("cinder_flats", Vec3{2400, 0, 150}, false);
  Waa::ForceNextTeleport();
  state->request = Waa::waareqTeleport();
  FramesUntilLoaded();
  EXPECT_NEAR(CamX(), 2400, 0.01f) << "the load's cut puts the camera on its target at once";
  Settle(2460, 60);
  EXPECT_NEAR(CamX(), 2400, 0.01f) << "a step inside the dead zone moves nothing";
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
  Settle(1400);
  const float ix = MarkInteresting("deputy");
  ASSERT_GT(ix, 0);
  ASSERT_LT(std::fabs(ix - 1400), 500) << "the deputy stands within the view";
  Frames(120);
  EXPECT_TRUE(Camera()->fHadInterest());
  EXPECT_NEAR(Camera()->xInterest(), 1400 + (ix - 1400) / 2, 0.01f) << "half way from the player to the element";
  EXPECT_NEAR(Camera()->uInterest(), 1, 1e-6f);
  EXPECT_NEAR(CamX(), 1400 + (ix - 1400) / 2, 0.05f);

  // A far move away from the interest: the view slides instead of jumping.
  const float before = CamX();
  Place({2600, 0, 150});
  Frames(1);
  const float moved = CamX() - before;
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 100) << "a jump would have moved the camera more than a thousand units";
  Frames(240);
  EXPECT_FALSE(Camera()->fHadInterest());
  EXPECT_GT(CamX(), 2300);
}

TEST_F(FollowCam, WhileThePlayersInputIsDisabledTheViewTurnsFullyToTheInterest) {
  Settle(1400);
  const float ix = MarkInteresting("deputy");
  ASSERT_GT(ix, 0);
  Controls::PushDisablePlayerKeys(10.0f);
  Frames(120);
  EXPECT_NEAR(Camera()->xInterest(), ix, 0.5f) << "forced: the element itself, not half way";
  Settle(2900, 120);
  EXPECT_TRUE(Camera()->fHadInterest()) << "forced interest holds however far the player is";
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

  combat.Shake(10, 1, 1);  // the screen-shake command shakes the area camera's shake
  Frames(3);
  const engine::Vec3 shaken = cam->transform().position();
  EXPECT_NEAR(shaken.x, leftmost, 0.05f) << "a vertical shake";
  EXPECT_GT(std::fabs(shaken.y - cam->posBaseLast().y), 0.01f);
  Frames(90);
  EXPECT_NEAR(cam->transform().position().y, cam->posBaseLast().y, 1e-4f) << "the shake has ended";
}

}  // namespace
