// The faders on the Realtime clock, the blur count and level on the Dialog clock, and the
// render services that carry both.

#include <gtest/gtest.h>

#include <functional>

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/GameRenderServices.h"
#include "render/PostProcessEffect.h"

namespace {

using Clock = ClockState::Clock;

class FadeBlur : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    engine::GameObject* go = engine::GameObject::Create("fader");
    group = go->AddComponent<engine::CanvasGroup>();
    fader = go->AddComponent<Fader>();
  }
  void TearDown() override {
    RenderServices::Set(nullptr);
    engine::Resets::RunAll();
  }
  void Frame(double dt = 0.02) { driver.Step(dt); }

  engine::FrameDriver driver;
  engine::CanvasGroup* group = nullptr;
  Fader* fader = nullptr;
};

TEST_F(FadeBlur, AFadeOffBegunPartWayThroughAFadeOnContinuesFromItsOpacity) {
  fader->Push();
  Frame();  // the fade on starts this frame
  ASSERT_EQ(fader->state(), Fader::State::OffToOn);
  double start = ClockState::T(Clock::Realtime);
  while (ClockState::T(Clock::Realtime) - start < 0.0599) Frame();
  EXPECT_NEAR(fader->opacity(), 0.6f, 0.01f);
  double popped = ClockState::T(Clock::Realtime);
  fader->Pop();
  fader->FadeOff();
  EXPECT_EQ(fader->state(), Fader::State::OnToOff);
  EXPECT_NEAR(fader->opacity(), 0.6f, 0.01f);
  Frame();
  EXPECT_NEAR(fader->opacity(), 0.4f, 0.01f);  // one frame of 0.02 s later
  while (fader->state() != Fader::State::Off) Frame();
  EXPECT_NEAR(ClockState::T(Clock::Realtime) - popped, 0.06, 0.021);
  Frame();
  EXPECT_TRUE(fader->isOff());
}

TEST_F(FadeBlur, AFadeReversedAfterItsWholeTimeStartsFromFullAndTakesOneFadeTime) {
  fader->Push();
  Frame();
  ASSERT_EQ(fader->state(), Fader::State::OffToOn);
  // Its frame steps stop (the object went inactive) while time runs on past the fade time.
  fader->SetEnabled(false);
  for (int i = 0; i < 10; ++i) Frame();
  fader->FadeOff();
  double reversed = ClockState::T(Clock::Realtime);
  fader->SetEnabled(true);
  fader->Pop();
  Frame();
  EXPECT_LE(fader->opacity(), 1.0f);
  EXPECT_GE(fader->opacity(), 0.7f);
  while (fader->state() != Fader::State::Off) Frame();
  EXPECT_NEAR(ClockState::T(Clock::Realtime) - reversed, 0.1, 0.021);
}

TEST_F(FadeBlur, CountsTicksAndImmediateStates) {
  // Push and pop within one frame: the cover never starts.
  fader->Push();
  fader->Pop();
  Frame();
  EXPECT_EQ(fader->state(), Fader::State::Off);
  EXPECT_FLOAT_EQ(fader->opacity(), 0.0f);
  // A pop at 0 leaves 0 (and writes the error).
  fader->Pop();
  EXPECT_EQ(fader->fadeCount(), 0);
  // Held on for 5 frames by ticks alone, then fading off.
  fader->FadeForTicks(5);
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_NE(fader->state(), Fader::State::OnToOff) << i;
  }
  Frame();
  EXPECT_EQ(fader->state(), Fader::State::OnToOff);
  // Hidden at once: opacity 1 now, reported on only after the next frame step.
  fader->Push();
  fader->HideImmediately();
  EXPECT_FLOAT_EQ(fader->opacity(), 1.0f);
  EXPECT_FALSE(fader->isOn());
  Frame();
  EXPECT_TRUE(fader->isOn());
  EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(FadeBlur, BlurCountAndLevelFollowTheDialogClock) {
  auto* blur = engine::GameObject::Create("blur")->AddComponent<Blur>();
  Blur::Push();
  Blur::Push();
  Blur::Pop();
  EXPECT_EQ(Blur::pushCount(), 1);
  Blur::Pop();
  Blur::Pop();
  EXPECT_EQ(Blur::pushCount(), 0);

  // A full fade takes 0.5 s of Dialog time; a paused Dialog clock holds the level.
  Blur::Push();
  ClockState::PushPause(Clock::Dialog);
  for (int i = 0; i < 5; ++i) Frame(0.05);
  EXPECT_FLOAT_EQ(blur->level(), 0.0f);
  EXPECT_FALSE(blur->isRunning());
  ClockState::PopPause(Clock::Dialog);
  double start = ClockState::T(Clock::Dialog);
  Frame(0.05);
  EXPECT_TRUE(blur->isRunning());
  while (blur->level() < 1.0f) Frame(0.05);
  EXPECT_NEAR(ClockState::T(Clock::Dialog) - start, 0.5, 0.051);
  // A step longer than the fade time snaps to the target.
  Blur::Pop();
  blur->StepLevel(0.75f);
  EXPECT_FLOAT_EQ(blur->level(), 0.0f);
  EXPECT_FALSE(blur->isRunning());
}

// A frame without Dialog time leaves the level and the running state as they are, whatever they
// are; a frame with time sets the running state from the level again.
TEST_F(FadeBlur, AFrameWithoutDialogTimeLeavesTheLevelAndTheRunningStateAlone) {
  auto* blur = engine::GameObject::Create("blur")->AddComponent<Blur>();
  struct Case {
    const char* what;
    bool full;     // the level at 1 (a request out) or at 0
    bool running;  // the running state set before the frame
  };
  const Case cases[] = {
      {"full and running", true, true},
      {"full and stopped", true, false},
      {"none and running", false, true},
      {"none and stopped", false, false},
  };
  for (const Case& c : cases) {
    Blur::ResetCount();
    if (c.full) Blur::Push();
    blur->StepLevel(1.0f);
    blur->setRunning(c.running);
    for (float dt : {0.0f, -0.5f}) {
      blur->StepLevel(dt);
      EXPECT_FLOAT_EQ(blur->level(), c.full ? 1.0f : 0.0f) << c.what << " dt " << dt;
      EXPECT_EQ(blur->isRunning(), c.running) << c.what << " dt " << dt;
    }
    blur->StepLevel(0.02f);
    EXPECT_EQ(blur->isRunning(), c.full) << c.what << " after a frame with time";
  }
}

TEST_F(FadeBlur, TheServicesDriveTheRealFadersAndBlur) {
  GameRenderServices services;
  RenderServices::Set(&services);
  RenderServices& rs = RenderServices::Instance();
  services.EnsureScene();
  Frame();
  EXPECT_FALSE(rs.FIsFading());
  rs.PushFadeUI();
  rs.PushBlur();
  Frame();
  Frame();
  EXPECT_TRUE(rs.FIsFading());
  while (!services.FIsUIFaderOn()) Frame();
  EXPECT_FLOAT_EQ(services.fades().uiFader->opacity(), 1.0f);
  EXPECT_GT(services.blur().level(), 0.0f);
  rs.PopFadeUI();
  rs.PopBlur();
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FALSE(rs.FIsFading());
  EXPECT_FLOAT_EQ(services.blur().level(), 0.0f);
  // The world cover is separate from the interface cover.
  rs.HideWorldImmediately();
  Frame();
  EXPECT_TRUE(services.fades().worldFader->isOn());
  EXPECT_FALSE(services.FIsUIFaderOn());
}

// The blurred picture of a sharp edge is a smooth ramp, not a staircase of the reduced copies'
// pixels: across the ramp hardly any two neighbours are equal, and it widens with the depth.
TEST_F(FadeBlur, TheBlurOfASharpEdgeIsASmoothRampNotBlocks) {
  constexpr int W = 256, H = 32;
  auto renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  engine::RenderTexturePool pool(*renderer);
  auto* blur = engine::GameObject::Create("blur")->AddComponent<Blur>();
  Blur::Push();
  blur->StepLevel(1.0f);
  ASSERT_FLOAT_EQ(blur->level(), 1.0f);
  int lastRamp = 0;
  for (int depth : {1, 2, 3}) {
    blur->blurIterations = depth;
    auto source = renderer->CreateRenderTexture(W, H, "edge");
    auto destination = renderer->CreateRenderTexture(W, H, "blurred");
    ASSERT_TRUE(source && destination);
    renderer->SetRenderTarget(source);
    renderer->FillRect({0, 0, W / 2.0f, float(H)}, {0, 0, 0, 1}, engine::BlendMode::None);
    renderer->FillRect({W / 2.0f, 0, W / 2.0f, float(H)}, {1, 1, 1, 1}, engine::BlendMode::None);
    blur->Run(*renderer, pool, source, destination);
    renderer->SetRenderTarget(destination);
    int ramp = 0, equal = 0, previous = -1;
    for (int x = 0; x < W; ++x) {
      const int v = renderer->ReadPixel(x, H / 2).g;
      if (v > 8 && v < 247) {
        ++ramp;
        if (v == previous) ++equal;
      }
      previous = v;
    }
    EXPECT_GE(ramp, (5 << depth) / 2) << "depth " << depth;
    EXPECT_GT(ramp, lastRamp) << "depth " << depth;
    EXPECT_LT(equal * 4, ramp) << "depth " << depth << ": neighbours alike across the ramp";
    lastRamp = ramp;
  }
}

// Frames that reuse the last blurred picture still show what the source and the level hold now:
// a source drawn again, a level that moved, another depth or another source each give a fresh one.
TEST_F(FadeBlur, ARepeatedBlurFollowsItsSourceLevelAndDepth) {
  constexpr int W = 64, H = 32;
  auto renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  engine::RenderTexturePool pool(*renderer);
  auto* blur = engine::GameObject::Create("blur")->AddComponent<Blur>();
  Blur::Push();
  blur->StepLevel(1.0f);
  auto paint = [&](const TexturePtr& t, engine::Color c) {
    renderer->SetRenderTarget(t);
    renderer->FillRect({0, 0, float(W), float(H)}, c, engine::BlendMode::None);
  };
  auto first = renderer->CreateRenderTexture(W, H, "first");
  auto second = renderer->CreateRenderTexture(W, H, "second");
  auto destination = renderer->CreateRenderTexture(W, H, "blurred");
  ASSERT_TRUE(first && second && destination);
  auto shown = [&](const TexturePtr& source) {
    blur->Run(*renderer, pool, source, destination);
    renderer->SetRenderTarget(destination);
    return renderer->ReadPixel(W / 2, H / 2);
  };
  struct Case {
    const char* what;
    std::function<TexturePtr()> change;  // returns the source of the frame
    engine::Pixel expected;
  };
  paint(first, {1, 0, 0, 1});
  paint(second, {0, 0, 1, 1});
  const Case cases[] = {
      {"the first frame", [&] { return first; }, {255, 0, 0, 255}},
      {"nothing changed", [&] { return first; }, {255, 0, 0, 255}},
      {"the source drawn again", [&] { paint(first, {0, 1, 0, 1}); return first; }, {0, 255, 0, 255}},
      {"another depth", [&] { blur->blurIterations = 1; return first; }, {0, 255, 0, 255}},
      {"another source", [&] { return second; }, {0, 0, 255, 255}},
      {"the level falling", [&] { Blur::Pop(); blur->StepLevel(0.25f); return second; }, {0, 0, 255, 255}},
      {"back to the first", [&] { return first; }, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    const engine::Pixel p = shown(c.change());
    EXPECT_NEAR(p.r, c.expected.r, 3) << c.what;
    EXPECT_NEAR(p.g, c.expected.g, 3) << c.what;
    EXPECT_NEAR(p.b, c.expected.b, 3) << c.what;
  }
}

}  // namespace
