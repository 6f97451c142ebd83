#pragma once
// A test with the game started headless the way main starts it (see GameBoot), on a data folder
// of its own that goes when the test ends, and frames stepped at 60 a second: a count of them, or
// until a condition holds. Also the steps of the tests that go straight into play: a new game
// past the gallery and the class, and the dialog windows closed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "data/saves/SavedGame.h"
#include "support/GameBoot.h"
#include "support/GameLookups.h"
#include "ui/DialogServices.h"

namespace gametest {

class BootedGame : public ::testing::Test {
 protected:
  static constexpr double kFrameTime = 1.0 / 60;

  // A fresh data folder named from prefix, and the game started on it in a window of width x height.
  void StartGame(const std::string& prefix, int width, int height) {
    home = MakeTempFolder(prefix);
    ASSERT_TRUE(boot.Start(home, width, height)) << boot.error();
  }
  // What the game does on quit, then the data folder goes.
  void TearDown() override {
    boot.Stop();
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  // Frames until the condition holds (at most limit of them); whether it held.
  bool RunUntil(const std::function<bool()>& done, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      boot.driver().Step(kFrameTime);
    }
    return done();
  }
  void Frames(int n) { boot.driver().Run(n, kFrameTime); }

  // Once the title is on screen, a new game past the gallery and the class: Tess Tumble, a
  // cowgirl, made and started, the class chooser closed unanswered. Its save id is kept in newGameId.
  void NewGameFromTheTitle() {
    ASSERT_TRUE(RunUntil([&] { return TopState() == "title_waa" && FAreaReadyNow("title_screen"); })) << StateStack();
    std::optional<std::string> id = SavedGame::NewGame("Tess", "Tumble", "Tess Tumble", true, 0, "");
    ASSERT_TRUE(id && !id->empty());
    newGameId = *id;
    Gulchward::instance->StartGameplay(*id);
    ASSERT_TRUE(RunUntil([&] { return TopState() == "choose_class"; }, 1500)) << StateStack();
    Gulchward::instance->state_machine().Pop("choose_class");
  }
  // The main and popup dialog windows closed at once where they are open.
  void CloseDialogs() {
    DialogServices& dialogs = DialogServices::Instance();
    for (auto window : {DialogServices::Window::Main, DialogServices::Window::Popup})
      if (dialogs.FIsTriggered(window)) dialogs.ForceUntrigger(window);
  }

  GameBoot boot;
  std::string home;
  std::string newGameId;  // the save of the game NewGameFromTheTitle started
};

}  // namespace gametest
