// The application states: the title's area request and buttons, continue, character creation with
// its failures, gameplay's load, cover and pop, the saved-game list, the delete-saves screen, the
// class chooser, the demo prompt and the reload pause.

#include <gtest/gtest.h>

#include <fstream>

#include "app/AppStateFakes.h"
#include "app/GameAppServices.h"
#include "app/states/ChooseClassState.h"
#include "app/states/CreateCharacterStateWaa.h"
#include "app/states/DelayState.h"
#include "app/states/DeleteSavesState.h"
#include "app/states/DeleteSavesUI.h"
#include "app/states/DemoTimeoutState.h"
#include "app/states/GameplayState.h"
#include "app/states/LoadLastSavedState.h"
#include "app/states/LoadState.h"
#include "app/states/ReloadState.h"
#include "app/states/TitleStateWaa.h"
#include "engine/assets/Assets.h"
#include "engine/core/Template.h"
#include "support/FakeRenderServices.h"
#include "world/WaaRequest.h"

using namespace apptest;
using F = GameStateFlags;
using engine::KeyCode;

namespace {

// An area that is always "town" and never loading.
class FakeWaa final : public WaaServices {
 public:
  // Holds the request most recently stored through this fake, so a test can read back what a state
  // asked for.
  WaaRequest teleport;
  bool loading = false;
  bool FExists() override { return true; }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return loading; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return "town"; }
  WaaRequest WaareqTeleport() override { return teleport; }
  void SetWaareqTeleport(const WaaRequest& w) override { teleport = w; }
  // The flag is ORed into the stored request, so its area, position and uid stay as they were.
  void FadeUINextTeleport() override { teleport.flags = teleport.flags | WaaRequestFlags::FadeUI; }
  void TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) override {
    // The uid goes one above that of the request being replaced, so a test can tell a new request
    // from an untouched one by comparing uids alone. PlayerPosition is set in both cases and Save
    // is added only when fSave is true.
    teleport = WaaRequest(waaid, WaaRequestFlags::PlayerPosition | (fSave ? WaaRequestFlags::Save : WaaRequestFlags::None),
                          teleport.uid + 1);
    teleport.pos = pos;
  }
  std::optional<engine::Vec3> PlayerPosition() override { return std::nullopt; }
  std::string MixerSnapshot() override { return {}; }
  // A loaded save asks for the area it names, as the area loader's saved-area teleport does.
  void TeleportToSavedWaa(const std::string& text) override {
    // Only the text before the first comma names the area; with no comma, find gives npos and
    // substr keeps the whole text. The uid is a fixed 1 here, not a step up from the previous
    // request.
    teleport = WaaRequest(text.substr(0, text.find(',')), WaaRequestFlags::None, 1);
  }
  void UpdateElementsAfterScript() override {}
  bool FIsWorldPointerDragging() override { return false; }
  engine::Vec2 WorldPointerPosition() override { return {0, 0}; }
};

// The game's application services, with the gameplay area of a save made by the test.
class SaveApp final : public GameAppServices {
 public:
  // While this is empty the base class answers; a test fills it just before Save() so that the
  // file records that area.
  std::optional<std::string> waa;
  std::optional<std::string> GameplayWaa() override { return waa ? waa : GameAppServices::GameplayWaa(); }
};

// The fixture builds the main object and a small model table, and its helpers write real saves and
// drive the state stack. The usual path is to make saves, push a state, run frames and compare the
// names on the stack. Saves made by one step stay for the next, so the expected counts add up
// within a test.
class AppStateTest : public AppFixture {
 protected:
  SaveApp app;
  // Declared after app so that it is destroyed before it: members go in reverse order, and the
  // scope holds a pointer to app.
  engine::ServiceScope<AppServices> appScope{&app};
  void SetUp() override {
    AppFixture::SetUp();
    MakeMain();
    // These are the areas the tests can load. "ghost_town" is left out on purpose: the failed-load
    // test needs an area that has no model.
    ModelManager::Instance().Parse(R"({"waas": {"town": {"width": 2}, "create_character": {"width": 1}}})", false);
  }
  // Built-in resources of this test's own that hold one interface prefab, prefabs/ui/<name>.
  void OpenResourcesWithUIPrefab(const std::string& name, const char* json) {
    // The folder must come first, because ofstream does not create missing folders. The stream is
    // a temporary that closes at the end of its statement, so the prefab is fully written before
    // Assets::Init opens the folder.
    std::filesystem::create_directories(dir + "/res/prefabs/ui");
    std::ofstream(dir + "/res/prefabs/ui/" + name + ".prefab") << json;
    engine::Assets::Init(dir + "/res");
  }
  std::string NewSave(const std::string& name) {
    // NewGame returns an empty optional when it fails; the check then records the failure and the
    // caller gets an empty id.
    auto id = SavedGame::NewGame(name, "Smith", name + " Smith", false, 0, "");
    EXPECT_TRUE(id.has_value());
    return id.value_or("");
  }
  // A save whose area is "town", as gameplay leaves it.
  std::string TownSave(const std::string& name) {
    // The area has to be set before Save() and reset after it, or later saves in the test would
    // also record "town". The player is cleared last, so a name or amount that a test reads
    // afterwards must come from loading the file.
    std::string id = NewSave(name);
    app.waa = "town";
    EXPECT_TRUE(SavedGame::Save());
    app.waa.reset();
    MPlayer::instance().Clear();
    return id;
  }
  // The returned reference is good only while the state is on the stack, since the local pointer
  // ends here. After PopAll a test has to push a new title and use the new reference.
  TitleStateWaa& PushTitle() {
    auto title = std::make_shared<TitleStateWaa>();
    sm().Push(title);
    return *title;
  }
  // Covers the top state and uncovers it again, so that it is entered anew.
  void CoverAndUncover() {
    // Pushing a non-transition state exits the one below, and popping it enters that one again,
    // which is when the title looks at the number of saves.
    sm().Push(std::make_shared<CountingState>("cover"));
    sm().Pop("cover");
  }
  // Rounds down and adds one frame, so the time run is above the time asked for: 0.5 / 0.09375 is
  // 5.33, giving 6 frames or 0.5625 s. The step is 3/32, which binary floating point holds
  // exactly, so the sum does not drift.
  void RunDialogSeconds(double seconds) { Frames(static_cast<int>(seconds / 0.09375) + 1, 0.09375); }
};

}  // namespace

TEST_F(AppStateTest, TitleAreaReloadsWhenTheSaveCountChangesBetweenNoneOneAndSeveral) {
  TitleStateWaa& title = PushTitle();
  WaaRequest waareq;
  ASSERT_TRUE(sm().FTryGetWaareq(waareq));
  EXPECT_EQ(waareq.waaid, "title_screen");
  EXPECT_TRUE(waareq.F(WaaRequestFlags::FadeUI));
  EXPECT_EQ(waareq.uid, 1);

  struct Step {
    int savesToAdd;
    int32_t uid;
  };
  // The additions build up to 0, 1, 2, 3 and 5 saves. The uid rises going from none to one and
  // from one to two, then stays at 3, because two, three and five all count as several.
  for (Step step : {Step{0, 1}, Step{1, 2}, Step{1, 3}, Step{1, 3}, Step{2, 3}}) {
    // The current count is part of the name, so each save gets its own: Hand0, Hand1 and so on.
    for (int i = 0; i < step.savesToAdd; ++i) NewSave("Hand" + std::to_string(SavedGame::saveCount()));
    CoverAndUncover();
    EXPECT_EQ(title.uidWaareq(), step.uid) << SavedGame::saveCount() << " saves";
  }
}

// Signs whose hits the test raises by hand.
class SignRender final : public FakeRenderServices {
 public:
  // The test calls Invoke to play a hit, and asks empty() at the end to see whether the title gave
  // its subscription back.
  engine::Event<const std::string&> signHit;
  int SubscribeSignHit(std::function<void(const std::string&)> h) override { return signHit.Subscribe(h); }
  void UnsubscribeSignHit(int token) override { signHit.Unsubscribe(token); }
};

TEST_F(AppStateTest, TitleButtonsOpenTheirScreensOnlyWhileTheTitleIsOnTop) {
  SignRender render;
  engine::ServiceScope<RenderServices> renderScope(&render);
  PushTitle();
  render.signHit.Invoke("new_game");
  // A button does not open its screen directly: a delay state goes on top first, and the screen
  // appears when that runs out.
  ASSERT_EQ(sm().state()->name, "delay");
  render.signHit.Invoke("options");  // the delay is on top: ignored
  RunDialogSeconds(0.5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa", "create_character_waa"}));

  sm().PopAll();
  TitleStateWaa& title = PushTitle();
  // The button handler is called directly here, without a sign hit, and must lead to the same
  // delay and screen change.
  title.OnButton("options");
  RunDialogSeconds(0.5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa", "options"}));

  sm().PopAll();
  // A fresh title is needed because PopAll has dropped the one behind the earlier reference.
  TitleStateWaa& again = PushTitle();
  again.OnButton("bogus");
  again.OnButton("");
  EXPECT_TRUE(Logged("TitleStateWaa: unhandled button [bogus]"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
  EXPECT_FALSE(creator.shots.empty());  // ricochets while the title is up
  sm().PopAll();
  // Popping the title must leave nothing behind: the ricochets are gone and the sign handler is
  // unsubscribed, so a later hit cannot reach a destroyed state.
  EXPECT_TRUE(creator.shots.empty());
  EXPECT_TRUE(render.signHit.empty());
}

TEST_F(AppStateTest, LoadButtonOpensTheListInTheStyleOfThePress) {
  // A prefab with nothing but a name is enough for the title to build its screen object; the
  // assertion on titleScreen() checks that it did before the button is used.
  OpenResourcesWithUIPrefab("title_screen", R"({"name": "title_screen"})");
  // The fake screen reports a gamepad press, and the style must travel through the delay to the
  // list that opens after it.
  screens.titleGamepad = true;
  TitleStateWaa& title = PushTitle();
  ASSERT_NE(title.titleScreen(), nullptr);
  title.OnButton("load");
  RunDialogSeconds(0.5);
  // The cast gives null for any other state on top, so it also catches a delay that has not
  // finished.
  auto* load = dynamic_cast<LoadState*>(sm().state());
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(load->gamepadStyle());
  sm().PopAll();
}

TEST_F(AppStateTest, HoldingCContinuesAtOnceAndWithoutASaveTheTitleStays) {
  PushTitle();
  // The key is down for one frame only, which must be enough to start continuing, and is released
  // so that later frames do not start it again.
  fake->Hold(KeyCode::C);
  Frames();
  fake->Release(KeyCode::C);
  // Asserted, not just expected, because the next line indexes the second state and would read
  // past the end of a shorter stack.
  ASSERT_GE(sm().states().size(), 2u);
  EXPECT_EQ(sm().states()[1]->name, "delay");
  Frames(4);  // zero delay, the cover comes on, continue finds no last saved game
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
}

TEST_F(AppStateTest, ContinueStartsGameplayWithTheLastSavedGame) {
  std::string id = TownSave("Wade");
  // The zero is the delay, so a handful of frames covers the wait, the cover and the load.
  PushTitle().TryContinue(0);
  Frames(5);
  auto* gameplay = dynamic_cast<GameplayState*>(sm().state());
  ASSERT_NE(gameplay, nullptr);
  EXPECT_FALSE(gameplay->loadFailed());
  // Gameplay is alone on the stack: the title is removed, not left underneath.
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  EXPECT_EQ(MPlayer::instance().GetStr("firstname", ""), "Wade");
  EXPECT_TRUE(WaaServices::Instance().WaareqTeleport().F(WaaRequestFlags::FadeUI));
  EXPECT_EQ(GameplayState::strWaaRestore(), "town");
}

TEST_F(AppStateTest, ASaveThatDoesNotLoadGoesBackToTheTitleWithAnApology) {
  std::string good = TownSave("Wade");
  // The area the save names no longer exists.
  std::string gone = NewSave("Gus");
  // NewSave has just made Gus the current game, so this Save() rewrites his file with an area that
  // the model table does not have.
  app.waa = "ghost_town";
  ASSERT_TRUE(SavedGame::Save());
  app.waa.reset();
  // Two different failures must end the same way: an id with no save behind it, and a save that is
  // there but names an unknown area.
  for (std::string id : {std::string("no_such_save"), gone}) {
    SCOPED_TRACE(id);
    // The fake keeps adding to this list, so it is emptied for each round; otherwise the size
    // check would fail on the second id. The teleport request is reset for the same reason, to
    // drop what the round before left.
    dialogs.confirms.clear();
    WaaServices::Instance().SetWaareqTeleport(WaaRequest::None);
    main->StartGameplay(id);
    Frames();
    ASSERT_EQ(dialogs.confirms.size(), 1u);
    EXPECT_EQ(dialogs.confirms[0].title, "Something went wrong!");
    EXPECT_EQ(dialogs.confirms[0].message,
              "That save didn't load properly. Please contact customer support, and we'll help you get your "
              "character back!");
    EXPECT_EQ(dialogs.confirms[0].yes, "I will!");
    EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa", "confirm"}));
  }
  EXPECT_EQ(SavedGame::saveCount(), 2);  // the failed load was popped without saving
  (void)good;
}

TEST_F(AppStateTest, LeavingGameplayAutosavesAndClearsThePlayer) {
  std::string id = TownSave("Wade");
  int64_t before = 0;
  main->StartGameplay(id);
  Frames();
  ASSERT_EQ(sm().state()->name, "gameplay");
  // Changed after the load, so 99 can be in the file only if leaving gameplay wrote it.
  MPlayer::instance().AddProperty("meat", 99);
  main->ReturnToTitle();
  // The player is checked as empty before the file is read again, which shows that the 99 below
  // comes from disk and not from memory.
  EXPECT_EQ(MPlayer::instance().GetStr("firstname", ""), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
  // The autosave at pop kept the Meat.
  ASSERT_TRUE(SavedGame::LoadFileNoTeleport(id));
  EXPECT_EQ(MPlayer::instance().meat(), 99);
  (void)before;
}

TEST_F(AppStateTest, UncoveringGameplayBringsThePlayerBackWhereTheyStood) {
  FakeWaa waa;
  WaaServices::Set(&waa);
  // The fake area reports no player position, so the x of 512 and z of 90 expected below can be
  // traced to this prefab.
  main->playerPrefab = engine::Template::Parse(R"({"name": "Player", "position": [512, 0, 90]})", "player");
  std::string id = TownSave("Wade");
  main->StartGameplay(id);
  Frames();
  ASSERT_EQ(waa.teleport.waaid, "town");
  // The request is checked right after this push, before any pop: the place to return to is
  // recorded when gameplay is covered, not when it is uncovered.
  sm().Push(std::make_shared<CountingState>("combat"));
  EXPECT_TRUE(waa.teleport.F(WaaRequestFlags::PlayerPosition | WaaRequestFlags::Save));
  EXPECT_EQ(waa.teleport.pos.x, 512);
  EXPECT_EQ(waa.teleport.pos.z, 90);

  // An area load under way leaves the request alone.
  waa.loading = true;
  sm().Pop("combat");
  // Copied after the pop, so the comparison is about the second cover only: an equal uid means
  // that no new teleport was stored while an area was loading.
  WaaRequest kept = waa.teleport;
  sm().Push(std::make_shared<CountingState>("combat"));
  EXPECT_EQ(waa.teleport.uid, kept.uid);
  // The states are popped while the fake is still installed, because leaving gameplay may use it.
  // The service is then unset, since waa is a local that ends with this test.
  sm().PopAll();
  WaaServices::Set(nullptr);
}

TEST_F(AppStateTest, CharacterCreationWritesTheFirstSaveAndStartsGameplay) {
  // Several characters exist already: there is no limit to refuse the new one.
  for (const char* name : {"Ann", "Bob", "Cal"}) NewSave(name);
  // NewSave leaves the last character, Cal, as the current player, and creation must not start
  // from him.
  MPlayer::instance().Clear();
  sm().Push(std::make_shared<CountingState>("title_waa"));
  sm().Push(std::make_shared<CreateCharacterStateWaa>());
  EXPECT_TRUE(creator.activated);
  // Reports the gallery as finished with a character; the prompt appears only after some dialog
  // time, hence the frames that follow.
  creator.Finish(true);
  RunDialogSeconds(0.5);
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Play as Wade Dusty?");
  EXPECT_EQ(dialogs.confirms[0].message, "We're ready to get going! Are you?");
  EXPECT_EQ(dialogs.confirms[0].yes, "Yeah!");
  EXPECT_EQ(dialogs.confirms[0].no, "No...");

  dialogs.Answer(false);  // the gallery stays open
  EXPECT_EQ(sm().state()->name, "create_character_waa");
  EXPECT_EQ(SavedGame::saveCount(), 3);

  creator.Finish(true);
  RunDialogSeconds(0.5);
  // The save is written while the answer is handled, so the count is 4 before another frame runs.
  // Gameplay itself comes up only after more frames.
  dialogs.Answer(true);
  EXPECT_EQ(SavedGame::saveCount(), 4);
  RunDialogSeconds(0.5);
  Frames(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  // No listener may stay on the gallery's finished event once the creation state is gone.
  EXPECT_TRUE(creator.finished.empty());
}

TEST_F(AppStateTest, ANewGameThatCannotBeWrittenOffersToTryAgainOrQuit) {
  // A plain file takes the place of a parent folder, so creating anything beneath it fails on
  // every platform.
  std::ofstream(dir + "/blocker") << "x";
  SavedGame::s_strSavePath = dir + "/blocker/saves";  // no folder can be made here
  // The quit request is read from the driver's engine below, so that engine has to be the current
  // instance; it is unset at the end because the driver belongs to the fixture.
  engine::Engine::instance = &driver.engine();
  sm().Push(std::make_shared<CountingState>("title_waa"));
  auto create = std::make_shared<CreateCharacterStateWaa>();
  sm().Push(create);
  // Called directly to skip the gallery and the first prompt. The test keeps its own pointer so
  // that it can call the state again and ask whether it is done.
  create->OnConfirmStartGame(true);
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Something went wrong!");
  EXPECT_EQ(dialogs.confirms[0].message,
            "We tried to write save file data to your computer, but were not able to!  We can\u2019t let you keep "
            "playing, because you\u2019d never be able to save your progress.\n\nThe game saves in the folder " +
                dir + "/blocker/saves: check that it exists and that you may write to it, then try again.");
  EXPECT_GT(SavedGame::failedSaves(), 0) << "a run with this failure does not end as a success";
  EXPECT_EQ(dialogs.confirms[0].yes, "Let me try again");
  EXPECT_EQ(dialogs.confirms[0].no, "Quit the game");
  // Yes means another try: the creation state must stay unfinished and no quit may be requested.
  dialogs.Answer(true);
  EXPECT_FALSE(create->done());
  EXPECT_FALSE(driver.engine().quitRequested());
  // The folder is still blocked, so the second attempt fails as well and puts up a new prompt,
  // this time answered with quit.
  create->OnConfirmStartGame(true);
  dialogs.Answer(false);
  EXPECT_TRUE(driver.engine().quitRequested());
  engine::Engine::instance = nullptr;
}

TEST_F(AppStateTest, CharacterCreationEndsWhenDeclinedOrWithoutAGallery) {
  sm().Push(std::make_shared<CountingState>("title_waa"));
  sm().Push(std::make_shared<CreateCharacterStateWaa>());
  creator.Finish(false);
  Frames();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));

  // Without a gallery the state has nothing to wait for, so it logs the reason and is off the
  // stack after one frame.
  creator.hasGallery = false;
  sm().Push(std::make_shared<CreateCharacterStateWaa>());
  Frames();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
  EXPECT_TRUE(Logged("no character creator"));
}

TEST_F(AppStateTest, SavedGameListSelectsTheLastSaveAndClosesItself) {
  std::string id = NewSave("Wade");
  sm().Push(std::make_shared<CountingState>("title_waa"));
  // The list needs a template; a bare one stands in.
  OpenResourcesWithUIPrefab("load_menu", R"({"name": "load_menu"})");
  sm().Push(std::make_shared<LoadState>(false));
  // The selection is made during the push; no frame has run yet.
  EXPECT_EQ(screens.selectedSave, id);
  ASSERT_TRUE(screens.loadMenuButton);
  screens.loadMenuButton("frobnicate");
  EXPECT_TRUE(Logged("LoadState: unhandled button [frobnicate]"));
  // The list closes inside the button call, so no frame is needed before looking at the stack.
  screens.loadMenuButton("back");
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));

  sm().Push(std::make_shared<LoadState>(false));
  Frames();
  EXPECT_EQ(sm().state()->name, "load");
  // Nothing tells the state that the list is empty; it finds out in its own update, which is why a
  // frame has to run.
  screens.loadMenuHasEntries = false;  // the last entry was deleted
  Frames();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
}

TEST_F(AppStateTest, DeleteSavesScreenArchivesEverySaveAndTheTitleComesBackFresh) {
  NewSave("Wade");
  NewSave("Gus");
  auto* root = engine::GameObject::Create("delete_saves");
  std::vector<engine::GameObject*> panels;
  // The order matters: the panels are handed over below by index as choice, confirmation and
  // cancelled.
  for (const char* name : {"choice", "confirmation", "cancelled"})
    panels.push_back(engine::GameObject::Create(name, &root->transform()));
  auto* ui = root->AddComponent<DeleteSavesUI>();
  ui->choiceUI = panels[0];
  ui->confirmationUI = panels[1];
  ui->cancelledUI = panels[2];
  // The component picks the first panel to show once frames run, not when it is added, so the
  // panels are checked only after this.
  Frames();
  EXPECT_TRUE(panels[0]->activeSelf());
  EXPECT_FALSE(panels[1]->activeSelf());
  ui->Cancel();
  EXPECT_TRUE(panels[2]->activeSelf());
  EXPECT_EQ(SavedGame::saveCount(), 2);
  // Cancelling changes only which panel is shown: deleting afterwards still works and takes the
  // count from 2 to 0.
  ui->DeleteSaves();
  EXPECT_TRUE(ui->deletedSaves);
  EXPECT_TRUE(panels[1]->activeSelf());
  EXPECT_EQ(SavedGame::saveCount(), 0);
}

TEST_F(AppStateTest, ClassChooserClosesOnceAClassIsChosen) {
  // The file name is what the state loads, while the name inside, "chooser", is what Find looks
  // for later.
  OpenResourcesWithUIPrefab("character_class_select_switch", R"({"name": "chooser"})");
  sm().Push(std::make_shared<CountingState>("gameplay"));
  sm().Push(std::make_shared<ChooseClassState>());
  ASSERT_TRUE(screens.chose);
  EXPECT_NE(engine::GameObject::Find("chooser"), nullptr);
  screens.chose();
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  // The state is off the stack at once, but its object is looked for only after a frame has had
  // the chance to remove it.
  Frames();
  EXPECT_EQ(engine::GameObject::Find("chooser"), nullptr);
}

TEST_F(AppStateTest, DemoPromptCountsDownOnRealTimeAndReturnsToTheTitle) {
  OpenResourcesWithUIPrefab("confirm_dialog", R"({"name": "box"})");
  sm().Push(std::make_shared<CountingState>("gameplay"));
  sm().Push(std::make_shared<DemoTimeoutState>());
  EXPECT_EQ(screens.confirmStateName, "demo_timeout");
  EXPECT_EQ(screens.confirmMessage,
            "Select 'Yes' to continue playing. The game will return to the title screen in 10 seconds.");
  // With both clocks paused, a countdown that used either of them would stay at 10.
  ClockState::PushPause(ClockState::Clock::World);
  ClockState::PushPause(ClockState::Clock::Dialog);
  Frames(10, 0.09375);  // 0.94 s
  EXPECT_NE(screens.confirmMessage.find(" in 10 seconds"), std::string::npos);
  // This makes 106 frames in total, 9.9375 s. Taking the 9 whole seconds from 10 leaves 1, just as
  // 0.9375 s still left 10.
  Frames(96, 0.09375);  // 9.94 s
  EXPECT_NE(screens.confirmMessage.find(" in 1 seconds"), std::string::npos);
  Frames(11, 0.09375);  // 10.97 s: just under 11
  EXPECT_EQ(sm().state()->name, "demo_timeout");
  // Frame 118 brings the time to 11.0625 s. The prompt outlasts the last displayed second and
  // closes only once 11 s have passed.
  Frames(1, 0.09375);
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
  // Pauses are counted, so each push above needs its own pop or the clock would stay held.
  ClockState::PopPause(ClockState::Clock::World);
  ClockState::PopPause(ClockState::Clock::Dialog);
}

TEST_F(AppStateTest, DemoPromptYesPlaysOnAndNoGoesToTheTitle) {
  OpenResourcesWithUIPrefab("confirm_dialog", R"({"name": "box"})");
  sm().Push(std::make_shared<CountingState>("gameplay"));
  sm().Push(std::make_shared<DemoTimeoutState>());
  // Both answers act inside the call: the stack is right before any frame runs.
  screens.confirm(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  sm().Push(std::make_shared<DemoTimeoutState>());
  screens.confirm(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));
}

TEST_F(AppStateTest, ReloadHoldsTheConsoleClockForOneFrame) {
  sm().Push(std::make_shared<CountingState>("gameplay"));
  sm().Push(std::make_shared<ReloadState>());
  EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::Console), 1);
  Frames();
  EXPECT_EQ(Names(), (std::vector<std::string>{"gameplay"}));
  EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::Console), 0);
}
