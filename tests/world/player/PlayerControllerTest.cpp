// The player controller on the demo's street: key and controller walking (speed, diagonal,
// opposite keys), the edge and depth clamps, route walking after a click with its repath
// debounce, facing, the jump trigger, the record's position and hiding in an area that hides the
// player.

#include <gtest/gtest.h>

#include <cmath>

#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "world/player/PlayerTestFixture.h"

using namespace playertest;

namespace {

// These tests put a player at a known spot in a loaded area, give it input or a route, run a
// counted number of frames and compare where it ends up, its state and its facing. The order
// matters: the player is made, the area loaded and the position set before the input is given, and
// results are read only after a frame has run. Expected distances come from one frame of 1/60 s:
// at speed 256 that is about 4.27 units along the street and 8.53 in depth.
constexpr float kDt = 1.0f / 60.0f;

class PlayerWalk : public PlayerFixture {
 protected:
  // Where the street is open: no element stands there.
  static constexpr Vec3 kOpen{1500, 0, 150};
};

struct KeyCase {
  const char* name;
  std::vector<KeyCode> keys;
  uint32_t padActions;  // controller action bits (12 left, 13 down, 14 right, 15 up)
  // The doubled depth is already part of uz, so a plain step down is -2 and not -1.
  float ux, uz;         // expected step over speed · dt
};

TEST_F(PlayerWalk, OneFrameOfKeysOrControllerMovesAtPlayerSpeedWithDepthTwiceAsFast) {
  // A diagonal is scaled to length 1 before depth is doubled. Up and right therefore gives 0.707
  // along x and 1.414 in depth, about 3.02 and 6.03 units at speed 256.
  const float d = std::sqrt(0.5f);
  const KeyCase cases[] = {
      {"right", {KeyCode::RightArrow}, 0, 1, 0},
      {"left by W A S D", {KeyCode::A}, 0, -1, 0},
      {"down", {KeyCode::DownArrow}, 0, 0, -2},
      {"up and right", {KeyCode::UpArrow, KeyCode::RightArrow}, 0, d, 2 * d},
      {"left and right cancel", {KeyCode::LeftArrow, KeyCode::RightArrow}, 0, 0, 0},
      {"controller pad left", {}, 1u << 12, -1, 0},
      {"controller pad up and left", {}, (1u << 15) | (1u << 12), -d, 2 * d},
  };
  ASSERT_NE(MakePlayer(), nullptr);
  // The pad cases set their action bits on controller 0, so it has to exist before they run.
  keys->AddController(0);
  Load("cinder_flats");
  EXPECT_FLOAT_EQ(player->playerSpeed(), 256) << "the body's default move speed";
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    keys->ReleaseAll();
    keys->SetActions(0, 0);
    // Two frames without input let the previous case's walk end before the player is put back.
    Frames(2);
    Place(kOpen);
    for (KeyCode k : c.keys) keys->Hold(k);
    keys->SetActions(0, c.padActions);
    // The walk animation sets its own move speed; the step uses the speed at the frame's start.
    const float speed = player->playerSpeed();
    Frames(1, kDt);
    Vec3 moved = Pos() - kOpen;
    EXPECT_NEAR(moved.x, c.ux * speed * kDt, 1e-3f);
    EXPECT_NEAR(moved.z, c.uz * speed * kDt, 1e-3f);
    // Walk is expected even when left and right cancel out: held keys decide the state, while the
    // animator's "walk" flag tells whether the player really moves.
    EXPECT_EQ(player->state(), PlayerController::State::Walk);
    const bool moving = c.ux != 0 || c.uz != 0;
    // The fallback is the opposite of the expected value, so a flag that cannot be read fails the
    // check instead of passing by chance.
    EXPECT_EQ(player->bodybuilder()->FAnimatorBool("walk", !moving), moving);
  }
  keys->ReleaseAll();
  keys->SetActions(0, 0);
  Frames(1);
  EXPECT_EQ(player->state(), PlayerController::State::Stand);
}

TEST_F(PlayerWalk, WithoutABodyTheSpeedIs25) {
  // False makes a player without a body, so there is no body speed to use. One frame then covers
  // 25 / 60, about 0.42 units.
  ASSERT_NE(MakePlayer(false), nullptr);
  Load("cinder_flats");
  EXPECT_FLOAT_EQ(player->playerSpeed(), 25);
  Place(kOpen);
  keys->Hold(KeyCode::RightArrow);
  Frames(1, kDt);
  EXPECT_NEAR(Pos().x - kOpen.x, 25 * kDt, 1e-3f);
}

TEST_F(PlayerWalk, FacingFollowsTheMoveAndTheRecordHoldsTruncatedPositionAndDepth) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  Place({1500.9f, 0, 45.9f});
  Frames(1);
  EXPECT_EQ(MPlayer::instance().x(), 1500);
  EXPECT_EQ(MPlayer::instance().z(), 30) << "45.9 / 1.5 = 30.6 truncates to 30";
  keys->Hold(KeyCode::LeftArrow);
  Frames(3);
  EXPECT_FALSE(player->facingRight());
  EXPECT_FALSE(MPlayer::instance().facingRight());
  // Left is let go first because opposite keys cancel out, and a player who does not move would
  // not turn.
  keys->Release(KeyCode::LeftArrow);
  keys->Hold(KeyCode::RightArrow);
  Frames(1);
  EXPECT_TRUE(player->facingRight());
  EXPECT_TRUE(MPlayer::instance().facingRight());
}

// The edges are 0 and 3072, with a margin of 16.5 inside each: a start at 3 moves to 16.5 and one
// at 3071 to 3055.5. Depth is held between 5 and 379. No key is held, so standing still is enough
// to be pushed in.
TEST_F(PlayerWalk, APlayerOutsideTheEdgesOrTheDepthRangeIsPushedInsideOnTheNextActiveFrame) {
  struct Case {
    const char* name;
    Vec3 start;
    Vec3 expected;
  } cases[] = {
      {"left edge", {3, 0, 150}, {16.5f, 0, 150}},
      {"right edge", {3071, 0, 150}, {3072 - 16.5f, 0, 150}},
      {"front", {1500, 0, 1}, {1500, 0, 5}},
      {"back wall", {1500, 0, 383}, {1500, 0, 379}},
  };
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.start);
    Frames(1);
    EXPECT_NEAR(Pos().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(Pos().z, c.expected.z, 1e-3f);
  }
}

TEST_F(PlayerWalk, AClickWalksAlongTheRouteAndARepeatWithinATenthOfASecondIsNotSearchedAgain) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  Place(kOpen);
  Frames(1);
  const Vec3 goal{1700, 0, 200};
  player->RequestMoveToPoint(goal);
  Frames(1);
  ASSERT_EQ(player->state(), PlayerController::State::PathWalk);
  ASSERT_TRUE(player->FIsPathReady());
  // A route begins where the player stood when it was searched, so its first point tells an old
  // route from a new one.
  const Vec3 start = player->path()->points.front();
  const Vec3 afterOne = Pos();
  EXPECT_GT(afterOne.x, kOpen.x);

  // Same point within 0.1 s: consumed, no new search (a new one would start where the player is).
  player->RequestMoveToPoint(goal + Vec3{0.5f, 0, 0});
  Frames(1);
  ASSERT_TRUE(player->FIsPathReady());
  // The player has already moved on from this point, so an unchanged start means that the first
  // route is still in use. The half unit between the two goals still counts as the same point.
  EXPECT_FLOAT_EQ(player->path()->points.front().x, start.x);
  EXPECT_EQ(player->state(), PlayerController::State::PathWalk);

  // The same point later is searched again from where the player stands.
  Frames(6);
  // Seven frames, about 0.117 s, have passed since the repeated request and eight since the first,
  // so the wait of 0.1 s is over whichever of them it counts from.
  const Vec3 here = Pos();
  player->RequestMoveToPoint(goal);
  Frames(1);
  ASSERT_TRUE(player->FIsPathReady());
  EXPECT_NEAR(player->path()->points.front().x, here.x, 1e-3f);

  // The route ends at the goal, walked at player speed with depth counted at half weight.
  Frames(120);
  // The leg of 200 along x and 50 in depth counts as about 202 units, or 0.8 s at speed 256. The
  // 120 frames, 2 s, leave ample room.
  EXPECT_EQ(player->state(), PlayerController::State::Stand);
  EXPECT_NEAR(Pos().x, goal.x, 0.01f);
  EXPECT_NEAR(Pos().z, goal.z, 0.01f);
}

TEST_F(PlayerWalk, RouteWalkingStepsPlayerSpeedAlongEachLegWithDepthAtHalfWeight) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  Place(kOpen);
  Frames(1);
  player->RequestMoveToPoint(kOpen + Vec3{0, 0, 100});
  Frames(1);
  ASSERT_TRUE(player->FIsPathReady());
  EXPECT_NEAR(player->path()->length, 50, 0.01f) << "100 in depth counts as 50";
  // Half weight for depth makes a route as fast in depth as the keys: one frame covers 2 · 256 /
  // 60, about 8.53 units.
  EXPECT_NEAR(Pos().z - kOpen.z, 2 * 256 * kDt, 1e-2f);
}

TEST_F(PlayerWalk, TheJumpKeyFiresTheJumpAnimationOnlyWhileStandingOrWalking) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  Place(kOpen);
  Frames(1);
  keys->Hold(KeyCode::Space);
  Frames(1);
  engine::Animator* ator = player->bodybuilder()->animator();
  ASSERT_NE(ator, nullptr);
  Frames(2);
  // The animator may still be blending into the jump, so the state it is heading for counts as
  // well as the current one.
  EXPECT_TRUE(ator->GetCurrentAnimatorStateInfo(0).IsName("jump") || ator->GetNextAnimatorStateInfo(0).IsName("jump"));
}

TEST_F(PlayerWalk, AnAreaThatHidesThePlayerHidesTheBodyUntilAnotherAreaLoads) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  ASSERT_NE(waa->waa(), nullptr);
  // The flag is changed on the loaded area's record without a reload, and the player follows it
  // while running: hidden after one frame, back within two once it is cleared.
  waa->waa()->SetString("hideplayer", "1");
  Frames(1);
  EXPECT_EQ(player->state(), PlayerController::State::Hidden);
  EXPECT_FALSE(player->bodybuilder()->gameObject().activeSelf());
  waa->waa()->SetString("hideplayer", "0");
  Frames(2);
  EXPECT_NE(player->state(), PlayerController::State::Hidden);
  EXPECT_TRUE(player->bodybuilder()->gameObject().activeSelf());
}

TEST_F(PlayerWalk, AnAreaLoadFacesThePlayerAwayFromTheNearerEdge) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  Waa::TeleportWithPoint("cinder_flats", Vec3{2900, 0, 100}, false);
  // The target is the area that is already loaded, so the load is forced; the later teleport to
  // the store is a real change of area and does without.
  Waa::ForceNextTeleport();
  state->request = Waa::waareqTeleport();
  FramesUntilLoaded();
  Frames(1);
  // At x 2900 the right edge at 3072 is only 172 away.
  EXPECT_FALSE(player->facingRight()) << "nearer the right edge: faces left";
  Waa::TeleportWithPoint("cinder_store", Vec3{200, 0, 100}, false);
  state->request = Waa::waareqTeleport();
  FramesUntilLoaded();
  Frames(1);
  EXPECT_TRUE(player->facingRight());
}

TEST_F(PlayerWalk, DisabledPlayerKeysIdleThePlayerUntilTheyAreAllowedAgain) {
  ASSERT_NE(MakePlayer(), nullptr);
  Load("cinder_flats");
  Place(kOpen);
  Frames(1);
  Controls::PushDisablePlayerKeys();
  // The key stays down until the end, so once the keys are allowed again the player walks without
  // a new press.
  keys->Hold(KeyCode::RightArrow);
  Frames(3);
  EXPECT_EQ(player->state(), PlayerController::State::AutoIdle);
  EXPECT_FLOAT_EQ(Pos().x, kOpen.x);
  Controls::PopDisablePlayerKeys();
  Frames(2);
  EXPECT_EQ(player->state(), PlayerController::State::Walk);
  EXPECT_GT(Pos().x, kOpen.x);
}

}  // namespace
