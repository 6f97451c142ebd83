// Routines: waits on frames, end of frame, seconds of a supplied clock and conditions; nested
// routines; stopping by owner disable and destroy, with the routine's locals cleaned up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Does nothing by itself. It is the owner that the routines are started on.
struct Host : Component {};

// Counts how often a routine's locals are destroyed. It is held by value in the coroutine's frame,
// so its destructor runs even if the routine is dropped while waiting and never reaches its end.
struct Cleanup {
  int* count;
  ~Cleanup() { ++*count; }
};

class RoutineTest : public ::testing::Test {
 protected:
  // Each test gets a new host on an active object, as StartRoutine needs an owner that is enabled.
  void SetUp() override {
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  void TearDown() override { engine::Resets::RunAll(); }
  Host* host = nullptr;
  FrameDriver driver;
};

}  // namespace

TEST_F(RoutineTest, SecondsOnASuppliedClockDoNotPassWhileThatClockIsPaused) {
  double clock = 0;
  bool paused = true;
  int resumed = 0;
  // The lambda is kept in a named variable because a coroutine reaches its captures through the
  // lambda object. A temporary lambda would be gone when the routine is next resumed.
  auto wait = [&]() -> Routine {
    co_await WaitSeconds{0.5, [&] { return clock; }};
    ++resumed;
  };
  RoutineHandle h = host->StartRoutine(wait());
  // Sixty steps of 0.1 s are 6 s of engine time, far more than the wait, while the supplied clock
  // stays at 0.
  for (int i = 0; i < 60; ++i) {
    if (!paused) clock += 0.1;
    driver.Step(0.1);
  }
  EXPECT_EQ(resumed, 0);
  EXPECT_TRUE(h.running());
  paused = false;
  for (int i = 0; i < 4; ++i) {
    clock += 0.1;
    driver.Step(0.1);
  }
  EXPECT_EQ(resumed, 0);  // 0.4 s
  // The fifth step reaches 0.5 s and the sixth goes past it, so rounding in the sum cannot decide
  // the result.
  for (int i = 0; i < 2; ++i) {
    clock += 0.1;
    driver.Step(0.1);
  }
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, WaitsResumeInLaterFramesNeverTheSameOne) {
  std::vector<long long> frames;
  bool flag = false;
  auto r = [&]() -> Routine {
    frames.push_back(Time::frameCount());
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
    co_await WaitUntil{[&] { return flag; }};
    frames.push_back(Time::frameCount());
    co_await WaitSeconds{0.05};  // engine time
    frames.push_back(Time::frameCount());
  };
  driver.Step(0.016);  // frame 1
  host->StartRoutine(r());  // started between frames: runs at once
  driver.Step(0.016);       // frame 2: first wait ends
  // Set between frames, so the condition is first found true in frame 3, and the wait in seconds
  // starts there.
  flag = true;
  driver.Step(0.016);  // frame 3: condition true
  // Runs frames 4 to 8. After frame 6 the wait has had 3 * 0.016 = 0.048 s, still short of 0.05,
  // and frame 7 brings it to 0.064. Frame 8 is spare.
  driver.Run(5, 0.016);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], 1);
  EXPECT_EQ(frames[1], 2);
  EXPECT_EQ(frames[2], 3);
  EXPECT_EQ(frames[3], 7);  // 4 frames of 0.016 s reach 0.05 s after frame 3
}

TEST_F(RoutineTest, NestedRoutineIsAwaitedToItsEnd) {
  std::vector<std::string> steps;
  auto inner = [&]() -> Routine {
    steps.push_back("inner start");
    co_await NextFrame{};
    steps.push_back("inner end");
  };
  auto outer = [&]() -> Routine {
    // The inner routine starts at once and the outer one stays suspended through the inner one's
    // own waits, so only the outer one is handed to the host.
    co_await inner();
    steps.push_back("outer after");
  };
  host->StartRoutine(outer());
  driver.Run(3, 0.016);
  EXPECT_EQ(steps, (std::vector<std::string>{"inner start", "inner end", "outer after"}));
}

TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerStopsItsRoutinesAndCleansUp) {
  int cleaned = 0;
  int ticks = 0;
  auto forever = [&]() -> Routine {
    Cleanup c{&cleaned};
    for (;;) {
      co_await NextFrame{};
      ++ticks;
    }
  };
  // Runs up to the first wait, so the Cleanup local already exists and ticks is still 0.
  RoutineHandle a = host->StartRoutine(forever());
  driver.Run(2, 0.016);
  EXPECT_EQ(ticks, 2);
  host->SetEnabled(false);
  EXPECT_FALSE(a.running());
  // The count has risen before the next step: disabling drops the suspended routine, locals
  // included, at once.
  EXPECT_EQ(cleaned, 1);
  driver.Run(2, 0.016);
  EXPECT_EQ(ticks, 2);

  // A disabled component cannot start routines.
  EXPECT_FALSE(host->StartRoutine(forever()).running());

  host->SetEnabled(true);
  RoutineHandle b = host->StartRoutine(forever());
  Destroy(host->gameObject());
  driver.Step(0.016);
  EXPECT_FALSE(b.running());
  // One count each from a and b. The refused start added none, so its body never got as far as
  // making the local.
  EXPECT_EQ(cleaned, 2);
  EXPECT_EQ(SceneGraph::instance().routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndExceptionsEndOnlyThatRoutine) {
  int after = 0;
  // Declared ahead of the lambda, which captures it by reference. The first wait in stopper
  // matters: the handle is assigned only when StartRoutine returns, and the body reads it a frame
  // later.
  RoutineHandle self;
  auto stopper = [&]() -> Routine {
    co_await NextFrame{};
    host->StopRoutine(self);
    // A stopped routine is not resumed from this wait, so after stays 0.
    co_await NextFrame{};
    ++after;
  };
  auto thrower = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("bad step");
  };
  self = host->StartRoutine(stopper());
  RoutineHandle t = host->StartRoutine(thrower());
  driver.Run(3, 0.016);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(t.running());
  EXPECT_EQ(SceneGraph::instance().routineCount(), 0u);
}

TEST(CoreEvent, SubscribersRunInOrderAndMayUnsubscribeDuringInvoke) {
  Event<int> ev;
  std::vector<std::string> calls;
  // Declared first because the first subscriber captures it before the second one has an id.
  int second = 0;
  ev.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    ev.Unsubscribe(second);
  });
  second = ev.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  int third = ev.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
  ev.Invoke(1);
  ev.Unsubscribe(third);
  ev.Invoke(2);
  // There is no "b1": a subscriber removed during an Invoke is skipped in that same Invoke if its
  // turn has not come, and the ones behind it still run. In the second Invoke, "a" removes the
  // same id again, which has no effect.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "a2"}));
  EXPECT_EQ(ev.size(), 1u);
}
