// The swinging signs: the solver's fixed ticks, constraints and logged refusals, the chain a root
// sign builds from its hierarchy, the impulse of a shot (and its climb to the parent sign), the
// turn that follows the solver, and the hit event.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "combat/GameCombatServices.h"
#include "combat/shooting/Shootable.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "render/signs/SignSwing.h"
#include "render/signs/Verlet.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// The solver's tick and the length of a test frame are the same, so one frame runs one tick.
constexpr float kTick = 1.0f / 60.0f;

// Collects what is logged while it lives and puts the former sink back at the end. The sink holds
// a pointer to this object, so it must not be copied or moved. lines is declared before m_previous
// and so exists before the sink is installed.
class LogLines {
 public:
  LogLines() : m_previous(engine::Log::SetSink([this](engine::LogLevel, std::string_view t) { lines.emplace_back(t); })) {}
  ~LogLines() { engine::Log::SetSink(m_previous); }
  std::vector<std::string> lines;

 private:
  engine::Log::Sink m_previous;
};

TEST(VerletTest, FramesRunWholeTicksAndALongFrameCostsOne) {
  struct Case {
    float dT;
    int ticks;
    float left;
  };
  // A frame of 0.06 holds three ticks of 0.01667 and carries 0.01 over. The long frame of 0.2 runs
  // a single tick and drops the rest, and 0.01 runs none but is kept for the next frame.
  for (Case k : {Case{0.06f, 3, 0.06f - 3 * kTick}, Case{0.2f, 1, 0}, Case{0.01f, 0, 0.01f}, Case{kTick, 1, 0}}) {
    SCOPED_TRACE(k.dT);
    Verlet v(kTick, 15);
    int i = v.AddVertex({0, 0, 0});
    v.OnUpdate(k.dT);
    // A free point falls g t² n (n + 1) / 2 after n ticks from rest.
    EXPECT_NEAR(v.PosVertex(i).y, -980.0f * kTick * kTick * k.ticks * (k.ticks + 1) / 2, 1e-3);
    EXPECT_NEAR(v.dTAccum(), k.left, 1e-5);
  }
}

TEST(VerletTest, ImpulsesChangeVelocityAlongYAndZButNeverX) {
  Verlet v(kTick, 1);
  int i = v.AddVertex({5, 0, 0});
  v.AddImpulse(i, {30, 60, 120});
  v.OnUpdate(kTick);
  Vec3 p = v.PosVertex(i);
  EXPECT_FLOAT_EQ(p.x, 5);
  // Velocity changes before position does, so gravity already counts in the first tick: 1 - 0.272
  // = 0.728.
  EXPECT_NEAR(p.y, 60 * kTick - 980 * kTick * kTick, 1e-4);
  EXPECT_NEAR(p.z, 120 * kTick, 1e-4);
  v.OnUpdate(kTick);
  // Two ticks at 2 units each give 4. Had the impulse been applied again, the point would be at 6.
  EXPECT_NEAR(v.PosVertex(i).z, 2 * 120 * kTick, 1e-4) << "the velocity carries on; the impulse was used up";
}

// A refused constraint returns -1, logs one line and stores nothing. A cone's half angle must lie
// strictly between 0 and π; it is given in radians but logged in degrees, hence the 180.
TEST(VerletTest, BadIndicesAndAnglesAreLoggedAndAddNothing) {
  LogLines log;
  Verlet v(kTick, 15);
  int a = v.AddVertex({0, 0, 0}), b = v.AddVertex({0, -10, 0});
  EXPECT_EQ(v.AddStickConstraint(a, 7, 0, 1), -1);
  EXPECT_EQ(v.AddLockConstraint(-1), -1);
  EXPECT_EQ(v.AddConeConstraint(a, b, 0), -1);
  EXPECT_EQ(v.AddConeConstraint(a, b, 3.14159274f), -1);
  // Two vertices make 0 and 1 the valid indices. Reading past them gives the zero vector as well
  // as a log line.
  EXPECT_EQ(v.PosVertex(2), Vec3(0, 0, 0));
  v.AddImpulse(9, {0, 0, 1});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Index out of range: 7", "Index out of range: -1", "Angle out of range: 0",
                                                 "Angle out of range: 180", "Index out of range: 2",
                                                 "Index out of range: 9"}));
  EXPECT_TRUE(v.sticks().empty());
  // The first accepted stick gets index 0, so the refused ones used up no number.
  EXPECT_EQ(v.AddStickConstraint(a, b, 0, 1), 0);
}

TEST(VerletTest, ASticksCorrectionFollowsItsTensions) {
  struct Case {
    float g0, g1;
    float y0, y1;  // after one pass of a stick of rest length 10 stretched to 14
  };
  // k = (14 - 10) * 0.5 / 14 of the stick's vector (0, -14): each end moves by its tension times 2.
  for (Case k : {Case{0, 1, 0, -12}, Case{0.5f, 0.5f, -1, -13}, Case{1, 0, -2, -14}}) {
    // A single pass leaves the remaining stretch visible: the stick goes from 14 to 12, and more
    // passes would bring it nearer to 10.
    Verlet v(kTick, 1);
    int a = v.AddVertex({0, 0, 0}), b = v.AddVertex({0, -10, 0});
    // The rest length is the distance between the ends when the stick is added, 10 here, so the
    // stretching has to come afterwards.
    v.AddStickConstraint(a, b, k.g0, k.g1);
    // Stretch by hand: over the tick b drops 4 and a stays (gravity cancelled).
    v.AddImpulse(b, {0, -4 / kTick + 980 * kTick, 0});
    v.AddImpulse(a, {0, 980 * kTick, 0});
    v.OnUpdate(kTick);
    EXPECT_NEAR(v.PosVertex(a).y, k.y0, 1e-3) << k.g0 << "," << k.g1;
    EXPECT_NEAR(v.PosVertex(b).y, k.y1, 1e-3) << k.g0 << "," << k.g1;
  }
}

// Correcting a stick divides by its length, so two ends at one point could turn the position into
// NaN, which would then spread to every later tick.
TEST(VerletTest, AZeroLengthStickStaysFinite) {
  Verlet v(kTick, 15);
  int a = v.AddVertex({0, 0, 0}), b = v.AddVertex({0, 0, 0});
  v.AddLockConstraint(a);
  v.AddStickConstraint(a, b, 0, 1);
  v.AddLockConstraint(b);
  v.OnUpdate(kTick);
  Vec3 p = v.PosVertex(b);
  EXPECT_TRUE(std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_EQ(p, Vec3(0, 0, 0));
}

TEST(VerletTest, AConeHoldsItsPointWithinTheHalfAngle) {
  // A 30° cone down from a locked apex; a strong forward push would swing the arm far past it.
  for (float push : {200.0f, 3000.0f, -3000.0f}) {
    SCOPED_TRACE(push);
    Verlet v(kTick, 15);
    int a = v.AddVertex({0, 0, 0}), b = v.AddVertex({0, -100, 0});
    v.AddLockConstraint(a);
    v.AddStickConstraint(a, b, 0, 1);
    // Cones are numbered by themselves: this one is 0 although a lock and a stick were added
    // before it.
    ASSERT_EQ(v.AddConeConstraint(a, b, 30 * 3.14159265f / 180), 0);
    v.AddImpulse(b, {0, 0, push});
    for (int i = 0; i < 20; ++i) {
      v.OnUpdate(kTick);
      Vec3 d = v.PosVertex(b) - v.PosVertex(a);
      // The angle is measured from straight down, and the absolute z makes forward and backward
      // swings count alike. It is checked after every tick, so a brief overshoot fails too, with
      // half a degree of slack.
      float deg = std::atan2(std::fabs(d.z), -d.y) * 180 / 3.14159265f;
      EXPECT_LE(deg, 30.5f) << "tick " << i;
    }
  }
}

class SignSwingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // onHit is shared by all signs, and the tests subscribe lambdas that refer to their own local
    // variables. It is cleared before and after each test so that none of them is called later.
    SignSwing::onHit().Clear();
    ClockState::instance();
  }
  void TearDown() override {
    engine::Resets::RunAll();
    SignSwing::onHit().Clear();
  }
  // The object is made inactive so that the arm length and anything else the caller sets are in
  // place before the sign starts. The caller must activate it and let a frame pass before reading
  // its solver.
  SignSwing& Sign(const char* name, Vec3 local, float arm, engine::Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent, false);
    go->transform().SetLocalPosition(local);
    auto* ss = go->AddComponent<SignSwing>();
    ss->armLength = arm;
    ss->uiName = name;
    return *ss;
  }
  void Frames(int n) { driver.Run(n, kTick); }
  engine::FrameDriver driver;
  // Signs hear their shapes' shots through combat's service, as in the game.
  GameCombatServices combat;
  // Declared after the service it points to, so it is destroyed first and the slot doesn't outlast
  // the service.
  engine::ServiceScope<CombatServices> combatScope{&combat};
};

TEST_F(SignSwingTest, ASingleSignHangsItsArmAndAShotPushesItForward) {
  SignSwing& sign = Sign("single", {0, 200, 0}, 100);
  sign.shotImpulse = 60;
  sign.gameObject().SetActive(true);
  Frames(1);
  ASSERT_NE(sign.verlet(), nullptr);
  Vec3 pivot = sign.verlet()->PosVertex(sign.IposPivot(sign));
  Vec3 end = sign.verlet()->PosVertex(sign.IposEnd(sign));
  EXPECT_NEAR(pivot.y - end.y, 100, 1e-2);

  struct Case {
    float below;
    float zAfterTick;  // the impulse a × shotImpulse over one tick
  };
  // The push grows with the distance below the pivot, a = below / 50: a hit 50 below gives 1 and a
  // hit 20 below gives 0.4. Times 60 over a tick of 1/60 that is the distance moved. Each case
  // takes a new sign, because an earlier swing would add to the result.
  for (Case k : {Case{50, 1.0f}, Case{20, 0.4f}}) {
    SCOPED_TRACE(k.below);
    SignSwing& s = Sign("fresh", {0, 200, 0}, 100);
    s.shotImpulse = 60;
    s.gameObject().SetActive(true);
    Frames(1);
    Vec3 endBefore = s.verlet()->PosVertex(s.IposEnd(s));
    s.OnShoot({0, 200 - k.below, 0});
    Frames(1);
    EXPECT_NEAR(s.verlet()->PosVertex(s.IposEnd(s)).z - endBefore.z, k.zAfterTick, 0.02);
    engine::Destroy(s.gameObject());
  }
}

TEST_F(SignSwingTest, AHitNearASubSignsPivotAlsoPushesTheSignItHangsFrom) {
  struct Case {
    float below;  // under the sub-sign's pivot
    bool fParentPushed;
  };
  // The sub-sign's pivot is at y 200 and the root's at 300. A hit 20 below the first is 120 below
  // the second and pushes both signs; one 50 below pushes only the sub-sign.
  for (Case k : {Case{20, true}, Case{50, false}}) {
    SCOPED_TRACE(k.below);
    SignSwing& root = Sign("root", {0, 300, 0}, 100);
    SignSwing& sub = Sign("sub", {0, -100, 0}, 100, &root.transform());
    root.shotImpulse = sub.shotImpulse = 60;
    root.gameObject().SetActive(true);
    sub.gameObject().SetActive(true);
    Frames(1);
    ASSERT_EQ(sub.parent(), &root);
    const Verlet& v = *root.verlet();
    // Two signs need three points, not four, because the root's end and the sub-sign's pivot are
    // the same vertex.
    EXPECT_EQ(v.cVertex(), 3) << "the lock, the sub-sign's pivot and its end";
    EXPECT_EQ(root.IposEnd(root), root.IposPivot(sub));
    int iJoint = root.IposEnd(root);
    float zJoint = v.PosVertex(iJoint).z;
    sub.OnShoot({0, 200 - k.below, 0});
    Frames(1);
    // The parent's a = 120 / 50: its joint moves 2.4 × 60 / 60 in the tick.
    EXPECT_NEAR(v.PosVertex(iJoint).z - zJoint, k.fParentPushed ? 2.4f : 0.0f, 0.05);
    engine::SceneGraph::Reset();
  }
}

TEST_F(SignSwingTest, TheSignTurnsToFollowItsArmAndStandsStillWhileTheWorldIsPaused) {
  SignSwing& sign = Sign("turning", {10, 200, 40}, 100);
  sign.shotImpulse = 300;
  sign.gameObject().SetActive(true);
  Frames(1);
  sign.OnShoot({10, 100, 40});
  Frames(6);
  const Verlet& v = *sign.verlet();
  Vec3 arm = (v.PosVertex(sign.IposEnd(sign)) - v.PosVertex(sign.IposPivot(sign))).Normalized();
  // Without a real swing the turn check below would pass for a sign that never moved.
  ASSERT_GT(arm.z, 0.1f) << "the shot swung the arm forward";
  Vec3 down = -sign.transform().up();
  EXPECT_NEAR(down.y, arm.y, 1e-3);
  EXPECT_NEAR(down.z, arm.z, 1e-3);
  // The solver moves points only in y and z, so the sign may tilt forward and back but never
  // sideways.
  EXPECT_NEAR(down.x, 0, 1e-4);
  EXPECT_EQ(sign.transform().localPosition(), Vec3(10, 200, 0)) << "its depth is reset; it stays in place";

  ClockState::PushPause(ClockState::Clock::World);
  engine::Quat before = sign.transform().rotation();
  Frames(5);
  EXPECT_EQ(sign.transform().rotation(), before);
  // The pause is taken back so that it doesn't hold up the tests that follow.
  ClockState::PopPause(ClockState::Clock::World);
}

TEST_F(SignSwingTest, AShotThroughItsShapeAnnouncesTheSignsName) {
  SignSwing& sign = Sign("options", {0, 0, 0}, 100);
  sign.gameObject().AddComponent<Shootable>();
  sign.gameObject().SetActive(true);
  Frames(1);
  // Without a subscriber to onHit the shot only swings the sign.
  Shootable::ShootAt({{0, -10, -100}, {0, 0, 1}});
  std::vector<std::string> names;
  SignSwing::onHit().Subscribe([&](const std::string& n) { names.push_back(n); });
  // The same ray as before, now with a subscriber. The list must hold one name, so the earlier
  // shot must not be delivered late.
  Shootable::ShootAt({{0, -10, -100}, {0, 0, 1}});
  EXPECT_EQ(names, std::vector<std::string>{"options"});
}

TEST_F(SignSwingTest, ASignAndItsShapeMayGoInEitherOrder) {
  for (bool fSignFirst : {true, false}) {
    SCOPED_TRACE(fSignFirst ? "the sign goes first" : "the shape goes first");
    engine::SceneGraph::Reset();
    SignSwing& sign = Sign("pair", {0, 0, 0}, 100);
    auto* shape = sign.gameObject().AddComponent<Shootable>();
    sign.gameObject().SetActive(true);
    Frames(1);
    std::vector<std::string> names;
    SignSwing::onHit().Subscribe([&](const std::string& n) { names.push_back(n); });
    if (fSignFirst) {
      // Only the component is destroyed, not its object, so the shape lives on. The frame after it
      // lets the destruction take effect before the next shot.
      engine::Destroy(&sign);
      Frames(1);
      // The shape still takes the shot, but the gone sign no longer hears it.
      Shootable::ShootAt({{0, -10, -100}, {0, 0, 1}});
      EXPECT_TRUE(names.empty());
    } else {
      engine::Destroy(shape);
      Frames(1);
      Shootable::ShootAt({{0, -10, -100}, {0, 0, 1}});
      EXPECT_TRUE(names.empty());
      // Here the sign is taken down when its shape is already gone, so its clean-up must not rely
      // on the shape.
      engine::Destroy(&sign);
      Frames(1);
    }
    // The subscriber refers to names, which ends with this turn of the loop, so it has to go
    // first.
    SignSwing::onHit().Clear();
  }
}

TEST_F(SignSwingTest, SignsStartAtARandomTiltWithinTheirRange) {
  for (int i = 0; i < 20; ++i) {
    SignSwing& s = Sign("tilted", {0, 0, 0}, 100);
    s.randomStartRange = {10, 20};
    s.gameObject().SetActive(true);
    // The tilt is read right after activation with no frame run, since the solver would start
    // turning the sign. The bounds allow a little rounding from the conversion to Euler angles.
    float x = s.transform().localEulerAngles().x;
    EXPECT_GE(x, 9.99f);
    EXPECT_LE(x, 20.01f);
  }
}

}  // namespace
