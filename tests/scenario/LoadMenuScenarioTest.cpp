// The saved-game menu in play: opened from the title's "load" sign, it names the character whose
// save was last played under its panel.

#include "support/ScenarioFixture.h"
#include "engine/ui/Text.h"
#include "ui/loadmenu/LastSavedGameNameText.h"

namespace scenario {
namespace {

// Writes two saves, restarts the game, opens the load menu by shooting its sign, and compares the
// name shown there with the one looked up from the last-saved id.
class LoadMenuInPlay : public GameScenario {
 protected:
  LoadMenuInPlay() { fPictures = true; }
};

TEST_F(LoadMenuInPlay, TheMenuNamesTheLastPlayedCharacter) {
  ReachTitle();
  // A fatal assertion inside a helper returns only from that helper, so the test must stop itself
  // here.
  if (HasFatalFailure()) return;
  for (const char* name : {"Amy Dust", "Tess Tumble"}) {
    std::optional<std::string> id = SavedGame::NewGame(name, "Dust", name, true, 0, "");
    ASSERT_TRUE(id && !id->empty());
  }
  QuitAndStartAgain();
  if (HasFatalFailure()) return;
  ReachTitle();
  if (HasFatalFailure()) return;
  ShootSign("load");
  ASSERT_TRUE(RunUntil([&] { return Top() == "load"; }, 300)) << Stack();
  Frames(10);
  Picture("load_menu");
  LastSavedGameNameText* last = engine::SceneGraph::instance().FindObjectOfType<LastSavedGameNameText>();
  ASSERT_NE(last, nullptr) << "the menu carries the last played name";
  ASSERT_NE(last->nameText.get(), nullptr);
  const std::optional<std::string> lastId = SavedGame::StrLastSaved();
  ASSERT_TRUE(lastId);
  const std::string shown = last->nameText->text();
  EXPECT_EQ(shown, LastSavedGameNameText::StrNameFromSaveid(*lastId).value_or("?"));
  // Either name passes, as the test doesn't fix which save counts as last; this also rejects a "?"
  // that would satisfy the comparison above.
  EXPECT_TRUE(shown == "Amy Dust" || shown == "Tess Tumble") << shown;
}

}  // namespace
}  // namespace scenario
