// Game states on a real stack with the real render services: the states' flags move the real
// blur level (Dialog clock) and the real covers (Realtime clock), and the delay state waits for
// the interface cover before it hands over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/GameRenderServices.h"

namespace {

using F = GameStateFlags;
using Clock = ClockState::Clock;
using S = Fader::State;

class PlainState : public GameState {
 public:
  PlainState(std::string n, GameStateFlags f) : GameState(std::move(n), f) {}
};

std::shared_ptr<GameState> Make(const std::string& name, GameStateFlags flags) {
  return std::make_shared<PlainState>(name, flags);
}

// Steps the stack once a frame, as the main component does.
class StackStep : public engine::Component {
 public:
  GameStateMachine* machine = nullptr;
  void Update() override {
    if (machine) machine->OnUpdate();
  }
};

constexpr auto kMenu = static_cast<F>(2115);  // debug overlay, blur, pause world, legend group

class StatesFadeBlur : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::runInBackground = false;
    m_oldSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    ClockState::instance();
    services.EnsureScene();
    engine::GameObject::Create("stack")->AddComponent<StackStep>()->machine = &machine;
    Frame();
  }
  void TearDown() override {
    machine.PopAll();  // releases the pauses and requests while the covers still exist
    // Every request a state made was released by its own pop.
    EXPECT_EQ(errors, std::vector<std::string>{});
    engine::Log::SetSink(m_oldSink);
    engine::Resets::RunAll();
  }
  void Frame(double dt = 0.02) { driver.Step(dt); }
  float level() { return services.blur().level(); }
  Fader& ui() { return *services.fades().uiFader; }
  Fader& world() { return *services.fades().worldFader; }
  double Real() { return ClockState::T(Clock::Realtime); }
  // Steps frames until the condition holds; false when it never did within the frames.
  template <class Pred>
  bool FramesUntil(Pred pred, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (pred()) return true;
      Frame();
    }
    return pred();
  }

  std::vector<std::string> errors;
  engine::Log::Sink m_oldSink;
  GameRenderServices services;
  engine::ServiceScope<RenderServices> scope{&services};
  engine::FrameDriver driver;
  GameStateMachine machine;
};

}  // namespace

TEST_F(StatesFadeBlur, MenuStatesBlurTheWorldAndTheLastPopFadesItOut) {
  machine.Push(Make("gameplay", F::Default));
  Frame();
  EXPECT_FLOAT_EQ(level(), 0.0f);
  EXPECT_FALSE(services.blur().isRunning());

  machine.Push(Make("inventory", kMenu));
  EXPECT_EQ(Blur::pushCount(), 1);
  for (int i = 0; i < 5; ++i) Frame(0.05);
  EXPECT_TRUE(ClockState::IsPaused(Clock::World));
  EXPECT_NEAR(level(), 0.5f, 0.01f);  // half of the 0.5 s fade on the Dialog clock

  // A blurring transition on top adds a request without exiting the menu: push, push, pop.
  machine.Push(Make("overlay", F::IsTransition | F::BlurWorld));
  EXPECT_EQ(Blur::pushCount(), 2);
  Frame(0.05);
  machine.Pop("overlay");
  EXPECT_EQ(Blur::pushCount(), 1);
  // A second menu over the first exits it and enters itself in one step: the level never dips.
  machine.Push(Make("confirm", kMenu));
  EXPECT_EQ(Blur::pushCount(), 1);
  float last = level();
  while (level() < 1.0f) {
    Frame(0.05);
    EXPECT_GE(level(), last);
    last = level();
  }
  machine.Pop("confirm");
  EXPECT_EQ(machine.state()->name, "inventory");
  EXPECT_EQ(Blur::pushCount(), 1);
  Frame(0.05);
  EXPECT_FLOAT_EQ(level(), 1.0f);

  // The last pop lets the level fall over 0.5 s of Dialog time; then the blur leaves the chain.
  machine.Pop("inventory");
  EXPECT_EQ(Blur::pushCount(), 0);
  double start = ClockState::T(Clock::Dialog);
  Frame(0.05);
  EXPECT_FALSE(ClockState::IsPaused(Clock::World));
  EXPECT_NEAR(level(), 0.9f, 0.01f);
  ASSERT_TRUE(FramesUntil([&] { return level() <= 0.0f; }));
  EXPECT_NEAR(ClockState::T(Clock::Dialog) - start, 0.5, 0.051);
  EXPECT_FALSE(services.blur().isRunning());
  // Popping a name that is not on top changes nothing; the count never goes below 0.
  machine.Pop("inventory");
  EXPECT_EQ(Blur::pushCount(), 0);
}

TEST_F(StatesFadeBlur, ABlurringStateThatPausesTheDialogClockHoldsTheBlurButNotTheCovers) {
  machine.Push(Make("gameplay", F::Default));
  machine.Push(Make("paused", F::BlurWorld | F::PauseDialog | F::FadeUI));
  EXPECT_EQ(Blur::pushCount(), 1);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(level(), 0.0f);  // no Dialog time passes
  EXPECT_TRUE(ui().isOn());        // the cover runs on real time
  machine.Pop("paused");
  Frame();
  EXPECT_FLOAT_EQ(level(), 0.0f);
  EXPECT_EQ(ui().state(), S::OnToOff);
}

TEST_F(StatesFadeBlur, FadeFlagsMoveTheCoversOnRealTimeAndThePopFadesThemOff) {
  struct Case {
    const char* what;
    GameStateFlags flags;
    bool uiOn, worldOn;
  } cases[] = {
      {"interface fade", F::Default | F::FadeUI, true, false},
      {"world fade", F::Default | F::FadeWorld, false, true},
      {"both", F::Default | F::FadeUI | F::FadeWorld, true, true},
  };
  machine.Push(Make("gameplay", F::Default));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine.Push(Make("fading", c.flags));
    Fader& on = c.uiOn ? ui() : world();
    // The fade starts in the next frame step and rises by the frame's share of the fade time.
    Frame();
    EXPECT_EQ(on.state(), S::OffToOn);
    double start = Real();
    Frame();
    EXPECT_NEAR(on.opacity(), 0.2f, 0.01f);
    EXPECT_FALSE(on.isOn());
    ASSERT_TRUE(FramesUntil([&] { return on.isOn(); }));
    // On after one fade time, reported on from the frame after.
    EXPECT_NEAR(Real() - start, 0.1 + 0.02, 0.021);
    EXPECT_FLOAT_EQ(on.opacity(), 1.0f);
    EXPECT_EQ(ui().isOn(), c.uiOn);
    EXPECT_EQ(world().isOn(), c.worldOn);
    EXPECT_TRUE(services.FIsFading());

    machine.Pop("fading");
    EXPECT_EQ(on.fadeCount(), 0);
    Frame();
    EXPECT_EQ(on.state(), S::OnToOff);
    start = Real();
    Frame();
    EXPECT_NEAR(on.opacity(), 0.8f, 0.01f);
    ASSERT_TRUE(FramesUntil([&] { return on.isOff(); }));
    EXPECT_NEAR(Real() - start, 0.1 + 0.02, 0.021);
    EXPECT_FLOAT_EQ(on.opacity(), 0.0f);
    EXPECT_FALSE(services.FIsFading());
  }
}

TEST_F(StatesFadeBlur, HideFlagsShowTheCoversAtOnceAndAFadeFlagKeepsThemOn) {
  machine.Push(Make("gameplay", F::Default));
  // Hidden at push with a fade: full at once, on from the next frame, without fading in.
  machine.Push(Make("load", F::HideUIAtPush | F::FadeUI | F::HideWorldAtPush | F::FadeWorld));
  EXPECT_FLOAT_EQ(ui().opacity(), 1.0f);
  EXPECT_FLOAT_EQ(world().opacity(), 1.0f);
  Frame();
  EXPECT_TRUE(ui().isOn());
  EXPECT_TRUE(world().isOn());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(ui().isOn());
  EXPECT_TRUE(world().isOn());
  machine.Pop("load");
  ASSERT_TRUE(FramesUntil([&] { return ui().isOff() && world().isOff(); }, 10));

  // Hidden without a fade request: full at push, then fading off at once.
  machine.Push(Make("flash", F::HideUIAtPush));
  EXPECT_FLOAT_EQ(ui().opacity(), 1.0f);
  Frame();
  EXPECT_EQ(ui().state(), S::OnToOff);
  ASSERT_TRUE(FramesUntil([&] { return ui().isOff(); }, 10));
  EXPECT_FALSE(world().isOn());
}

TEST_F(StatesFadeBlur, ADelayStateWaitsForTheInterfaceCoverThenHandsOver) {
  struct Case {
    const char* what;
    float seconds;
    double minWait;  // real time before the hand-over, at least
  } cases[] = {
      {"no delay: the fade time", 0.0f, 0.1},
      {"a delay longer than the fade", 0.3f, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine.Push(Make("gameplay", F::Default));
    auto map = Make("map", kMenu);
    machine.Push(std::make_shared<DelayState>(map, c.seconds, true));
    // A transition over gameplay: gameplay stays entered.
    EXPECT_EQ(machine.GetState("gameplay")->state, GameState::GameStateState::Entered);
    double start = Real();
    bool sawCoverOnWhileWaiting = false;
    while (machine.IsState(DelayState::NAME) && Real() - start < 2) {
      EXPECT_EQ(Blur::pushCount(), 0);
      if (ui().opacity() >= 1.0f) sawCoverOnWhileWaiting = true;
      Frame();
    }
    ASSERT_EQ(machine.state()->name, "map");
    EXPECT_GE(Real() - start, c.minWait);
    EXPECT_LE(Real() - start, c.minWait + 0.061);  // handed over once the cover settled
    EXPECT_TRUE(sawCoverOnWhileWaiting);
    // The delay's pop releases the cover; the held state exits gameplay and blurs.
    EXPECT_EQ(ui().fadeCount(), 0);
    EXPECT_EQ(machine.GetState("gameplay")->state, GameState::GameStateState::Pushed);
    EXPECT_EQ(Blur::pushCount(), 1);
    EXPECT_FALSE(machine.HasState(DelayState::NAME));
    ASSERT_TRUE(FramesUntil([&] { return ui().isOff(); }, 10));
    EXPECT_GT(level(), 0.0f);
    machine.PopAll();
    ASSERT_TRUE(FramesUntil([&] { return level() <= 0.0f; }));
  }
}

TEST_F(StatesFadeBlur, ADelayedActionRunsOnceWithTheCoverOn) {
  machine.Push(Make("title", F::Default));
  std::vector<bool> coverOnAtAction;
  machine.Push(std::make_shared<DelayState>([&] { coverOnAtAction.push_back(services.FIsUIFaderOn()); }, 0.0f,
                                            true));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(coverOnAtAction.empty());  // 0.06 s into a 0.1 s fade
  ASSERT_TRUE(FramesUntil([&] { return !coverOnAtAction.empty(); }, 20));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(coverOnAtAction, std::vector<bool>{true});
  EXPECT_EQ(machine.state()->name, "title");
  EXPECT_TRUE(ui().isOff());
  // A release without a request stays at 0 and is written to the log.
  services.PopFadeUI();
  EXPECT_EQ(ui().fadeCount(), 0);
  EXPECT_EQ(errors, std::vector<std::string>{"Tried to pop fader fade_ui_cover when it hasn't been pushed!"});
  errors.clear();
}
