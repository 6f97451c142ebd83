// The main component: the tunables with and without it, opening screens by name, the menu
// hot-keys, time played, autosave and its conditions, returning to the title, the demo edition's
// end and quitting.

#include <gtest/gtest.h>

#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <optional>

#include "support/FakeRenderServices.h"
#include "app/AppStateFakes.h"
#include "app/input/KeyFixtures.h"
#include "app/states/DelayState.h"
#include "app/states/GameplayState.h"
#include "app/SocialOverlay.h"
#include "app/states/TitleStateWaa.h"
#include "app/input/ControlComponents.h"
#include "app/input/SimulateKeyButton.h"
#include "engine/core/Template.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "app/GameAppServices.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

using namespace apptest;
using F = GameStateFlags;
using Window = DialogServices::Window;
using engine::KeyCode;

namespace {

// A gameplay stand-in that runs the menu hot-keys each frame, as gameplay does.
class FakeGameplay : public CountingState {
 public:
  // The name matters: the stack is searched for "gameplay" when screens are opened and menu keys
  // handled.
  FakeGameplay() : CountingState("gameplay") {}
  void OnUpdate() override { Gulchward::HandleMenuKeys(); }
};

// Runs the main component on the app fixture's state stack with fake dialogs and input. Tests set
// up a stack by name, tap keys or step frames, then compare the names on the stack, the player's
// flags or the number of saves.
class GulchwardTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    MakeMain();
  }
  // Builds a stack from names: "gameplay" and "title_waa" are plain states, the rest the
  // screens that PushStateByName makes.
  void Stack(const std::vector<std::string>& names) {
    // Names go from the bottom of the stack to the top. Create returns null for a name that is not
    // one of its screens, and a plain counting state takes its place.
    for (const auto& name : names) {
      if (name == "gameplay")
        sm().Push(std::make_shared<FakeGameplay>());
      else if (auto s = ScreenStates::Create(name))
        sm().Push(s);
      else
        sm().Push(std::make_shared<CountingState>(name));
    }
  }
  // The menu keys' scripts of the game data on the real script language, each counting its runs
  // in a player flag; the inventory's also opens its screen, as the demo's does.
  void LoadMenuKeyScripts() {
    // The scopes are members rather than locals, so the services stay installed after this method
    // returns and until the fixture is destroyed.
    scriptScope.emplace(&language);
    appScope.emplace(&app);
    ModelManager::Instance().Parse(R"({"scripts": {
        "ui_button_inventory": {"start": [["INCFLAG", "ran_ui_button_inventory"], ["EXIT", "inventory"]]},
        "ui_button_charsheet": {"start": [["INCFLAG", "ran_ui_button_charsheet"]]},
        "ui_button_map": {"start": [["INCFLAG", "ran_ui_button_map"]]}}})",
                                   false);
  }
  // A script that has not run has no flag and counts as 0.
  static int Runs(const std::string& script) { return MPlayer::instance().GetInt("ran_" + script, 0); }
  static int AllRuns() { return Runs("ui_button_inventory") + Runs("ui_button_charsheet") + Runs("ui_button_map"); }

  // Declared before the scopes that point to them: members are destroyed in reverse order, so the
  // scopes go first.
  ScriptLanguage language;
  GameAppServices app;
  std::optional<engine::ServiceScope<ScriptServices>> scriptScope;
  std::optional<engine::ServiceScope<AppServices>> appScope;

  // Escape is left out on purpose of the table's three keys: it opens options without being
  // mapped.
  static void MapKeys() {
    UseTestMapping({{Key::Menus_Inventory, KeyCode::I}, {Key::Menus_CharacterSheet, KeyCode::C},
                    {Key::Menus_Options, KeyCode::O}});
  }
  // Two frames: one sees the key go down, the next sees it up, so a second tap of the same key
  // counts as a new press.
  void Tap(KeyCode code) {
    fake->Hold(code);
    Frames();
    fake->Release(code);
    Frames();
  }
  static void NamePlayer() { MPlayer::instance().AddProperty("name", "Wade Dusty"); }
};

}  // namespace

TEST_F(GulchwardTest, TunablesReadTheComponentAndFixedValuesWithoutIt) {
  // The values differ from the ones used without a component (1 against 50, 7 against 10), so the
  // two halves of the test can't pass by reading the same source.
  main->dontShadowUpward = true;
  main->shadowGroupYMaxSinkRate = 1;
  main->objectCacheCheckpointCount = 7;
  main->defaultAudioSnapshotFadeTime = 0.5f;
  EXPECT_TRUE(Gulchward::DONT_SHADOW_UPWARD());
  EXPECT_FLOAT_EQ(Gulchward::SHADOW_GROUP_Y_MAX_SINK_RATE(), 1);
  EXPECT_EQ(Gulchward::RESOURCE_CACHE_CHECKPOINT_COUNT(), 7);
  EXPECT_FLOAT_EQ(Gulchward::MIN_LIGHT_XZ_FROM_SHADOW_CASTER(), 10);
  EXPECT_FLOAT_EQ(Gulchward::DEFAULT_MIXER_FADE_TIME(), 0.5f);

  engine::Destroy(main->gameObject());
  // The frame lets the destruction take effect, after which the static instance is null and the
  // accessors fall back to fixed values.
  Frames();
  ASSERT_EQ(Gulchward::instance, nullptr);
  EXPECT_FALSE(Gulchward::DONT_SHADOW_UPWARD());
  EXPECT_FLOAT_EQ(Gulchward::SHADOW_GROUP_Y_MAX_SINK_RATE(), 50);
  EXPECT_EQ(Gulchward::RESOURCE_CACHE_CHECKPOINT_COUNT(), 10);
  EXPECT_FLOAT_EQ(Gulchward::MIN_LIGHT_XZ_FROM_SHADOW_CASTER(), 0);
  EXPECT_FLOAT_EQ(Gulchward::DEFAULT_MIXER_FADE_TIME(), 0);
  EXPECT_EQ(Gulchward::MAX_SAVES(), 0);
  // The component is gone; clearing the fixture's pointer keeps it from being used again.
  main = nullptr;
}

TEST_F(GulchwardTest, PushStateByNameFollowsTheScreenTable) {
  struct Case {
    std::vector<std::string> before;
    std::string name;
    std::vector<std::string> after;
  };
  // Opening a screen over gameplay first pops the menus above it: with journal and store open, map
  // leaves gameplay and map. Asking for the screen already open closes it, except choose_class.
  // The name "charsheet" opens the state called character_sheet, and closing a screen that isn't
  // open changes nothing.
  const Case cases[] = {
      {{"gameplay"}, "inventory", {"gameplay", "inventory"}},
      {{"gameplay", "inventory"}, "inventory", {"gameplay"}},                         // toggles closed
      {{"gameplay", "character_sheet"}, "inventory", {"gameplay", "inventory"}},       // pops down first
      {{"gameplay", "journal", "store"}, "map", {"gameplay", "map"}},
      {{"gameplay", "journal"}, "charsheet", {"gameplay", "character_sheet"}},
      {{"gameplay", "choose_class"}, "choose_class", {"gameplay", "choose_class"}},  // stays open
      {{"gameplay", "inventory"}, "combat", {"gameplay", "inventory", "delay"}},     // menus stay
      {{"gameplay"}, "no_such_screen", {"gameplay"}},
      {{"gameplay", "inventory"}, "close:journal", {"gameplay", "inventory"}},
      // Without gameplay nothing is popped: the title stays under the new screen.
      {{"title_waa"}, "options", {"title_waa", "options"}},
      {{}, "journal", {"journal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an empty stack, so the rows don't depend on their order.
    sm().PopAll();
    Stack(c.before);
    main->PushStateByName(c.name);
    EXPECT_EQ(Names(), c.after);
  }
}

// A menu screen that is not built yet opens as an empty overlay of its name, and says so once in
// the log, so a player who asks for the store and sees nothing leaves a trace of why.
TEST_F(GulchwardTest, AScreenNotBuiltYetSaysSoOnceAndStillToggles) {
  auto said = [&] {
    return std::count_if(log.begin(), log.end(), [](const std::string& line) {
      return line.find("[store] is not available yet") != std::string::npos;
    });
  };
  Stack({"gameplay"});
  main->PushStateByName("store");
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "store"}));
  main->PushStateByName("store");
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  main->PushStateByName("store");
  // The store was opened twice with a close between, yet only the first opening wrote the line.
  EXPECT_EQ(said(), 1);
}

TEST_F(GulchwardTest, CombatArrivesThroughAZeroDelayWithAnInterfaceFade) {
  Stack({"gameplay", "inventory"});
  main->PushStateByName("combat");
  // Combat is not on the stack yet; the delay state stands in for it until frames have run.
  ASSERT_EQ(sm().state()->name, "delay");
  EXPECT_TRUE(sm().state()->F(F::FadeUI));
  // Without a render subsystem the interface cover is on at once.
  Frames(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "inventory", "combat"}));
}

TEST_F(GulchwardTest, CloseSendsOnCloseToTheNamedStateAnywhereOnTheStack) {
  // This state only counts the request and does not remove itself, so the stack stays as it was:
  // closing by name notifies the state and leaves the popping to it. It lies under the journal to
  // show that the search goes below the top.
  auto map = std::make_shared<CountingState>("map");
  sm().Push(std::make_shared<FakeGameplay>());
  sm().Push(map);
  sm().Push(std::make_shared<CountingState>("journal"));
  main->PushStateByName("close:map");
  EXPECT_EQ(map->closes, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "map", "journal"}));
}

TEST_F(GulchwardTest, EscapeOpensOptionsOrClosesTheMenuOnTop) {
  MapKeys();
  Stack({"gameplay"});
  Tap(KeyCode::Escape);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "options"}));
  EXPECT_FALSE(Gulchward::lastMenuKeyWasFromGamepad);
  // With options on top the same key closes it instead of opening a second one.
  Tap(KeyCode::Escape);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
}

TEST_F(GulchwardTest, AKeyButtonHandsItsKeyToTheMainComponent) {
  RegisterControlComponents();
  // The hotkeys are the raw numbers of the Key enum, as stored in templates. The two checks below
  // tie them to their names, so renumbering the enum fails here first.
  auto tmpl = engine::Template::Parse(R"({"name": "buttons", "children": [
      {"name": "options", "components": [{"type": "SimulateKeyButton", "hotkey": 10}]},
      {"name": "close", "components": [{"type": "SimulateKeyButton", "hotkey": 11}]}]})", "buttons");
  ASSERT_NE(tmpl, nullptr);
  engine::GameObject* root = engine::Instantiate(*tmpl);
  auto buttons = root->GetComponentsInChildren<SimulateKeyButton>(true);
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_EQ(buttons[0]->hotkey, Key::Menus_Options);
  ASSERT_EQ(buttons[1]->hotkey, Key::Menus_CloseMenu);
  Stack({"gameplay"});
  // Set to true beforehand, so the false found later must have been written by the click.
  Gulchward::lastMenuKeyWasFromGamepad = true;
  // The click acts at once; no frame is stepped before the stack is compared.
  buttons[0]->OnClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "options"}));
  EXPECT_FALSE(Gulchward::lastMenuKeyWasFromGamepad) << "as if pressed on the keyboard";
  buttons[1]->OnClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
}

TEST_F(GulchwardTest, MenuKeysRunTheOpeningScriptOrToggleTheirScreen) {
  MapKeys();
  LoadMenuKeyScripts();
  Stack({"gameplay"});
  Tap(KeyCode::I);
  EXPECT_EQ(Runs("ui_button_inventory"), 1);
  // The sum over all three scripts shows that no other menu script ran along with the inventory's.
  EXPECT_EQ(AllRuns(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "inventory"}));
  Tap(KeyCode::I);  // the inventory's own key closes it
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  // Still 1: closing by the key pops the screen without running the opening script again.
  EXPECT_EQ(AllRuns(), 1);
}

TEST_F(GulchwardTest, MenuKeysOtherThanOptionsAndCloseNeedGameplay) {
  MapKeys();
  // The scripts are loaded so that a count of 0 means the key was refused, not that there was
  // nothing to run.
  LoadMenuKeyScripts();
  // A menu overlay over the title runs the hot-keys, but there is no gameplay below it.
  sm().Push(std::make_shared<CountingState>("title_waa"));
  sm().Push(std::make_shared<MenuOverlayState>("journal", F::Default));
  Tap(KeyCode::C);
  EXPECT_EQ(AllRuns(), 0);
  Tap(KeyCode::O);  // options closes the journal and opens itself
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa", "options"}));
}

TEST_F(GulchwardTest, TimePlayedTakesWholeDialogSeconds) {
  ClockState::SetClockRatio(4, ClockState::Clock::Dialog);  // 0.375 s of Dialog time a frame
  Stack({"gameplay"});
  // Two frames give 0.75 s, not yet a whole second; the third makes 1.125 s, so one second is
  // booked. The frame time is exact in binary and short enough not to be clamped as a long frame.
  Frames(2, 0.09375);
  EXPECT_EQ(MPlayer::instance().GetInt(MPlayer::KEY_SECONDS_PLAYED, 0), 0);
  Frames(1, 0.09375);
  EXPECT_EQ(MPlayer::instance().GetInt(MPlayer::KEY_SECONDS_PLAYED, 0), 1);
  // The fraction left over is carried into the next second.
  EXPECT_NEAR(main->m_dTAccum, 0.125, 1e-4);

  sm().PopAll();  // leaving gameplay drops the remainder and the autosave count
  Frames(1, 0.09375);
  EXPECT_EQ(main->m_dTAccum, 0);
  EXPECT_EQ(main->m_dTLastSave, 0);
}

TEST_F(GulchwardTest, AutosaveRunsOnRealTimeAndSkipsCombatAndOpenDialogs) {
  NamePlayer();
  // 31 frames of 0.09375 s make 2.906 s and 32 make exactly 3 s, so the save falls on a known
  // frame.
  main->autoSaveInterval = 3;
  Stack({"gameplay"});
  ClockState::PushPause(ClockState::Clock::World);
  ClockState::PushPause(ClockState::Clock::Dialog);
  Frames(31, 0.09375);  // 2.906 s
  EXPECT_EQ(SavedGame::saveCount(), 0);
  Frames(1, 0.09375);  // 3 s: saves although the World and Dialog clocks stand still
  EXPECT_EQ(SavedGame::saveCount(), 1);
  EXPECT_EQ(main->m_dTLastSave, 0);

  // Each blocker skips the save and the count starts again.
  SavedGame::DeleteSaves();
  ASSERT_EQ(SavedGame::saveCount(), 0);
  for (Window w : {Window::Main, Window::InventoryPopup}) {
    dialogs.open = {w};
    Frames(32, 0.09375);
    EXPECT_EQ(SavedGame::saveCount(), 0);
    // The timer has restarted although nothing was saved: a blocked autosave is not retried on the
    // next frame but waits a full interval.
    EXPECT_LT(main->m_dTLastSave, 0.1f);
  }
  dialogs.open.clear();
  // Gameplay is still on the stack under combat, and the save is skipped all the same.
  sm().Push(std::make_shared<CountingState>("combat"));
  Frames(32, 0.09375);
  EXPECT_EQ(SavedGame::saveCount(), 0);
  sm().Pop("combat");
  // A whole interval is needed again after combat, because the blocked attempt reset the timer.
  Frames(32, 0.09375);
  EXPECT_EQ(SavedGame::saveCount(), 1);
}

TEST_F(GulchwardTest, AnIntervalBelowOneSecondTurnsAutosaveOff) {
  NamePlayer();
  main->autoSaveInterval = 0.5f;
  Stack({"gameplay"});
  // 3.75 s pass, many times the interval, so a save would have shown.
  Frames(40, 0.09375);
  EXPECT_EQ(SavedGame::saveCount(), 0);
}

TEST_F(GulchwardTest, ReturnToTitleClosesTheWindowsAndLeavesOnlyTheTitle) {
  Stack({"gameplay", "inventory"});
  dialogs.open = {Window::Main, Window::Popup};
  main->ReturnToTitle();
  // All five windows are closed, in this order, though only two were open: the return does not ask
  // which ones are.
  EXPECT_EQ(dialogs.untriggered, (std::vector<Window>{Window::Main, Window::Popup, Window::SilentMovie,
                                                      Window::TopTitle, Window::InventoryPopup}));
  EXPECT_EQ(Names(), (std::vector<std::string>{TitleStateWaa::NAME}));
}

TEST_F(GulchwardTest, DemoCompleteReturnsToTheTitleInTheDemoEdition) {
  main->showfloorDemo = true;
  Stack({"gameplay"});
  // A frame without the flag changes nothing, so it is demo_complete that ends the demo and not
  // the edition alone.
  Frames();
  EXPECT_EQ(sm().state()->name, "gameplay");
  MPlayer::instance().SetBool("demo_complete", true);
  Frames();
  EXPECT_EQ(Names(), (std::vector<std::string>{TitleStateWaa::NAME}));
}

TEST_F(GulchwardTest, PlatformConstantsGoOnThePlayer) {
  Gulchward::SetPlatformConstantsOnPlayer();
  MPlayer& p = MPlayer::instance();
  EXPECT_TRUE(p.GetBool("haskeyboard", false));
  EXPECT_TRUE(p.GetBool("releasebuild", false));
  EXPECT_FALSE(p.GetBool("showfloordemo"));
  EXPECT_FALSE(p.GetBool("platformswitch"));
  Gulchward::SHOWFLOORDEMO = true;
  // The flags are written at the time of the call, so a change of edition reaches the player only
  // through another call.
  Gulchward::SetPlatformConstantsOnPlayer();
  EXPECT_TRUE(p.GetBool("showfloordemo"));
}

TEST_F(GulchwardTest, QuitSavesOnceAndNeverAgain) {
  NamePlayer();
  Stack({"gameplay"});
  Gulchward::OnQuit();
  EXPECT_EQ(SavedGame::saveCount(), 1);
  EXPECT_TRUE(Gulchward::s_fQuitting);
  // With the first save deleted, any further save would raise the count from 0.
  SavedGame::DeleteSaves();
  Gulchward::OnQuit();    // the engine's quit callback after a quit request
  main->MaybeSave();      // and a pause notice while quitting
  EXPECT_EQ(SavedGame::saveCount(), 0);
}

// A data folder that takes no writes: the first failed save tells the player, in the game, where
// the game tried to save; later ones do not ask again; playing goes on, and the run counts them.
TEST_F(GulchwardTest, AFailedSaveIsToldOnceAndCounted) {
  NamePlayer();
  Stack({"gameplay"});
  engine::DiskFileSystem disk;
  engine::FaultyFileSystem faulty{disk};
  // Only writes are made to fail; the wrapper sits on the real disk file system.
  faulty.FailOn(engine::FileOp::Write);
  engine::FileSystem::SetInstance(&faulty);
  main->MaybeSave();
  main->MaybeSave();
  // The faulty file system is a local, so it is taken out before it goes out of scope.
  engine::FileSystem::SetInstance(nullptr);
  EXPECT_EQ(SavedGame::failedSaves(), 2);
  ASSERT_EQ(dialogs.confirms.size(), 1u) << "told once";
  EXPECT_EQ(dialogs.confirms[0].title, "Saving failed");
  EXPECT_NE(dialogs.confirms[0].message.find(SavedGame::strSavePath()), std::string::npos) << dialogs.confirms[0].message;
  EXPECT_EQ(dialogs.confirms[0].yes, "Keep playing");
  // Accepting "Keep playing" leaves gameplay on top and does not start a quit.
  dialogs.Answer(true);
  EXPECT_EQ(sm().state()->name, "gameplay");
  EXPECT_FALSE(Gulchward::s_fQuitting);
}

TEST_F(GulchwardTest, AQuitRequestWhileQuittingDoesNotSaveTwice) {
  NamePlayer();
  Stack({"gameplay"});
  // Set by hand to imitate a nested call: OnQuit must return before saving and before marking the
  // game as quitting.
  Gulchward::s_fInOnQuit = true;  // the quit callback is running
  Gulchward::OnQuit();
  EXPECT_EQ(SavedGame::saveCount(), 0);
  EXPECT_FALSE(Gulchward::s_fQuitting);
}

TEST_F(GulchwardTest, QuitGameAsksTheApplicationToQuit) {
  // QuitGame reaches the engine through this static pointer. It is cleared at the end because the
  // driver's engine is gone after the test.
  engine::Engine::instance = &driver.engine();
  main->QuitGame();
  EXPECT_TRUE(driver.engine().quitRequested());
  engine::Engine::instance = nullptr;
}

namespace {

// A world service with two switches, a hidden player and a loading area; the other answers are
// fixed and neutral, so only the switches can hold a key back.
class GatedWaa final : public WaaServices {
 public:
  bool hidePlayer = false, loading = false;
  bool FExists() override { return true; }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return loading; }
  bool FHidePlayer() override { return hidePlayer; }
  std::string Waaid() override { return "town"; }
  WaaRequest WaareqTeleport() override { return {}; }
  void SetWaareqTeleport(const WaaRequest&) override {}
  void FadeUINextTeleport() override {}
  void TeleportWithPoint(const std::string&, const engine::Vec3&, bool) override {}
  std::optional<engine::Vec3> PlayerPosition() override { return std::nullopt; }
  std::string MixerSnapshot() override { return {}; }
  void TeleportToSavedWaa(const std::string&) override {}
  void UpdateElementsAfterScript() override {}
  bool FIsWorldPointerDragging() override { return false; }
  engine::Vec2 WorldPointerPosition() override { return {0, 0}; }
};

}  // namespace

TEST_F(GulchwardTest, ScreenKeysWaitForFadesHiddenPlayersAreaLoadsAndKeyBlocks) {
  MapKeys();
  FakeRenderServices render;
  GatedWaa waa;
  // Both fakes are locals installed by address and must be taken out before the test returns. The
  // checks in between are non-fatal, so a failed one does not skip that.
  RenderServices::Set(&render);
  WaaServices::Set(&waa);
  LoadMenuKeyScripts();
  Stack({"gameplay"});
  struct Case {
    const char* what;
    std::function<void()> block, unblock;
  };
  // The key block comes last because it has no undo: it lasts 10 seconds and would still hold in a
  // row placed after it.
  const Case cases[] = {
      {"fade", [&] { render.fadeUI = 1; }, [&] { render.fadeUI = 0; }},
      {"hidden player", [&] { waa.hidePlayer = true; }, [&] { waa.hidePlayer = false; }},
      {"area load", [&] { waa.loading = true; }, [&] { waa.loading = false; }},
      {"key block", [] { Controls::PushDisablePlayerKeys(10.0f); }, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.block();
    Tap(KeyCode::I);
    EXPECT_EQ(AllRuns(), 0);
    Tap(KeyCode::O);  // options is not held back
    EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "options"}));
    // Options is removed so that the next row starts again with gameplay alone.
    sm().Pop("options");
    c.unblock();
  }
  RenderServices::Set(nullptr);
  WaaServices::Set(nullptr);
}

TEST_F(GulchwardTest, TheStorefrontOverlayPausesDialogsUntilItCloses) {
  Stack({"gameplay"});
  SocialOverlay::Instance().isOverlayActive = true;
  Frames();
  EXPECT_EQ(sm().state()->name, "steam_overlay");
  // The pause is counted once, and the second frame with the overlay still active must not add
  // another state.
  EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::Dialog), 1);
  Frames();
  EXPECT_EQ(sm().states().size(), 2u);  // only one
  SocialOverlay::Instance().isOverlayActive = false;
  Frames();
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  // Back to 0: the pause taken on opening is given back on closing, otherwise dialogs would stay
  // frozen.
  EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::Dialog), 0);
}

TEST_F(GulchwardTest, PausingTheApplicationSavesDuringGameplay) {
  NamePlayer();
  Stack({"gameplay"});
  driver.engine().SetApplicationPaused(true);
  // The save happens inside the pause notice, without a frame being stepped.
  EXPECT_EQ(SavedGame::saveCount(), 1);
  driver.engine().SetApplicationPaused(false);
}

TEST_F(GulchwardTest, TheDemoEditionAsksAfterAMinuteWithoutInput) {
  main->showfloorDemo = true;
  // The limit is one second here: 8 frames make 0.75 s, under it, and 4 more make 1.125 s, over
  // it.
  main->demoTimeout = 1;
  Stack({"gameplay"});
  Frames(8, 0.09375);
  EXPECT_EQ(sm().state()->name, "gameplay");
  Frames(4, 0.09375);
  EXPECT_EQ(sm().state()->name, "demo_timeout");
  Frames(4, 0.09375);
  // More idle time does not stack a second question on the first.
  EXPECT_EQ(sm().states().size(), 2u);
}

TEST_F(GulchwardTest, TheInventoryKeyRunsItsScriptWithoutCountingIt) {
  // These locals hide the fixture members of the same names. They are declared before their
  // scopes, so the scopes are undone first.
  ScriptLanguage language;
  GameAppServices app;
  engine::ServiceScope<ScriptServices> scriptScope(&language);
  engine::ServiceScope<AppServices> appScope(&app);
  ModelManager::Instance().Parse(
      R"({"scripts": {"ui_button_inventory": {"start": [["ADDFLAG", "opened_inventory"], ["EXIT", "inventory"]]}}})",
      false);
  MapKeys();
  Stack({"gameplay"});
  // The counter is static and may already hold runs from elsewhere, so it is compared with its
  // earlier value and not with 0.
  uint32_t before = ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER;
  Tap(KeyCode::I);
  // The flag proves that the script did run, which gives the unchanged counter below its meaning.
  EXPECT_TRUE(MPlayer::instance().GetBool("opened_inventory"));
  EXPECT_EQ(ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER, before);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay", "inventory"}));
  // No script context may be left as the current one once the key's script has ended.
  EXPECT_EQ(ScriptContext::current, nullptr);
}
