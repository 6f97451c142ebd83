// The size matcher's steps, the drift's period, and the travel map's hoofprints: the fade-away
// on the Dialog clock (also while the world is paused), its one-time start, the dark marks' own
// delay and the pale marks' breathing.

#include <gtest/gtest.h>

#include <cmath>

#include "ui/InterfaceTestScene.h"
#include "app/ClockState.h"
#include "engine/ui/Image.h"
#include "ui/UI.h"
#include "ui/helpers/Hoofprint.h"
#include "ui/helpers/LayoutHelpers.h"

namespace uitest {
namespace {

using Fit = SizeMatcherLayoutElement::FitMode;
using Clock = ClockState::Clock;

TEST(SizeMatcher, TheSizeAboveTheBaseGoesToWholeSteps) {
  struct Case {
    float extent, base, step;
    Fit mode;
    float want;
    const char* what;
  };
  const Case cases[] = {
      {130, 64, 32, Fit::Inside, 128, "inside rounds the steps down"},
      {130, 64, 32, Fit::Outside, 160, "outside rounds them up"},
      {50, 64, 32, Fit::Inside, 64, "below the base the base holds"},
      {50, 64, 32, Fit::Outside, 64, "either way"},
      {130, 64, 0, Fit::Outside, 130, "no step keeps the extent"},
      {128, 64, 32, Fit::Outside, 128, "a whole number of steps stays"},
  };
  // With base 64 and step 32, an extent of 130 leaves 66 above the base, a little over two steps.
  // Inside keeps two (64 + 64 = 128), outside takes three (64 + 96 = 160).
  for (const Case& c : cases) EXPECT_EQ(SizeMatcherLayoutElement::FitSize(c.extent, c.base, c.step, c.mode), c.want) << c.what;
}

TEST(Drift, IsBackAtItsPlaceEveryCommonPeriod) {
  UIDrift drift;
  drift.driftPeriod = {2, 3};
  // The periods of 2 and 3 seconds meet again every 6, so both axes are back at zero at each
  // multiple of 6. A time such as 2 would bring only x home.
  for (double t : {0.0, 6.0, 12.0, 60.0}) {
    Vec2 d = drift.Offset(t);
    EXPECT_NEAR(d.x, 0, 1e-3) << t;
    EXPECT_NEAR(d.y, 0, 1e-3) << t;
  }
  EXPECT_NEAR(drift.Offset(0.5).x, 10, 1e-3) << "a quarter of the x period is the full drift";
}

class Hoofprints : public InterfaceScene {
 protected:
  void SetUp() override {
    InterfaceScene::SetUp();
    (void)ClockState::instance();
  }
  // Builds the object under test with a child image at alpha 0.8, the base of the alpha figures in
  // the tests below. T is added last, so the image is already in place when the component arrives.
  template <class T>
  T* Make() {
    GameObject* go = GameObject::Create("print");
    GameObject* pic = GameObject::Create("pic", &go->transform());
    pic->AddComponent<engine::RectTransform>();
    pic->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.8f});
    return go->AddComponent<T>();
  }
  void Seconds(double s) {
    // Turns seconds into 60 Hz frames; the added 0.5 rounds to the nearest frame instead of
    // cutting down, so 0.9 gives 54 steps and 0.05 gives 3.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) Step();
  }
  static float Alpha(Hoofprint* h) { return h->image()->color().a; }
};

TEST_F(Hoofprints, AFadeAwayStartsOnceAndRunsOnTheDialogClockWhileTheWorldIsPaused) {
  Hoofprint* h = Make<Hoofprint>();
  // The Ref reads as false once the object is destroyed, so it can be tested after the fade, when
  // h must no longer be used.
  Ref<GameObject> go = &h->gameObject();
  // The pause is shared state and has to be popped at the end. The checks in between are EXPECTs,
  // which carry on after a failure, so the pop is still reached.
  ClockState::PushPause(Clock::World);
  GameScreenServices screens;
  EXPECT_TRUE(screens.FFadeAwayHoofprint(*go, -1)) << "the trail maker reaches the mark through the screen services";
  h->FadeAway(0.5f);
  Seconds(1);
  EXPECT_TRUE(go.get()) << "a second call did not shorten the fade: 2 s by default";
  // After 1 of 2 seconds the alpha is 0.8 × 0.5 = 0.4. A frame changes it by about 0.007, so the
  // tolerance allows a few frames of offset.
  EXPECT_NEAR(Alpha(h), 0.4f, 0.03f) << "half way through, half the alpha";
  Seconds(1.1);
  EXPECT_FALSE(go.get()) << "faded out and gone, with the world paused";
  ClockState::PopPause(Clock::World);
}

TEST_F(Hoofprints, AMarkWithoutAnImageStays) {
  GameObject* go = GameObject::Create("bare");
  Hoofprint* h = go->AddComponent<Hoofprint>();
  Ref<GameObject> ref = go;
  h->FadeAway(0.1f);
  // Five times the requested fade, so a mark that was going to vanish would be gone by now.
  Seconds(0.5);
  EXPECT_TRUE(ref.get());
}

TEST_F(Hoofprints, ADarkMarkWaitsItsDelayThenFades) {
  HoofprintDark* h = Make<HoofprintDark>();
  Ref<GameObject> go = &h->gameObject();
  Seconds(0.9);
  EXPECT_FALSE(h->fadingAway()) << "at least a second before it fades";
  Seconds(0.7);
  EXPECT_TRUE(h->fadingAway()) << "at most one and a half";
  // 3.7 seconds have passed in all, beyond the latest possible end: 1.5 of delay and 2 of fading.
  Seconds(2.1);
  EXPECT_FALSE(go.get());
}

TEST_F(Hoofprints, APaleMarkBreathesAndFadesFromItsDimmedAlpha) {
  HoofprintPale* h = Make<HoofprintPale>();
  h->fadeDelta = 0.3f;
  Seconds(0.05);
  float lo = 1, hi = 0;
  for (int i = 0; i < 240; ++i) {
    Step();
    lo = std::min(lo, Alpha(h)), hi = std::max(hi, Alpha(h));
  }
  // With a = 0.8 and a delta of 0.3, the bright end is 0.8 × 0.8 = 0.64 and the dim end 0.8 × 0.5
  // = 0.4. The 240 frames above are four seconds, in which both ends must be reached.
  EXPECT_NEAR(hi, 0.8f * 0.8f, 0.02f) << "bright: a × a";
  EXPECT_NEAR(lo, 0.8f * 0.5f, 0.02f) << "dim: a × (a - delta)";
  float now = Alpha(h);
  h->FadeAway(1);
  Step();
  EXPECT_LE(Alpha(h), now + 1e-4f) << "the fade starts from the breathing alpha";
}

TEST_F(Hoofprints, ACrazyMarkStartsTurnedWithinItsRangeAndSpinsOnTheDialogClock) {
  HoofprintCrazy* h = Make<HoofprintCrazy>();
  h->hoofprintTransform = &h->gameObject().transform().GetChild(0)->gameObject().transform();
  h->startAngleRange = {20, 40};
  // A probability of 1 and a range with equal ends take the chance out of whether and how fast it
  // spins; only the start angle and the direction stay open.
  h->spinProbability = 1;
  h->spinRateRange = {90, 90};
  Step();
  float a0 = h->hoofprintTransform->localEulerAngles().z;
  // Euler angles read back as 0 to 360, so a turn of -30 comes as 330 and is folded to 30 before
  // it is compared with the range.
  float turned = a0 > 180 ? 360 - a0 : a0;
  // The first frame's spin (1.5 degrees) comes on top of the start angle.
  EXPECT_GE(turned, 18.4f) << a0;
  EXPECT_LE(turned, 41.6f) << a0;
  EXPECT_TRUE(h->spinning());
  EXPECT_EQ(std::abs(h->spinRate()), 90);
  ClockState::PushPause(Clock::World);
  Seconds(0.5);
  float a1 = h->hoofprintTransform->localEulerAngles().z;
  // Gives the signed shortest turn across the 0/360 seam: from 10 to 325, 315 + 540 = 855, which
  // leaves 135, and minus 180 is -45. Adding 540 keeps the fmod argument positive.
  float d = std::fmod(a1 - a0 + 540.0f, 360.0f) - 180.0f;
  EXPECT_NEAR(std::abs(d), 45, 2) << "half a second at 90 degrees a second, world paused";
  ClockState::PopPause(Clock::World);
}

}  // namespace
}  // namespace uitest
