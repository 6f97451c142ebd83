/*
 * The fakes replace the service interfaces with plain public fields: a test sets the values that
 * application states will read, and inspects the calls and handlers they leave behind. Handlers
 * are kept until the test fires them, through Answer, Finish or a direct call, so nothing is
 * confirmed or finished by itself. AppFixture installs the fakes before each test and removes them
 * afterwards. A test calls MakeMain before it uses sm or Names, then advances time with Frames.
 */
#pragma once
// Fakes of the services the application states call (dialog windows and yes/no boxes, the
// interface screens, the character creator) and a fixture with a main component, a temporary
// save folder and scripted input.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/assets/AssetBundleManager.h"
#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/states/GameStateMachine.h"
#include "app/input/GamepadGlyph.h"
#include "app/Gulchward.h"
#include "data/keys/KeyMapping.h"
#include "app/states/MenuOverlayState.h"
#include "app/states/ScreenStates.h"
#include "combat/CreatorServices.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/platform/UserDataFolder.h"
#include "ui/DialogServices.h"
#include "ui/ScreenServices.h"
#include "TempFolder.h"
#include "world/WaaServices.h"

namespace apptest {

// Dialog windows that can be marked open; yes/no boxes are recorded and, when a stack is given,
// pushed on it as a "confirm" state.
class FakeDialogs final : public DialogServices {
 public:
  struct Confirm {
    std::string title, message, yes, no;
    std::function<void(bool)> answer;
  };
  // Tests fill this set to make FIsTriggered report a window as open; ForceUntrigger takes windows
  // out again.
  std::set<Window> open;
  std::vector<Window> untriggered;
  std::vector<Confirm> confirms;

  bool FExists(Window) override { return true; }
  bool FIsTriggered(Window w) override { return open.count(w) > 0; }
  ScriptContext* Context(Window) override { return nullptr; }
  bool HandleCommand(Window, MEvalContext&, MCommand&) override { return false; }
  void PostRunScript(Window) override {}
  // The call is recorded even when the window was not open, so untriggered shows every request in
  // order, repeats included.
  void ForceUntrigger(Window w) override {
    untriggered.push_back(w);
    open.erase(w);
  }
  bool FIsScriptTriggered(Window, const std::string&) override { return false; }
  void PrimePopup(const engine::Vec3&, engine::GameObject*, bool) override {}
  void OnPlayerMoved() override {}
  void OnPlayerExitTrigger() override {}
  void CloseAnyPopup() override {}
  std::optional<std::string> StrResolveTooltip(const std::string&) override { return std::nullopt; }
  void UnforceTooltip() override {}
  void PushConfirm(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                   std::function<void(bool)> answer) override {
    // The box is recorded whether or not a main component exists; only the "confirm" state depends
    // on one, so dialog code can also be tested without a state machine.
    confirms.push_back({title, message, yes, no, std::move(answer)});
    if (Gulchward::instance) Gulchward::instance->state_machine().Push(std::make_shared<GameState>("confirm", static_cast<GameStateFlags>(2115)));
  }
  // Answers the last box the way the confirm state does: pops it, then calls the answer.
  void Answer(bool fYes) {
    // On failure this assertion returns from Answer, so back() is not reached on an empty list.
    // The failure does not stop the calling test.
    ASSERT_FALSE(confirms.empty());
    // The answer is copied out because it may open another box, and growing the vector would
    // invalidate a reference into it. The entry itself stays in confirms, so a second Answer
    // without a new box calls the same function again.
    auto answer = confirms.back().answer;
    if (Gulchward::instance) Gulchward::instance->state_machine().Pop("confirm");
    if (answer) answer(fYes);
  }
};

// Screens whose events tests raise by hand.
class FakeScreens final : public ScreenServices {
 public:
  bool titleGamepad = false;
  bool loadMenuHasEntries = true;
  // Empty both before any selection and after a selection of no save, so a test cannot tell the
  // two apart by this field alone.
  std::optional<std::string> selectedSave;
  // Each of these three holds a single handler: registering again replaces the earlier one, and it
  // is empty until a state registers, so a test must reach that point before calling it.
  std::function<void(const std::string&)> loadMenuButton;
  std::function<void()> chose;
  std::function<void(bool)> confirm;
  std::string confirmMessage;
  std::string confirmStateName;

  engine::Transform* UIRoot() override { return nullptr; }
  engine::Transform* DialogParent() override { return nullptr; }
  engine::Transform* WorldTrayParent() override { return nullptr; }
  bool FTitleActingOnGamepadPress(engine::GameObject&) override { return titleGamepad; }
  void LoadMenuTrySelectSaveFile(engine::GameObject&, const std::optional<std::string>& id) override { selectedSave = id; }
  void LoadMenuOnButton(engine::GameObject&, std::function<void(const std::string&)> h) override { loadMenuButton = h; }
  bool FLoadMenuHasEntries(engine::GameObject&) override { return loadMenuHasEntries; }
  void ChooseClassOnChose(engine::GameObject&, std::function<void()> h) override { chose = h; }
  // Only the message, the state name and the handler are kept for tests; the title, the button
  // texts and the flag are dropped.
  void ConfirmDialogInit(engine::GameObject&, const std::string&, const std::string& message, const std::string&,
                         const std::string&, const std::string& stateName, bool, std::function<void(bool)> h) override {
    confirmMessage = message;
    confirmStateName = stateName;
    confirm = h;
  }
  void ConfirmDialogSetMessage(engine::GameObject&, const std::string& message) override { confirmMessage = message; }
};

// A gallery that finishes when the test says so.
class FakeCreator final : public CreatorServices {
 public:
  bool hasGallery = true;
  bool activated = false;
  Character character{"Wade", "Dusty", "Wade Dusty", false, std::nullopt, 12};
  std::map<int, std::function<void(bool)>> finished;
  std::map<int, std::function<void(const engine::Vec3&)>> shots;
  // One counter numbers both kinds of subscription: if the first gallery handler gets 1, a shot
  // handler added next gets 2. Numbers are not reused after an unsubscribe, and 0 is never handed
  // out.
  int next = 0;

  bool FFindGallery(engine::GameObject*) override { return hasGallery; }
  void ActivateGallery() override { activated = true; }
  int SubscribeGalleryFinished(std::function<void(bool)> h) override {
    finished[++next] = h;
    return next;
  }
  void UnsubscribeGalleryFinished(int token) override { finished.erase(token); }
  Character GalleryCharacter() override { return character; }
  std::vector<MenuButton> GalleryMenuButtons() override { return {}; }
  void GalleryGoBack() override {}
  int SubscribeShootAnything(std::function<void(const engine::Vec3&)> h) override {
    shots[++next] = h;
    return next;
  }
  void UnsubscribeShootAnything(int token) override { shots.erase(token); }
  void Finish(bool fAccepted) {
    // A handler may unsubscribe while it runs, which would erase from the map being walked, so the
    // loop goes over a copy. A handler removed by an earlier one in the same pass is therefore
    // still called.
    auto copy = finished;
    for (auto& [token, h] : copy) h(fAccepted);
  }
};

// A plain state that counts its hooks.
class CountingState : public GameState {
 public:
  // The flags are passed on to GameState, so a test can watch closes under the same flags as a
  // real state.
  CountingState(std::string n, GameStateFlags f = GameStateFlags::Default) : GameState(std::move(n), f) {}
  int closes = 0;
  void OnClose() override { ++closes; }
};

// Sixty frames of this length make one second.
constexpr double kFrame = 1.0 / 60.0;

class AppFixture : public ::testing::Test {
 protected:
  // The order matters: the folder must exist and be set as the override before
  // EnsureProperSavePath runs, so that saves go to the temporary folder. The services are set
  // before a test can create the main component, whose states may call them.
  void SetUp() override {
    dir = MakeTempFolder("gulch_app_");
    ResetAll();
    engine::UserDataFolder::SetOverride(dir);
    SavedGame::EnsureProperSavePath();
    DialogServices::Set(&dialogs);
    ScreenServices::Set(&screens);
    CreatorServices::Set(&creator);
    WaaServices::Instance().SetWaareqTeleport(WaaRequest::None);
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
    // The sink captures this, so TearDown has to take it off before the fixture is destroyed.
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  // States are popped first, while the fakes are still installed and the folder still exists,
  // because closing a state may call a service. The folder goes last, after everything that could
  // use it.
  void TearDown() override {
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    engine::Log::SetSink(nullptr);
    DialogServices::Set(nullptr);
    ScreenServices::Set(nullptr);
    CreatorServices::Set(nullptr);
    WaaServices::Instance().SetWaareqTeleport(WaaRequest::None);
    ResetAll();
    std::filesystem::remove_all(dir);
  }
  // Runs at both ends of a test, so a runInBackground value set by one test does not carry over
  // into the next.
  static void ResetAll() {
    engine::Application::runInBackground = false;
  }

  // Stores the component that sm and Names go through; before this call main is null and neither
  // may be used.
  Gulchward& MakeMain() {
    main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
    return *main;
  }
  GameStateMachine& sm() { return main->state_machine(); }
  // Gives the names in the order the machine holds its states, so a test can compare the whole
  // stack at once.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (auto& s : sm().states()) names.push_back(s->name);
    return names;
  }
  void Frames(int n = 1, double dt = kFrame) { driver.Run(n, dt); }
  // Matches any part of a line, and case matters. The log gathers everything since SetUp, so a
  // match may come from an earlier step of the same test.
  bool Logged(const std::string& text) const {
    for (auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string dir;
  engine::FrameDriver driver;
  engine::FakeInputDevice* fake = nullptr;
  Gulchward* main = nullptr;
  FakeDialogs dialogs;
  FakeScreens screens;
  FakeCreator creator;
  std::vector<std::string> log;
};

}  // namespace apptest
