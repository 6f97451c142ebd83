// The game clocks: the frame step with its minimum step and debt, the long-frame clamp, pause
// propagation down the clock order, ratios and the engine time scale.

#include <gtest/gtest.h>

#include "app/ClockState.h"
#include "app/FpsReporter.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"

using Clock = ClockState::Clock;

namespace {

// Each test steps its own engine by hand, so the clocks see just the frame times passed to Frame.
class ClockStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // First use creates the clock object, so it exists before the first frame is stepped.
    ClockState::instance();
  }
  void Frame(double dt) { driver.Step(dt); }
  engine::FrameDriver driver;
};

constexpr double kMin = 1.0 / 480.0;

}  // namespace

TEST_F(ClockStateTest, FrameStepTakesTheMinimumStepWithDebtAndClampsLongFrames) {
  // Rows run in order on one clock, because debt carries over. After 1 ms the step is 2.083 ms and
  // the debt 1.083 ms; the 16 ms frame repays it and steps 14.917 ms. In the fourth row an
  // uncapped debt would reach 2.667 ms, but 2.083 ms is expected. The long frame after it drops
  // the debt instead of subtracting it.
  struct Case {
    double frame;
    double step;
    double debt;
  } cases[] = {
      {0.001, kMin, kMin - static_cast<double>(0.001f)},     // short frame: minimum step, debt
      {0.016, static_cast<double>(0.016f) - (kMin - static_cast<double>(0.001f)), 0},  // debt repaid
      {0.001, kMin, kMin - static_cast<double>(0.001f)},
      {0.0005, kMin, kMin},  // shorter than the debt: debt of exactly the minimum step
      {0.25, 1.0 / 60.0, 0},  // long frame
      {0.1, 1.0 / 60.0, 0},   // the float 0.1 is above the double 0.1
      {0.09375, 0.09375, 0},  // exact in binary: kept
  };
  double t = 0;
  for (const auto& c : cases) {
    Frame(c.frame);
    t += c.step;
    for (Clock clock : {Clock::World, Clock::Dialog, Clock::Console, Clock::Realtime})
      EXPECT_NEAR(ClockState::Dt(clock), c.step, 1e-7) << c.frame;
    EXPECT_NEAR(ClockState::instance().realDebt(), c.debt, 1e-9) << c.frame;
    EXPECT_NEAR(ClockState::T(Clock::World), t, 1e-7) << c.frame;
  }
}

TEST_F(ClockStateTest, APausePropagatesToEveryEarlierClockAndStopsTheEngineTimeScale) {
  Frame(0.02);
  double worldBefore = ClockState::T(Clock::World);
  double dialogBefore = ClockState::T(Clock::Dialog);
  // Only Dialog is paused. World comes earlier in the order and stops with it, while Console and
  // Realtime come later and keep running.
  ClockState::PushPause(Clock::Dialog);
  Frame(0.02);
  EXPECT_EQ(ClockState::Dt(Clock::World), 0.0f);
  EXPECT_EQ(ClockState::Dt(Clock::Dialog), 0.0f);
  EXPECT_EQ(ClockState::T(Clock::World), worldBefore);
  EXPECT_EQ(ClockState::T(Clock::Dialog), dialogBefore);
  EXPECT_TRUE(ClockState::IsPaused(Clock::World));
  EXPECT_TRUE(ClockState::IsPaused(Clock::Dialog));
  EXPECT_FALSE(ClockState::IsPaused(Clock::Console));
  EXPECT_NEAR(ClockState::Dt(Clock::Console), 0.02, 1e-7);
  EXPECT_NEAR(ClockState::Dt(Clock::Realtime), 0.02, 1e-7);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  ClockState::PopPause(Clock::Dialog);
  Frame(0.02);
  EXPECT_FALSE(ClockState::IsPaused(Clock::World));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(ClockStateTest, RatiosMultiplyDownTheOrder) {
  struct Case {
    double world, dialog;
    // The product of both ratios: 2 on World and 0.5 on Dialog give a rate of 1.
    double worldRate;
  } cases[] = {{2, 1, 2}, {2, 0.5, 1}, {1, 0.5, 0.5}, {0, 1, 0}};
  for (const auto& c : cases) {
    // Both ratios are set in each row because a ratio stays in force until it is replaced.
    ClockState::SetClockRatio(c.world, Clock::World);
    ClockState::SetClockRatio(c.dialog, Clock::Dialog);
    Frame(0.02);
    EXPECT_NEAR(ClockState::Rdt(Clock::World), c.worldRate, 1e-12);
    EXPECT_NEAR(ClockState::Dt(Clock::World), 0.02 * c.worldRate, 1e-7);
    EXPECT_NEAR(engine::Time::timeScale(), c.worldRate, 1e-6);
    EXPECT_EQ(ClockState::IsPaused(Clock::World), c.worldRate == 0);  // ratio 0 pauses, no count
    EXPECT_EQ(ClockState::instance().pauseCount(Clock::World), 0);
  }
}

TEST_F(ClockStateTest, AnUnmatchedPopLeavesANegativeCountThatRuns) {
  // The count drops to -1, so the first push only brings it back to 0 and the clock still runs;
  // the second push makes it 1 and pauses.
  ClockState::PopPause(Clock::World);
  Frame(0.02);
  EXPECT_FALSE(ClockState::IsPaused(Clock::World));
  ClockState::PushPause(Clock::World);
  Frame(0.02);
  EXPECT_EQ(ClockState::instance().pauseCount(Clock::World), 0);
  EXPECT_FALSE(ClockState::IsPaused(Clock::World));
  ClockState::PushPause(Clock::World);
  Frame(0.02);
  EXPECT_TRUE(ClockState::IsPaused(Clock::World));
}

TEST_F(ClockStateTest, DestroyingTheClockObjectStartsAFreshClockOnNextUse) {
  ClockState::PushPause(Clock::World);
  Frame(0.02);
  engine::SceneGraph::Reset();
  // Checked before any accessor is called, since the next use makes a new clock object.
  EXPECT_EQ(ClockState::s_cs, nullptr);
  EXPECT_EQ(ClockState::T(Clock::Realtime), 0.0);
  EXPECT_EQ(ClockState::instance().pauseCount(Clock::World), 0);
}

TEST_F(ClockStateTest, ARoutineWaitingOnThePausedWorldClockDoesNotResume) {
  struct Waiter : engine::Component {
    int resumed = 0;
    engine::Routine Wait() {
      // The wait is measured by the function passed in, here World time, so pausing World holds
      // the routine however many frames pass.
      co_await engine::WaitSeconds{0.5, [] { return ClockState::T(Clock::World); }};
      ++resumed;
    }
  };
  auto* waiter = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
  waiter->StartRoutine(waiter->Wait());
  ClockState::PushPause(Clock::World);
  // Five seconds of frames, ten times the wait.
  for (int i = 0; i < 100; ++i) Frame(0.05);
  EXPECT_EQ(waiter->resumed, 0);
  ClockState::PopPause(Clock::World);
  // 12 frames give 0.6 s of World time, a little more than the 0.5 s needed.
  for (int i = 0; i < 12; ++i) Frame(0.05);
  EXPECT_EQ(waiter->resumed, 1);
}

TEST_F(ClockStateTest, FpsReporterAveragesTheLastFramesOfTheRealtimeClock) {
  // The average is frames divided by total time, not the mean of the rates: for two frames 2 /
  // (0.05 + 0.0625) = 17.78, where the mean of 20 and 16 would be 18. A history of 0 behaves as 1
  // and shows the last frame alone.
  struct Case {
    int history;
    const char* expected;
  } cases[] = {{2, "fps: 17.78"}, {0, "fps: 16.00"}, {3, "fps: 18.46"}};
  for (const auto& c : cases) {
    // Removes the previous row's reporter and clock, so old frames don't enter this average.
    engine::SceneGraph::Reset();
    ClockState::instance();
    auto* fps = engine::GameObject::Create("fps")->AddComponent<FpsReporter>();
    fps->history = c.history;
    std::string shown;
    fps->displayText = [&](const std::string& s) { shown = s; };
    Frame(0.05);
    Frame(0.05);
    Frame(0.0625);  // 20, 20, then 16 frames per second
    EXPECT_EQ(shown, c.expected) << c.history;
    EXPECT_GE(fps->history, 1);
  }
}
