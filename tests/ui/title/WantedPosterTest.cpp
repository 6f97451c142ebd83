// The wanted poster on the title shows the last saved character, hides with no save or a save
// that does not load, and reloads only when the last saved game changes. It looks at the data
// folder when it starts and after the game changed a file there, not on every frame: an
// unwritable folder is reported once, not on every frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/title/PlayerWantedPoster.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "data/saves/SaveFolderTest.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Text.h"

namespace {

class WantedPoster : public SaveFolderTest {
 protected:
  WantedPoster() : SaveFolderTest("poster") {}
  void TearDown() override {
    engine::Resets::RunAll();
    SaveFolderTest::TearDown();
  }
  PlayerWantedPoster& Poster() {
    GameObject* go = engine::GameObject::Create("poster", nullptr, false);
    root = engine::GameObject::Create("shown", &go->transform());
    first = engine::GameObject::Create("first", &go->transform())->AddComponent<engine::Text>();
    auto* p = go->AddComponent<PlayerWantedPoster>();
    p->disableRoot = root;
    p->firstName = first;
    p->portrait.Subscribe([this](int g) { portraits.push_back(g); });
    go->SetActive(true);
    driver.Step(0.02);
    return *p;
  }
  using GameObject = engine::GameObject;
  engine::FrameDriver driver;
  GameObject* root = nullptr;
  engine::Text* first = nullptr;
  std::vector<int> portraits;
};

TEST_F(WantedPoster, FollowsTheLastSave) {
  PlayerWantedPoster& poster = Poster();
  EXPECT_FALSE(root->activeSelf()) << "a first run with no saves shows nothing";
  EXPECT_EQ(poster.shownSave(), "");

  std::optional<std::string> ann = SavedGame::NewGame("Ann", "Oakley", "Ann Oakley", true, 0, "");
  ASSERT_TRUE(ann);
  driver.Step(0.02);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(first->text(), "Ann");
  EXPECT_EQ(portraits, std::vector<int>{3});
  driver.Step(0.02);
  EXPECT_EQ(portraits.size(), 1u) << "the same save is not loaded again";

  std::optional<std::string> bo = SavedGame::NewGame("Bo", "Dee", "Bo Dee", false, 0, "");
  ASSERT_TRUE(bo);
  driver.Step(0.02);
  EXPECT_EQ(first->text(), "Bo");

  // A last save that does not load hides the poster.
  std::optional<std::string> cy = SavedGame::NewGame("Cy", "Ray", "Cy Ray", false, 0, "");
  ASSERT_TRUE(cy);
  Write(std::filesystem::path(SavedGame::StrSavePathFromSaveid(*cy)).filename().string(), "{broken");
  driver.Step(0.02);
  EXPECT_FALSE(root->activeSelf());
}

TEST_F(WantedPoster, LooksAtTheFolderOnlyWhenAFileThereChanged) {
  // No save and a folder that takes no writes: the permanent flags cannot be written.
  faulty.FailOn(engine::FileOp::Write);
  PlayerWantedPoster& poster = Poster();
  const size_t logged = log.size();
  const int tries = faulty.changes();
  EXPECT_GE(logged, 1u) << "the failing write is reported";
  for (int i = 0; i < 120; ++i) driver.Step(0.02);
  EXPECT_EQ(log.size(), logged) << "two seconds of the title add no log lines";
  EXPECT_EQ(faulty.changes(), tries) << "and try no writes";
  EXPECT_EQ(poster.shownSave(), "");

  // Writable again, a new save shows on the next frame.
  faulty.Clear();
  ASSERT_TRUE(SavedGame::NewGame("Ann", "Oakley", "Ann Oakley", true, 0, ""));
  driver.Step(0.02);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(first->text(), "Ann");
  const int after = faulty.changes();
  for (int i = 0; i < 60; ++i) driver.Step(0.02);
  EXPECT_EQ(faulty.changes(), after);
}

}  // namespace
