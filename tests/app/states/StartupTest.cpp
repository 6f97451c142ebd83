// Start-up on the demo content, frame by frame: every step in order, one per frame except where
// a step waits, the splash bounded to a second, the hand-over to the title; and the bootstrap's
// failure without a main scene, and without a core pack that can show the title.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppStateFakes.h"
#include "app/assets/AssetBundleManager.h"
#include "app/Bootstraps.h"
#include "app/states/StartupState.h"
#include "app/states/TitleStateWaa.h"
#include "engine/assets/Assets.h"
#include "engine/core/Transform.h"
#include "app/SplashScreen.h"

using namespace apptest;
using State = StartupState::State;

namespace {

class StartupTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
    AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
    StartupState::s_onStep = [this](State s) { steps.push_back({s, engine::Time::frameCount()}); };
    engine::Engine::instance = &driver.engine();
  }
  void TearDown() override {
    engine::Engine::instance = nullptr;
    StartupState::s_onStep = nullptr;
    AppFixture::TearDown();
    AssetBundleManager::SetPackFolder(std::nullopt);
  }
  // Runs frames until start-up has handed over or failed (at most limit frames).
  int RunStartup(int limit = 600, double dt = kFrame) {
    for (int i = 0; i < limit; ++i) {
      Frames(1, dt);
      if (!steps.empty() && steps.back().state == State::Done) {
        Frames(1, dt);  // the bootstrap's object goes at the end of that frame
        return i + 2;
      }
    }
    return limit;
  }
  struct Step {
    State state;
    long long frame;
  };
  std::vector<Step> steps;
};

}  // namespace

TEST_F(StartupTest, StepsRunInOrderAndTheTitleEndsOnTop) {
  ASSERT_TRUE(Bootstraps::LoadFirstScene());
  ASSERT_NE(engine::GameObject::Find("splash_screen"), nullptr);
  RunStartup();

  ASSERT_EQ(steps.size(), 19u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(static_cast<int>(steps[i].state), static_cast<int>(i) + 1) << StartupState::StrState(steps[i].state);
    if (i > 0) {
      EXPECT_GE(steps[i].frame, steps[i - 1].frame + 1) << "each step takes at least one frame";
    }
  }

  ASSERT_NE(Gulchward::instance, nullptr);
  GameStateMachine& machine = Gulchward::instance->state_machine();
  ASSERT_NE(machine.state(), nullptr);
  EXPECT_EQ(machine.state()->name, TitleStateWaa::NAME);
  EXPECT_EQ(machine.states().size(), 1u);
  EXPECT_FLOAT_EQ(Gulchward::instance->autoSaveInterval, 300);
  EXPECT_EQ(engine::GameObject::Find("Bootstrap"), nullptr);
  EXPECT_NE(engine::GameObject::Find("Waa"), nullptr);  // the area object
  EXPECT_TRUE(MPlayer::instance().GetBool("haskeyboard", false));
  EXPECT_TRUE(Logged("Start-up complete"));
  EXPECT_FALSE(driver.engine().quitRequested());
  // The game data loaded from the demo content.
  EXPECT_GT(ModelManager::Instance().loadCount, 0);
  // The splash was shown and hidden again.
  auto* splash = engine::GameObject::Find("splash_screen")->GetComponent<SplashScreen>();
  EXPECT_TRUE(splash->isFullyOff());
  ASSERT_EQ(splash->transform().childCount(), 1);
  EXPECT_FALSE(splash->transform().GetChild(0)->gameObject().activeSelf()) << "the splash camera is off";
}

TEST_F(StartupTest, WithoutTheMainSceneTheBootstrapReportsItAndQuits) {
  AssetBundleManager::SetPackFolder(dir);  // no packs at all
  ASSERT_TRUE(Bootstraps::LoadFirstScene());
  RunStartup();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().state, State::Done);
  EXPECT_TRUE(Logged("Bootstrap failed: no instance of Gulchward was found."));
  // The log names what is missing, and the program exits with a failing status.
  EXPECT_TRUE(Logged("Tried to load asset bundle [main_scene], but it wasn't found at the expected path [" + dir +
                     "/main_scene]"));
  EXPECT_TRUE(Logged("The main scene [Gulchward] was not found in the asset packs"));
  EXPECT_TRUE(driver.engine().quitRequested());
  EXPECT_EQ(driver.engine().exitStatus(), 1);
  EXPECT_EQ(Gulchward::instance, nullptr);
  EXPECT_EQ(engine::GameObject::Find("Waa"), nullptr);
}

// The packs as built, but the core pack missing or cut short: start-up says that the title cannot
// be shown and why, and ends with a failing status instead of a blank window.
struct CorePackCase {
  const char* what;
  long keep;  // bytes of the core pack kept; -1 none at all
};
class StartupWithoutCore : public StartupTest, public ::testing::WithParamInterface<CorePackCase> {};

TEST_P(StartupWithoutCore, SaysWhatIsMissingAndQuits) {
  const CorePackCase& c = GetParam();
  const std::string packs = dir + "/packs";
  std::filesystem::create_directories(packs);
  for (const char* pack : {"house", "main_scene", "rumbles"})
    std::filesystem::copy_file(std::string(GULCH_RUNTIME_DIR) + "/packs/" + pack, packs + "/" + pack);
  if (c.keep >= 0) {
    std::ifstream in(std::string(GULCH_RUNTIME_DIR) + "/packs/core", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(packs + "/core", std::ios::binary) << bytes.substr(0, static_cast<size_t>(c.keep));
  }
  AssetBundleManager::SetPackFolder(packs);
  ASSERT_TRUE(Bootstraps::LoadFirstScene());
  RunStartup();
  EXPECT_TRUE(Logged("Start-up failed: the title screen [prefabs/ui/title_screen] is not in the asset packs")) << c.what;
  EXPECT_FALSE(Logged("Start-up complete")) << c.what;
  EXPECT_TRUE(driver.engine().quitRequested()) << c.what;
  EXPECT_EQ(driver.engine().exitStatus(), 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CorePacks, StartupWithoutCore,
                         ::testing::Values(CorePackCase{"missing", -1}, CorePackCase{"empty", 0},
                                           CorePackCase{"cut in half", 60000}),
                         [](const auto& info) { return std::string(info.param.keep < 0 ? "Missing" : info.param.keep == 0 ? "Empty" : "CutInHalf"); });

TEST_F(StartupTest, ASplashThatNeverArrivesHoldsEachStepAtMostASecond) {
  ASSERT_TRUE(Bootstraps::LoadFirstScene());
  engine::GameObject::Find("splash_screen")->GetComponent<SplashScreen>()->fadeRate = 0.01f;
  RunStartup(600, 0.09375);
  auto timeOf = [&](State s) {
    for (auto& step : steps)
      if (step.state == s) return step.frame * 0.09375;
    return -1.0;
  };
  for (auto [begin, end] : {std::pair{State::ShowSplash, State::LoadPermaFlags},
                           std::pair{State::HideSplash, State::SetPlatformConstants}}) {
    double held = timeOf(end) - timeOf(begin);
    EXPECT_GT(held, 1.0 - 0.1);
    EXPECT_LE(held, 1.0 + 2 * 0.09375);
  }
  EXPECT_EQ(Gulchward::instance->state_machine().state()->name, TitleStateWaa::NAME);
}

TEST_F(StartupTest, ASplashStepOfExactlyASecondEndsOnTheFrameAfter) {
  // At 60 frames a second the sixtieth frame is exactly 1 s into the step, which is not more than
  // 1 s: the step ends on the sixty-first.
  ASSERT_TRUE(Bootstraps::LoadFirstScene());
  engine::GameObject::Find("splash_screen")->GetComponent<SplashScreen>()->fadeRate = 0.01f;
  RunStartup(200, kFrame);
  auto frameOf = [&](State s) {
    for (auto& step : steps)
      if (step.state == s) return step.frame;
    return -1LL;
  };
  EXPECT_EQ(frameOf(State::LoadPermaFlags) - frameOf(State::ShowSplash), 61);
}

TEST_F(StartupTest, AMissingFirstSceneIsReported) {
  ASSERT_TRUE(engine::Assets::Init(dir));
  EXPECT_FALSE(Bootstraps::LoadFirstScene());
  EXPECT_TRUE(Logged("Bootstrap failed: the first scene"));
}
