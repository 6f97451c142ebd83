// The game-state stack: flag effects on push, enter, exit and pop; transitions; the per-frame
// step with its 100-run cap; lookups by name; and the delay state.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "app/states/MenuOverlayState.h"
#include "engine/Engine.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/ServiceSlot.h"
#include "support/FakeRenderServices.h"

using F = GameStateFlags;
using Clock = ClockState::Clock;

namespace {

// Shared by every TestState in a test, so the order of hooks across different states can be
// compared in one list. It outlives a single test, which is why SetUp clears it.
std::vector<std::string> g_log;

// Writes "name.hook" to the log for each hook it receives and then runs the optional callback.
// Logging comes first, so whatever a callback pushes or pops is listed after the hook that caused
// it.
class TestState : public GameState {
 public:
  TestState(std::string n, GameStateFlags f) : GameState(std::move(n), f) {}
  std::function<void(TestState&)> onUpdate;
  void OnPush() override { g_log.push_back(name + ".push"); }
  void OnEnter() override { g_log.push_back(name + ".enter"); }
  void OnUpdate() override {
    g_log.push_back(name + ".update");
    if (onUpdate) onUpdate(*this);
  }
  void OnExit() override { g_log.push_back(name + ".exit"); }
  std::function<void(TestState&)> onPop;
  void OnPop() override {
    g_log.push_back(name + ".pop");
    if (onPop) onPop(*this);
  }
};

std::shared_ptr<TestState> Make(const std::string& name, GameStateFlags flags = F::Default) {
  return std::make_shared<TestState>(name, flags);
}

// Holds a state machine over a fake renderer that counts fades and blurs and records its calls.
// The machine is declared last and so destroyed first, while the renderer and its scope still
// exist.
class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is a global that the machine changes on entering a state, so each test starts from the
    // same value.
    engine::Application::runInBackground = false;
    g_log.clear();
  }
  void TearDown() override {
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
    // Popping undoes what the remaining states still hold, such as pauses on the shared clock. The
    // test's own locals are gone by now, so a state left on the stack must not have an onPop that
    // captures them by reference.
    machine.PopAll();
  }
  int Calls(const std::string& call) const {
    return static_cast<int>(std::count(render.calls.begin(), render.calls.end(), call));
  }
  int worldPauses() { return ClockState::instance().pauseCount(Clock::World); }
  FakeRenderServices render;
  engine::ServiceScope<RenderServices> renderScope{&render};
  GameStateMachine machine;
};

}  // namespace

TEST_F(GameStateTest, MenuOverlayFlagsApplyAtEnterAndUndoAtPop) {
  auto gameplay = Make("gameplay");
  machine.Push(gameplay);
  // Kept so that the end of the test can show the legend returning to this very group, not merely
  // to some other one.
  int gameplayGroup = ControlLegend::activeGroup();
  g_log.clear();

  auto menu = Make("inventory", static_cast<F>(2115));
  machine.Push(menu);
  // The covered state is exited before the new one is pushed and entered, so their effects never
  // overlap.
  EXPECT_EQ(g_log, (std::vector<std::string>{"gameplay.exit", "inventory.push", "inventory.enter"}));
  EXPECT_EQ(gameplay->state, GameState::GameStateState::Pushed);
  EXPECT_EQ(menu->state, GameState::GameStateState::Entered);
  EXPECT_EQ(render.blur, 1);
  EXPECT_EQ(worldPauses(), 1);
  EXPECT_NE(ControlLegend::activeGroup(), gameplayGroup);
  EXPECT_EQ(ControlLegend::activeGroup(), menu->controlGroup);
  g_log.clear();

  machine.Pop("inventory");
  // The mirror of the push: the closing state finishes both its hooks before the one below is
  // entered.
  EXPECT_EQ(g_log, (std::vector<std::string>{"inventory.exit", "inventory.pop", "gameplay.enter"}));
  EXPECT_EQ(render.blur, 0);
  EXPECT_EQ(worldPauses(), 0);
  EXPECT_EQ(ControlLegend::activeGroup(), gameplayGroup);
  // Zero means that the state has no group; the one it was given ended with the pop.
  EXPECT_EQ(menu->controlGroup, 0);
  EXPECT_EQ(menu->state, GameState::GameStateState::None);
  EXPECT_EQ(menu->statemachineCur, &machine);  // the owner stays set
}

TEST_F(GameStateTest, EachFlagPushesItsEffectAndPopsItInReverse) {
  auto s = Make("s", F::FadeWorld | F::FadeUI | F::HideWorldAtPush | F::HideUIAtPush | F::PauseDialog |
                         F::DisableUIInput | F::RunApplicationInBackground);
  machine.Push(s);
  EXPECT_EQ(render.fadeWorld, 1);
  EXPECT_EQ(render.fadeUI, 1);
  EXPECT_EQ(Calls("HideWorld"), 1);
  EXPECT_EQ(Calls("HideUI"), 1);
  EXPECT_EQ(ClockState::instance().pauseCount(Clock::Dialog), 1);
  EXPECT_FALSE(Controls::allowUIKeys());
  EXPECT_TRUE(engine::Application::runInBackground);

  // Another state over it: exit undoes the counted effects; HideWorldAtPush repeats at every
  // enter, HideUIAtPush only at the push.
  machine.Push(Make("t", F::None));
  // The effects are counters, so a return to 0 shows that the exit undid exactly what the enter
  // had added.
  EXPECT_EQ(render.fadeWorld, 0);
  EXPECT_EQ(render.fadeUI, 0);
  EXPECT_EQ(ClockState::instance().pauseCount(Clock::Dialog), 0);
  EXPECT_TRUE(Controls::allowUIKeys());
  EXPECT_FALSE(engine::Application::runInBackground);  // a state without the flag turns it off
  machine.Pop("t");
  EXPECT_EQ(Calls("HideWorld"), 2);
  EXPECT_EQ(Calls("HideUI"), 1);
  EXPECT_TRUE(engine::Application::runInBackground);
}

TEST_F(GameStateTest, TransitionsSlideOverTheStateBelow) {
  auto screen = Make("screen", F::Default | F::BlurWorld);
  machine.Push(screen);
  g_log.clear();
  // The delay lasts 10 s and is never updated here, so it cannot run out by itself. As a
  // transition it leaves the state below entered, with its blur still on.
  machine.Push(std::make_shared<DelayState>(std::function<void()>([] {}), 10.0f, false));
  EXPECT_EQ(screen->state, GameState::GameStateState::Entered);
  EXPECT_EQ(render.blur, 1);  // still in force
  EXPECT_TRUE(g_log.empty());
  machine.Pop("delay");
  EXPECT_TRUE(g_log.empty());  // not re-entered
  EXPECT_EQ(screen->state, GameState::GameStateState::Entered);
}

TEST_F(GameStateTest, UpdateRunsTheTopAndTheNewTopUpToOneHundredTimes) {
  // A state that pops itself lets the state below run in the same frame.
  auto below = Make("below");
  auto top = Make("top");
  top->onUpdate = [](TestState& s) { s.PopSelf(); };
  machine.Push(below);
  machine.Push(top);
  g_log.clear();
  // One call covers all of it: after the top pops itself, the machine sees a new top and updates
  // that too.
  machine.OnUpdate();
  EXPECT_EQ(g_log, (std::vector<std::string>{"top.update", "top.exit", "top.pop", "below.enter", "below.update"}));

  // Replaced by a state of the same name: no second run this frame.
  g_log.clear();
  // The new top is a different object but has the same name. The machine goes by the name, so the
  // replacement waits for the next frame.
  below->onUpdate = [this](TestState&) {
    machine.Pop("below");
    machine.Push(Make("below"));
  };
  machine.OnUpdate();
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "below.update"), 1);

  // Two states replacing each other under different names stop at the cap.
  machine.PopAll();
  int runs = 0;
  // The function has to be a named std::function so that the callback inside it can call it again
  // by reference.
  std::function<std::shared_ptr<TestState>(const std::string&)> ping = [&](const std::string& name) {
    auto s = Make(name);
    // The name is captured by copy because the parameter is a reference that may be gone when the
    // callback runs; the rest are locals of the test and outlive the update.
    s->onUpdate = [&, name](TestState& self) {
      ++runs;
      // The callback goes on using its captures after this pop, so the machine has to keep the
      // state alive until its update returns.
      self.PopSelf();
      // Alternating "a" and "b" gives a top with a new name after every run, so only the cap ends
      // the loop.
      machine.Push(ping(name == "a" ? "b" : "a"));
    };
    return s;
  };
  machine.Push(ping("a"));
  machine.OnUpdate();
  EXPECT_EQ(runs, GameStateMachine::MAX_UPDATE_LOOPS);
}

TEST_F(GameStateTest, LookupsByNameAndPopsThatDoNothing) {
  auto bottom = Make("menu");
  machine.Push(bottom);
  machine.Push(Make("gameplay"));
  // A second state with a name already on the stack is allowed. GetState then returns the lower of
  // the two, the one pushed first.
  machine.Push(Make("menu"));
  machine.Push(Make("top"));
  EXPECT_TRUE(machine.IsState("top"));
  EXPECT_FALSE(machine.IsState("menu"));
  EXPECT_TRUE(machine.HasState("gameplay"));
  EXPECT_FALSE(machine.HasState("Gameplay"));  // names compare exactly
  EXPECT_EQ(machine.GetState("menu"), bottom.get());
  machine.Pop("gameplay");  // on the stack, not on top
  EXPECT_EQ(machine.states().size(), 4u);
  // Pops "top" and the upper "menu", and stops with "gameplay" on top.
  machine.PopTo("gameplay");
  EXPECT_TRUE(machine.IsState("gameplay"));
  // A name that is not on the stack stops nothing, so every state is popped. An empty stack gives
  // a null state and still allows the debug overlay.
  machine.PopTo("nowhere");
  EXPECT_EQ(machine.state(), nullptr);
  EXPECT_TRUE(machine.allowDebugOverlay());
}

TEST_F(GameStateTest, PopAllEntersEachLowerStateOnce) {
  machine.Push(Make("bottom"));
  machine.Push(Make("middle"));
  machine.Push(Make("top"));
  g_log.clear();
  machine.PopAll();
  // Each lower state is really entered before it is popped in turn; PopAll behaves like repeated
  // single pops and does not skip the steps between.
  EXPECT_EQ(g_log, (std::vector<std::string>{"top.exit", "top.pop", "middle.enter", "middle.exit", "middle.pop",
                                              "bottom.enter", "bottom.exit", "bottom.pop"}));
}

TEST_F(GameStateTest, AStateObjectPushedAgainSkipsItsPushStep) {
  auto s = Make("s", F::Default | F::HideUIAtPush);
  machine.Push(s);
  machine.Pop("s");
  g_log.clear();
  machine.Push(s);
  // There is no "s.push" the second time. What belongs to the push step is skipped with it: HideUI
  // is not called again, and the control group stays at the 0 that the pop left.
  EXPECT_EQ(g_log, (std::vector<std::string>{"s.enter"}));
  EXPECT_EQ(Calls("HideUI"), 1);
  EXPECT_EQ(s->controlGroup, 0);
}

TEST_F(GameStateTest, DelayWaitsOnTheDialogClockThenReplacesItselfAndWhatIsAbove) {
  engine::FrameDriver driver;
  ClockState::instance();
  auto screen = Make("title");
  machine.Push(screen);
  auto next = Make("next");
  machine.Push(std::make_shared<DelayState>(next, 0.5f, false));
  // Being a transition, this state covers the delay without causing an exit below.
  machine.Push(Make("above", F::IsTransition));
  auto frame = [&](double dt) {
    driver.Step(dt);
    machine.OnUpdate();
  };
  ClockState::PushPause(Clock::Dialog);
  // One second goes by, twice the delay's length. Had any of it counted, the delay would be over
  // before the 0.45 s check.
  for (int i = 0; i < 20; ++i) frame(0.05);  // Dialog paused: no progress
  ClockState::PopPause(Clock::Dialog);
  machine.Pop("above");
  for (int i = 0; i < 9; ++i) frame(0.05);  // 0.45 s
  EXPECT_TRUE(machine.IsState("delay"));
  EXPECT_EQ(screen->state, GameState::GameStateState::Entered);
  // The tenth step brings the sum to about 0.5 s, which rounding may leave a hair short; the
  // eleventh takes it clearly past.
  frame(0.05);
  frame(0.05);
  EXPECT_TRUE(machine.IsState("next"));
  // The delay left "title" entered, but its replacement is an ordinary state, so "title" is now
  // exited and covered.
  EXPECT_EQ(screen->state, GameState::GameStateState::Pushed);
  EXPECT_EQ(machine.states().size(), 2u);
}

TEST_F(GameStateTest, DelayWithInterfaceFadeWaitsForTheCoverAndRunsItsAction) {
  engine::FrameDriver driver;
  ClockState::instance();
  int ran = 0;
  machine.Push(Make("title"));
  auto delay = std::make_shared<DelayState>(std::function<void()>([&] { ++ran; }), 0.0f, true);
  EXPECT_EQ(static_cast<int>(delay->flags), 2312);
  machine.Push(delay);
  EXPECT_EQ(render.fadeUI, 1);
  // The delay is zero, so these frames show that time alone is not enough: the action also waits
  // for the interface cover.
  for (int i = 0; i < 5; ++i) {
    driver.Step(0.05);
    machine.OnUpdate();
  }
  EXPECT_EQ(ran, 0);
  render.uiFaderOn = true;
  // The driver is not stepped, so no time passes; the cover being on is the only thing that has
  // changed.
  machine.OnUpdate();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(machine.IsState("title"));
  // The delay held the fade itself, and popping it gives the fade back.
  EXPECT_EQ(render.fadeUI, 0);
}


TEST_F(GameStateTest, AStatePushedByAPopHookLeavesEveryFlagCountedOnce) {
  // A menu that opens another as it closes: the closing one is exited once, the new one entered
  // once, so the fades and pauses they hold stay balanced.
  auto gameplay = Make("gameplay");
  machine.Push(gameplay);
  auto menu = Make("store", static_cast<F>(static_cast<int>(F::FadeWorld) | static_cast<int>(F::PauseWorld)));
  auto next = Make("confirm", static_cast<F>(static_cast<int>(F::FadeWorld) | static_cast<int>(F::PauseWorld)));
  // The push happens in the middle of the pop, after "store" has exited but before the machine
  // returns to the state below.
  menu->onPop = [&](TestState&) { machine.Push(next); };
  machine.Push(menu);
  g_log.clear();
  machine.Pop("store");
  // There is no "gameplay.enter": the machine must notice that the hook put a new state on top.
  // Entering "confirm" a second time would raise the fade and pause counts to 2, and a single pop
  // would not clear them.
  EXPECT_EQ(g_log, (std::vector<std::string>{"store.exit", "store.pop", "confirm.push", "confirm.enter"}));
  EXPECT_EQ(render.fadeWorld, 1);
  EXPECT_EQ(worldPauses(), 1);
  EXPECT_EQ(next->state, GameState::GameStateState::Entered);
  machine.Pop("confirm");
  EXPECT_EQ(render.fadeWorld, 0);
  EXPECT_EQ(worldPauses(), 0);
  EXPECT_EQ(gameplay->state, GameState::GameStateState::Entered);
}
