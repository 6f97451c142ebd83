// The options screen on the demo template: slider setup from stored settings, key steps, the
// forcing of the combat-sound toggle, what shows on the title and in play, and the ways out.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/AppStateFakes.h"
#include "app/FixturePacks.h"
#include "app/options/OptionsComponents.h"
#include "app/sound/SoundComponents.h"
#include "app/options/KeyboardOptionsState.h"
#include "app/options/OptionsState.h"
#include "app/options/RemapKeysState.h"
#include "app/options/VideoOptionsState.h"
#include "engine/platform/FakeDisplay.h"
#include "engine/ui/UIReflect.h"
#include "app/sound/SoundPlayer.h"
#include "data/records/MOptions.h"
#include "support/FakeCombatServices.h"
#include "ui/InterfaceComponents.h"

using namespace apptest;
using engine::KeyCode;

namespace {

// Opens the real options state on the demo content and drives its screen by keys or by calling its
// handlers. Settings are stored in the player before Open, since the screen takes its starting
// values from there, and changes are read back from the player afterwards. Tests that loop over
// cases pop all states and run a frame between them, so each case gets a new screen.
class OptionsScreen : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(FixturePacks::Open(GULCH_RUNTIME_DIR "/resources", GULCH_RUNTIME_DIR "/packs"));
    // The component types must be known before a state is pushed, because the screen template is
    // built from them.
    engine::RegisterUIComponents();
    RegisterOptionsComponents();
    RegisterSoundComponents();  // the screens' buttons carry their interface sounds
    RegisterInterfaceComponents();  // and the game's dropdowns, scroll views, grid and click detector
    MakeMain();
    UseKeys();
  }
  void TearDown() override {
    // The app is taken down first, while the packs are still open.
    AppFixture::TearDown();
    FixturePacks::Close();
  }
  // Gives each action used here one key. Home and End stand for scroll left and right, which move
  // the selected slider.
  static void UseKeys() {
    KeyMapping m;
    m.name = "test";
    for (auto [key, code] : {std::pair{Key::UI_Up, KeyCode::UpArrow}, {Key::UI_Down, KeyCode::DownArrow},
                             {Key::UI_ScrollLeft, KeyCode::Home}, {Key::UI_ScrollRight, KeyCode::End},
                             {Key::UI_Confirm, KeyCode::Return}, {Key::Menus_CloseMenu, KeyCode::Backspace}})
      m.FMapKey(key, code);
    KeyMapping::current = m;
  }
  // Pushes the options state; setup lets a test change the screen before it starts.
  Options& Open(const std::function<void(Options&)>& setup = nullptr) {
    auto state = std::make_shared<OptionsState>();
    sm().Push(state);
    // Doesn't own the state: Open's own shared pointer ends on return, so read this only while the
    // state is still on the machine, before PopAll.
    m_state = state.get();
    Options* screen = state->screen();
    EXPECT_NE(screen, nullptr);
    // Runs after the push has made the screen but before its first frame, so replaced speed lists
    // and slider directions are in place when the sliders are set up.
    if (setup) setup(*screen);
    Frames(1);
    return *screen;
  }
  // The frame after the release lets the next press of the same key count as a new one, so two
  // calls move a slider two steps.
  void Press(KeyCode code) {
    fake->Hold(code);
    Frames(1);
    fake->Release(code);
    Frames(1);
  }
  OptionsState* m_state = nullptr;
};

TEST_F(OptionsScreen, SpeedSlidersStartAtTheNearestListedValue) {
  // sliderValue is an index into values, and text is the chosen value as a percentage. For a
  // stored 1.2 the distances to 0.5, 1 and 2 are 0.7, 0.2 and 0.8, so index 1 wins, "100%" is
  // shown and 1 is stored back.
  struct Case {
    std::vector<float> values;
    float stored;
    float sliderValue;
    std::string text;
    float storedAfter;
  } cases[] = {
      {{0.5f, 1, 2}, 1, 1, "100%", 1},
      {{0.5f, 1, 2}, 1.2f, 1, "100%", 1},        // not listed: the nearest replaces it
      {{0.5f, 1, 2}, 1.5f, 1, "100%", 1},        // equally near 1 and 2: the first
      {{0.5f, 1, 2}, 9, 2, "200%", 2},
      {{0.125f, 0.375f}, 0.375f, 1, "38%", 0.375f},  // 37.5 rounds to even
      {{0.125f, 0.375f}, 0.4f, 1, "38%", 0.375f},
      {{0.125f, 2}, 0.125f, 0, "12%", 0.125f},      // 12.5 rounds to even
      {{1, 2, 3}, 0.625f, 0, "100%", 1},            // the nearest is the slider's first place
      {{}, 1.3f, 0, "", 1.3f},                    // no list: no value shown, setting kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MPlayer::instance().dialogSpeed(c.stored);
    Options& screen = Open([&](Options& s) { s.dialogSpeedValues = c.values; });
    EXPECT_EQ(screen.dialogSpeedSlider->value(), c.sliderValue);
    EXPECT_EQ(screen.dialogSpeedText->text(), c.text);
    EXPECT_FLOAT_EQ(MPlayer::instance().dialogSpeed(), c.storedAfter);
    sm().PopAll();
    Frames(1);
  }
}

TEST_F(OptionsScreen, KeyStepsAreOneForShortRangesAndATenthOfLongOnes) {
  // Each case starts at speed 1, index 2 of five. End moves to index 3, which is 1.5; two Home
  // presses reach index 0, which is 0.5, and a third stays there. On the reversed slider End goes
  // down to index 1, which is 0.75.
  struct Case {
    engine::Slider::Direction direction;
    std::vector<KeyCode> presses;
    float speedAfter;
  } cases[] = {
      {engine::Slider::Direction::LeftToRight, {KeyCode::End}, 1.5f},
      {engine::Slider::Direction::LeftToRight, {KeyCode::Home, KeyCode::Home}, 0.5f},
      {engine::Slider::Direction::LeftToRight, {KeyCode::Home, KeyCode::Home, KeyCode::Home}, 0.5f},  // clamped
      {engine::Slider::Direction::RightToLeft, {KeyCode::End}, 0.75f},  // a reversed slider runs the other way
  };
  for (const Case& c : cases) {
    MPlayer::instance().dialogSpeed(1);
    Options& screen = Open([&](Options& s) {
      s.dialogSpeedValues = {0.5f, 0.75f, 1, 1.5f, 2};
      s.dialogSpeedSlider->direction = c.direction;
    });
    Frames(1);
    ASSERT_EQ(screen.selected(), screen.dialogSpeedSlider.get()) << "the top control is chosen first";
    for (KeyCode k : c.presses) Press(k);
    EXPECT_FLOAT_EQ(MPlayer::instance().dialogSpeed(), c.speedAfter);
    sm().PopAll();
    Frames(1);
  }
  // The volume sliders (0 to 100) move by 10.
  MPlayer::instance().sfxLevel(100);
  Options& screen = Open();
  Frames(1);
  // Both loops stop at the slider, after 30 presses at most, so a slider that can't be reached
  // fails the check below instead of hanging the test.
  for (int i = 0; i < 3 && screen.selected() != screen.sfxLevelSlider.get(); ++i)
    for (int j = 0; j < 10 && screen.selected() != screen.sfxLevelSlider.get(); ++j) Press(KeyCode::DownArrow);
  ASSERT_EQ(screen.selected(), screen.sfxLevelSlider.get());
  // A tenth of the 0 to 100 range is 10, so one step takes 100 to 90.
  Press(KeyCode::Home);
  EXPECT_EQ(MPlayer::instance().sfxLevel(), 90);
  EXPECT_EQ(screen.sfxLevelText->text(), "90%");
}

TEST_F(OptionsScreen, FastCombatForcesCombatSoundsOffWithoutChangingTheSetting) {
  // The stored flag is negative, so without forcing the toggle shows its opposite. Of the speeds
  // tried, only 3 forces it: the toggle is then off and locked whatever is stored, while 2 still
  // leaves the choice to the player.
  struct Case {
    float combatSpeed;
    bool disabledStored;
    bool shownOn, interactable, forcedNote;
  } cases[] = {
      {1, false, true, true, false},
      {1, true, false, true, false},
      {2, false, true, true, false},
      {3, false, false, false, true},
      {3, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combatSpeed);
    MPlayer::instance().combatSpeed(c.combatSpeed);
    MPlayer::instance().combatAudioDisabled(c.disabledStored);
    Options& screen = Open();
    engine::Toggle* toggle = screen.combatAudioToggle.get();
    EXPECT_EQ(toggle->isOn(), c.shownOn);
    EXPECT_EQ(toggle->IsInteractable(), c.interactable);
    EXPECT_EQ(screen.combatAudioDisabledObject->activeSelf(), c.forcedNote);
    engine::Color label = screen.combatAudioToggleLabel->color();
    EXPECT_EQ(label.r, c.forcedNote ? 0.5f : 0.0f);
    // A forced toggle ignores changes; the stored flag stays.
    screen.OnCombatAudioChange(true);
    // Asking for sounds on clears the flag when the toggle is free, so the second row goes from
    // true to false. In the last row it is forced, and the stored true must remain.
    EXPECT_EQ(MPlayer::instance().combatAudioDisabled(), c.forcedNote ? c.disabledStored : false);
    sm().PopAll();
    Frames(1);
  }
  // Back to normal speed, the stored value shows again.
  MPlayer::instance().combatSpeed(3);
  MPlayer::instance().combatAudioDisabled(false);
  Options& screen = Open();
  // The toggle is off although the stored flag allows the sounds: speed 3 hides the setting
  // without changing it.
  EXPECT_FALSE(screen.combatAudioToggle->isOn());
  // Moving the slider must update the speed and free the toggle at once, without opening the
  // screen again.
  screen.combatSpeedSlider->SetValue(2);  // the list's 1.0, in the middle of five
  EXPECT_FLOAT_EQ(MPlayer::instance().combatSpeed(), 1);
  EXPECT_TRUE(screen.combatAudioToggle->isOn());
  EXPECT_TRUE(screen.combatAudioToggle->IsInteractable());
  EXPECT_FALSE(MPlayer::instance().combatAudioDisabled());
}

TEST_F(OptionsScreen, ButtonsAndGameOptionsFollowWhereTheScreenOpens) {
  // below is the name of the state the screen opens over, and a plain state with that name is
  // enough to choose the buttons. Over "title_waa" no game-option toggles are made; over the other
  // two there is one for each entry of MOptions::optionInfo.
  struct Case {
    const char* below;
    bool title, quit, video, surrender;
    bool optionToggles;
  } cases[] = {
      {"title_waa", false, true, true, false, false},
      {"gameplay", true, false, false, false, true},
      {"combat", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    sm().Push(std::make_shared<GameState>(c.below, GameStateFlags::None));
    Options& screen = Open();
    EXPECT_EQ(screen.titleButton->activeSelf(), c.title);
    EXPECT_EQ(screen.quitButton->activeSelf(), c.quit);
    EXPECT_EQ(screen.videoButton->activeSelf(), c.video);
    EXPECT_EQ(screen.surrenderButton->activeSelf(), c.surrender);
    EXPECT_TRUE(screen.keyboardButton->activeSelf());
    size_t made = screen.dataDefinedToggleParent->transform().childCount();
    EXPECT_EQ(made, c.optionToggles ? MOptions::optionInfo().size() : 0u);
    EXPECT_FALSE(screen.rumbleOptions->activeSelf()) << "no rumble without a controller service";
    sm().PopAll();
    Frames(1);
  }
}

TEST_F(OptionsScreen, QuittingPlaysNoCloseSoundAndReturningToTitleAsksFirstInTheDemo) {
  sm().Push(std::make_shared<GameState>("title_waa", GameStateFlags::None));
  // Quitting reaches the engine through this static pointer. It is set just for this part and
  // cleared before the others.
  engine::Engine::instance = &driver.engine();
  Options& screen = Open();
  screen.Quit();
  // Read before PopAll, while the state is still there.
  EXPECT_EQ(m_state->uisndPop(), UISound::NIL);
  EXPECT_TRUE(driver.engine().quitRequested());
  screen.Quit();  // once only
  engine::Engine::instance = nullptr;
  sm().PopAll();
  Frames(1);

  sm().Push(std::make_shared<GameState>("gameplay", GameStateFlags::None));
  // With continuing not allowed, leaving for the title would lose the character, so MainMenu must
  // ask before it does anything.
  main->allowContinueOnTitleScreen = false;
  Options& inPlay = Open();
  inPlay.MainMenu();
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "End the demo?");
  EXPECT_EQ(dialogs.confirms[0].message, "You won't be able to continue with this character!");
  dialogs.Answer(false);
  EXPECT_EQ(Names().back(), "options") << "no: the screen stays";
  // The refusal must not use up the button: a second call asks again, and this time the answer is
  // yes.
  inPlay.MainMenu();
  dialogs.Answer(true);
  EXPECT_EQ(Names().back(), "delay") << "yes: the way back to the title begins";
  EXPECT_EQ(m_state->uisndPop(), UISound::NIL);
  sm().PopAll();
  Frames(1);

  // Surrender leaves the screen, then gives up the fight.
  FakeCombatServices combat;
  // Declared after the fake, so the scope ends first and the service never points at a destroyed
  // object.
  engine::ServiceScope<CombatServices> scope(&combat);
  sm().Push(std::make_shared<GameState>("combat", GameStateFlags::None));
  Options& inFight = Open();
  inFight.Surrender();
  EXPECT_EQ(Names().back(), "combat");
  // Comparing the whole list also shows that surrender is called once and nothing else is asked of
  // the fight.
  EXPECT_EQ(combat.calls, std::vector<std::string>{"ForceSurrender"});
}

TEST_F(OptionsScreen, ClosingWritesTheDeviceSettingsToThePermanentFlagsFile) {
  Options& screen = Open();
  screen.OnMusicLevelChange(30);
  // The change is held in memory until Close; moving a slider alone must not create the file.
  EXPECT_FALSE(std::filesystem::exists(SavedGame::StrPermaflagsSaveFile())) << "nothing written while it is open";
  screen.Close();
  EXPECT_TRUE(Names().empty());
  std::ifstream in(SavedGame::StrPermaflagsSaveFile());
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\"musiclevel\""), std::string::npos) << text;
}

TEST_F(OptionsScreen, EveryScreenTemplateLoadsWithItsComponentsAndBindings) {
  engine::FakeDisplay display;
  // The fake display and its two modes must be in place before the video state is pushed, as its
  // screen works with them.
  engine::ServiceScope<engine::Display> scope(&display);
  display.resolutions = {{1280, 720, 60}, {1920, 1080, 60}};
  auto options = std::make_shared<OptionsState>();
  auto keyboard = std::make_shared<KeyboardOptionsState>();
  auto remap = std::make_shared<RemapKeysState>();
  auto video = std::make_shared<VideoOptionsState>();
  // The states are stacked on one another, with two frames each to load and start. The shared
  // pointers above keep them alive for the checks that follow.
  for (const std::shared_ptr<GameState>& state : std::vector<std::shared_ptr<GameState>>{options, keyboard, remap, video}) {
    sm().Push(state);
    Frames(2);
  }
  EXPECT_NE(options->screen(), nullptr);
  EXPECT_NE(keyboard->screen(), nullptr);
  ASSERT_NE(remap->screen(), nullptr);
  // Key::Max serves as the count here, so the remapping screen must have a row for each value
  // below it.
  EXPECT_EQ(remap->screen()->rows().size(), static_cast<size_t>(Key::Max));
  ASSERT_NE(video->screen(), nullptr);
  EXPECT_EQ(video->screen()->confirmCountdownTimeout, 15) << "the demo gives the player 15 s to keep a new mode";
  // A template can load and still have a part that wasn't found, which shows up as a log line, so
  // the whole log is searched as well.
  for (const std::string& line : log)
    for (const char* bad : {"Template [", "not found"})
      EXPECT_EQ(line.find(bad), std::string::npos) << line;
}

}  // namespace
