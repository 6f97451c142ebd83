// What a returning player meets: the title's key navigation and its marker once a saved
// character exists (the title loads it for its poster).

#include "support/ScenarioFixture.h"
#include "app/input/ControlLegend.h"
#include "engine/ui/Image.h"
#include "ui/title/TitleScreenUI.h"
#include "ui/DialogServices.h"

namespace scenario {
namespace {

class ReturningPlayer : public GameScenario {
 protected:
  bool fIntoTown = false;
  TitleScreenUI* Title() { return engine::SceneGraph::instance().FindObjectOfType<TitleScreenUI>(); }
  // A new character, saved as soon as its look is confirmed in the gallery.
  void MakeSavedCharacter() {
    NewCharacterToTheClassChoice();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SavedGame::StrLastSaved().has_value());
    if (fIntoTown) {
      ChooseTheFirstClassIntoTown();
      Frames(30);
      return;
    }
    // Someone who has met the storekeeper: loading the save runs the patch-up script's journal
    // line, which shows in the main window for no one to answer.
    MPlayer::instance().SetInt("met_hattie", 1);
    ASSERT_TRUE(SavedGame::Save());
  }
};

TEST_F(ReturningPlayer, TitleKeysMoveTheMarkerWithASaveOnDisk) {
  MakeSavedCharacter();
  if (HasFatalFailure()) return;
  QuitAndStartAgain();
  ReachTitle();
  TitleScreenUI* title = Title();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->state(), TitleScreenUI::State::Title) << "legend group " << ControlLegend::activeGroup();
  EXPECT_FALSE(title->buttons().empty());
  const int before = title->selection();
  Key("Right");
  EXPECT_NE(title->selection(), before);
  ASSERT_NE(title->selectButtonLabel.get(), nullptr);
  EXPECT_TRUE(title->selectButtonLabel->gameObject().activeSelf());
  auto* marker = title->selectButtonLabel->GetComponent<engine::Image>();
  ASSERT_NE(marker, nullptr);
  EXPECT_NE(marker->sprite(), nullptr) << "the marker is a picture, not a plain square";
}

// Escape is the game's own key, kept out of the key mappings: in town it opens the options, and
// a second press closes them again.
TEST_F(ReturningPlayer, EscapeInTownOpensTheOptionsAndClosesThem) {
  fIntoTown = true;
  MakeSavedCharacter();
  if (HasFatalFailure()) return;
  Key("Escape", 3);
  EXPECT_TRUE(RunUntil([&] { return Top() == "options"; }, 60)) << Stack();
  Frames(30);
  Key("Escape", 3);
  EXPECT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 60)) << Stack();
}

}  // namespace
}  // namespace scenario
