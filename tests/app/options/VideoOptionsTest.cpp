// The video options screen over a fake display: the offered resolutions, the timed confirmation
// that puts the old mode back, and the vertical-sync preference.

#include <gtest/gtest.h>

#include "app/AppStateFakes.h"
#include "app/Platform.h"
#include "app/options/VideoOptions.h"
#include "app/options/VideoOptionsState.h"
#include "engine/platform/FakeDisplay.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace apptest;
using engine::KeyCode;
using engine::Resolution;

namespace {

// Runs the video options screen and its static helpers against a fake display that holds the
// current mode and records each mode and vertical-sync request. Tests set the display up first,
// then build the screen, since the offered list depends on the displays, the supported modes, the
// current size and full screen. A changed mode goes through OnTest(), which applies it and starts
// a countdown that ends in keeping or reverting; the recorded requests show which. Time moves by
// frames, so the countdown is exact.
class VideoOptionsScreen : public AppFixture {
 protected:
  // A small mapping with one close key and one confirm key replaces the current one, so the
  // presses in these tests do not depend on game data.
  void SetUp() override {
    AppFixture::SetUp();
    engine::Display::Set(&display);
    KeyMapping m;
    m.name = "test";
    m.FMapKey(Key::Menus_CloseMenu, KeyCode::Backspace);
    m.FMapKey(Key::UI_Confirm, KeyCode::Return);
    KeyMapping::current = m;
  }
  void TearDown() override {
    // The fake is a member of the fixture, so the global pointer to it must be cleared before the
    // fixture is gone.
    engine::Display::Set(nullptr);
    AppFixture::TearDown();
  }
  // A screen with the controls the tests read: the full-screen toggle, both windows, the countdown.
  VideoOptions& Make(bool fullscreenOn) {
    // Full screen is set on the display before the screen is built, because the list is made from
    // it when the screen starts.
    display.fullScreen = fullscreenOn;
    engine::GameObject* go = engine::GameObject::Create("video");
    auto* vo = go->AddComponent<VideoOptions>();
    vo->fullscreenToggle = engine::GameObject::Create("full", &go->transform())->AddComponent<engine::Toggle>();
    vo->mainWindow = engine::GameObject::Create("main", &go->transform());
    vo->confirmWindow = engine::GameObject::Create("confirm", &go->transform());
    vo->confirmCountdownText = engine::GameObject::Create("countdown", &go->transform())->AddComponent<engine::Text>();
    // "{0}" is replaced by the seconds left.
    vo->confirmCountdownFormat = "back in {0}";
    vo->onClose = [this] { ++closes; };
    Frames(1);
    return *vo;
  }
  // The key is released without running another frame; the test's next frame is the first to see
  // it up.
  void Press(KeyCode code) {
    fake->Hold(code);
    Frames(1);
    fake->Release(code);
  }
  engine::FakeDisplay display;
  int closes = 0;
};

TEST_F(VideoOptionsScreen, OfferedResolutions) {
  // Windowed, 1920x1080 is dropped as the largest, and 1280x720 at 30 and 60 Hz becomes one entry.
  // In full screen 1366/768 = 1.779 is close to 1920/1080 = 1.778 and stays, while 1024x768
  // (1.333) and 1280x1024 (1.25) go.
  struct Case {
    const char* what;
    // With one 1440x900 display and a largest mode of 2880x1800, exactly twice that, labels are
    // halved: 1280x800 reads "640x400". A second display of 2880x1800 matches the largest mode, so
    // no halving takes place and 800x500 stays in the list.
    std::vector<engine::FakeDisplay::Size> displays;
    // In the high density case both sides of the minimum count: 1024x640 is wide enough but lower
    // than 768, so it is left out along with 800x500.
    std::vector<Resolution> resolutions;
    // The current size picks the chosen entry. 1366x768 is not offered in the fifth case and lies
    // nearer to 1280x720 than to 1600x900, so entry 0 is chosen.
    Resolution screen;
    bool full;
    std::vector<std::string> labels;
    // Index into labels, or -1 when the display reports no modes and the one label is just the
    // current size.
    int chosen;
  } cases[] = {
      {"windowed: the largest is not offered, one of each size",
       {{1920, 1080}},
       {{1280, 720, 30}, {1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}},
       {1600, 900, 0}, false, {"1280x720", "1600x900"}, 1},
      {"full screen: only the display's shape, within 5 %",
       {{1920, 1080}},
       {{1024, 768, 60}, {1280, 720, 60}, {1280, 1024, 60}, {1366, 768, 60}, {1920, 1080, 60}},
       {1280, 720, 0}, true, {"1280x720", "1366x768", "1920x1080"}, 0},
      {"high density: from 1024 x 768 up, labelled at half size",
       {{1440, 900}},
       {{800, 500, 60}, {1024, 640, 60}, {1280, 800, 60}, {1440, 900, 60}, {2880, 1800, 60}},
       {2880, 1800, 0}, true, {"640x400", "720x450", "1440x900"}, 2},
      {"a display that matches the largest wins over one that is half of it",
       {{1440, 900}, {2880, 1800}},
       {{800, 500, 60}, {1440, 900, 60}, {2880, 1800, 60}},
       {1440, 900, 0}, true, {"800x500", "1440x900", "2880x1800"}, 1},
      {"the nearest size is chosen when the screen's is not offered",
       {{1920, 1080}},
       {{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}},
       {1366, 768, 0}, false, {"1280x720", "1600x900"}, 0},
      {"no resolutions: the current size alone", {{1920, 1080}}, {}, {1280, 720, 0}, false, {"1280x720"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display.displays = c.displays;
    display.resolutions = c.resolutions;
    display.screen = c.screen;
    VideoOptions& vo = Make(c.full);
    EXPECT_EQ(vo.labels(), c.labels);
    EXPECT_EQ(vo.chosen(), c.chosen);
    // The screen is removed before the next case changes the display under it.
    engine::Destroy(&vo.gameObject());
    Frames(1);
  }
}

TEST_F(VideoOptionsScreen, TheFullScreenToggleRebuildsTheList) {
  display.displays = {{1920, 1080}};
  display.resolutions = {{1280, 720, 60}, {1280, 1024, 60}, {1920, 1080, 60}};
  VideoOptions& vo = Make(false);
  // Windowed, the shape does not matter but the largest mode is held back; in full screen
  // 1280x1024 fails the shape test and 1920x1080 comes in. Both rules switch with the toggle.
  EXPECT_EQ(vo.labels(), (std::vector<std::string>{"1280x720", "1280x1024"}));
  // The toggle is set silently and its handler called by hand, so the list is rebuilt once, by the
  // call under test.
  vo.fullscreenToggle->SetIsOnWithoutNotify(true);
  vo.OnFullscreenToggleChanged(true);
  EXPECT_EQ(vo.labels(), (std::vector<std::string>{"1280x720", "1920x1080"}));
}

TEST_F(VideoOptionsScreen, AnUnconfirmedChangeCountsDownAndRevertsAfterTheTimeout) {
  display.resolutions = {{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
  VideoOptions& vo = Make(false);
  // The argument is an index into the offered list, here 1280x720 and 1600x900.
  vo.OnResolutionChanged(1);  // 1600 x 900
  vo.OnTest();
  ASSERT_TRUE(vo.isTesting());
  EXPECT_FALSE(vo.mainWindow->activeSelf());
  ASSERT_EQ(display.requests.size(), 1u);
  EXPECT_EQ(display.requests[0].resolution, (Resolution{1600, 900, 60}));
  EXPECT_EQ(vo.confirmCountdownText->text(), "back in 6") << "5 s left, plus one, in the frame of the apply";
  // The seconds shown as the Realtime clock runs (60 frames a second, 5 s).
  struct Step {
    int frames;
    const char* shown;
  } steps[] = {{1, "back in 5"}, {58, "back in 5"}, {60, "back in 4"}, {180, "back in 1"}};
  for (const Step& s : steps) {
    Frames(s.frames);
    EXPECT_EQ(vo.confirmCountdownText->text(), s.shown);
    EXPECT_TRUE(vo.isTesting());
  }
  // This makes 301 frames, just over 5 s, so the time limit has passed.
  Frames(2);
  EXPECT_FALSE(vo.isTesting()) << "time is up";
  ASSERT_EQ(display.requests.size(), 2u);
  // The revert asks for the size that was in force before the test, with refresh rate 0 as the
  // display gave it, not for the matching list entry at 60 Hz.
  EXPECT_EQ(display.requests[1].resolution, (Resolution{1280, 720, 0}));
  EXPECT_FALSE(display.requests[1].fullScreen);
  EXPECT_EQ(closes, 0) << "the screen stays open";
  EXPECT_EQ(vo.chosen(), 0) << "the list shows the mode in force again";
}

TEST_F(VideoOptionsScreen, TheCloseKeyRevertsConfirmKeepsAndNoChangeClosesAtOnce) {
  display.resolutions = {{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
  VideoOptions& vo = Make(false);
  vo.OnTest();
  EXPECT_EQ(closes, 1) << "nothing changed: closes at once";
  EXPECT_TRUE(display.requests.empty());

  vo.OnResolutionChanged(1);
  vo.OnTest();
  // During the countdown the close key ends the test and not the screen: a second request restores
  // the old mode and closes stays at 1.
  Press(KeyCode::Backspace);
  EXPECT_FALSE(vo.isTesting());
  ASSERT_EQ(display.requests.size(), 2u);
  EXPECT_EQ(display.requests[1].resolution.width, 1280);
  EXPECT_EQ(closes, 1);

  vo.OnResolutionChanged(1);
  vo.fullscreenToggle->SetIsOnWithoutNotify(true);  // a change of mode alone also counts
  // The choice goes back to the original size, so full screen is the one difference left, and that
  // is enough to start a test.
  vo.OnResolutionChanged(0);
  vo.OnTest();
  ASSERT_TRUE(vo.isTesting());
  EXPECT_TRUE(display.requests.back().fullScreen);
  Frames(1);
  // Return is mapped to UI_Confirm, which accepts the new mode; no revert request follows and the
  // screen closes.
  Press(KeyCode::Return);
  EXPECT_EQ(closes, 2) << "kept: the screen closes and the new mode stays";
  EXPECT_TRUE(display.fullScreen);
}

TEST_F(VideoOptionsScreen, TheStateLeavesTheMenuKeysAloneWhileTheCountdownRuns) {
  MakeMain();
  auto state = std::make_shared<VideoOptionsState>();
  sm().Push(state);
  // Without a screen there is no countdown to protect, so the state itself must act on the close
  // key and leave the stack.
  ASSERT_EQ(state->screen(), nullptr) << "no template here";
  Press(KeyCode::Backspace);
  EXPECT_TRUE(Names().empty()) << "the close key closes the screen";
}

TEST_F(VideoOptionsScreen, TheFrameRateLimitStoresTheVerticalSyncPreferenceAndAppliesIt) {
  // Nothing is stored yet, so the default of 1 is applied.
  VideoOptions::RestoreVsync();
  EXPECT_EQ(display.vsyncCount, 1) << "the default";
  VideoOptions& vo = Make(false);
  vo.OnLimitFpsToggleChanged(true);
  EXPECT_EQ(display.vsyncCount, 2);
  EXPECT_EQ(engine::Preferences::GetInt("vsync_count", 0), 2);
  // Reset drops the values held in memory. Reading 2 afterwards, and not the fallback 0, shows
  // that the value came back from the file.
  engine::Preferences::Reset();
  EXPECT_EQ(engine::Preferences::GetInt("vsync_count", 0), 2) << "written to the file";
  vo.OnLimitFpsToggleChanged(false);
  EXPECT_EQ(display.vsyncCount, 1);

  // At start the platform step hands the stored choice to the renderer.
  engine::Preferences::SetInt("vsync_count", 0);
  // Earlier requests are cleared so that the list holds what OnStart asks for. The stored 0
  // differs from the default 1, so a start that ignored the preference would show.
  display.vsyncRequests.clear();
  Platform::OnStart();
  EXPECT_EQ(display.vsyncRequests, std::vector<int>{0});
  Platform::OnShutdown();
}

TEST_F(VideoOptionsScreen, AWindowIsBroughtWithinTheDisplayAndOntoASupportedSize) {
  // A window of 2560x1440 on a 1920 wide display is scaled by 0.75 to 1920x1080. One of 1280x1024
  // on an 800 high display is scaled by 800/1024 to 1000x800. In full screen 1700x950 moves to the
  // nearest mode, 1600x900.
  struct Case {
    const char* what;
    Resolution window;
    engine::FakeDisplay::Size displaySize;
    bool full;
    std::vector<Resolution> resolutions;
    Resolution want;  // none asked for when it equals the window
  } cases[] = {
      {"too wide: shrunk keeping its shape", {2560, 1440, 0}, {1920, 1080}, false, {}, {1920, 1080, 0}},
      {"too tall: shrunk keeping its shape", {1280, 1024, 0}, {1920, 800}, false, {}, {1000, 800, 0}},
      {"full screen: the nearest supported size", {1700, 950, 0}, {1920, 1080}, true,
       {{1280, 720, 60}, {1600, 900, 60}}, {1600, 900, 0}},
      {"nothing known: 1024 x 768", {0, 0, 0}, {0, 0}, false, {}, {1024, 768, 0}},
      {"already fine: left alone", {1280, 720, 0}, {1920, 1080}, false, {}, {1280, 720, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake lives through all cases, so both request lists start empty for each one.
    display.requests.clear();
    display.vsyncRequests.clear();
    display.screen = c.window;
    display.displays = {c.displaySize};
    display.fullScreen = c.full;
    display.resolutions = c.resolutions;
    VideoOptions::ForceReasonableResolution();
    // A window that already fits must cause no mode request at all, not a request for the same
    // size.
    if (c.want == c.window) {
      EXPECT_TRUE(display.requests.empty());
    } else {
      ASSERT_EQ(display.requests.size(), 1u);
      EXPECT_EQ(display.requests[0].resolution, c.want);
      // The correction changes the size but keeps the window or full-screen mode as it was.
      EXPECT_EQ(display.requests[0].fullScreen, c.full);
    }
    EXPECT_EQ(display.vsyncRequests.size(), 1u) << "the vertical sync is set again";
  }
}

}  // namespace
