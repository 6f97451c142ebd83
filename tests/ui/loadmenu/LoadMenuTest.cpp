// The saved-game menu on the demo's own templates, opened by the load state over real save files:
// the order of the slots and their script-written descriptions, the name of the last character,
// the interface keys (the highlight wraps), choosing, deleting with its question (and a delete
// that fails), the smooth scroll and the scroll arrows.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ScreenStateFixture.h"
#include "app/AppStateFakes.h"
#include "app/FixturePacks.h"
#include "app/input/KeyFixtures.h"
#include "app/GameAppServices.h"
#include "app/states/LoadState.h"
#include "engine/core/Template.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIReflect.h"
#include "script/ScriptLanguage.h"
#include "ui/InterfaceComponents.h"
#include "ui/UI.h"
#include "ui/loadmenu/LastSavedGameNameText.h"
#include "ui/loadmenu/LoadMenu.h"
#include "ui/loadmenu/LoadMenuItem.h"

using namespace apptest;
using engine::KeyCode;

namespace {

class LoadMenuTest : public uitest::ScreenStateFixture {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper only leaves that helper; the wrapper makes its failure end SetUp
    // too, so no test builds on half a scene.
    ASSERT_NO_FATAL_FAILURE((SetUpScreens({{Key::UI_Up, KeyCode::UpArrow}, {Key::UI_Down, KeyCode::DownArrow}, {Key::UI_Confirm, KeyCode::Return},
                                            {Key::UI_Sort, KeyCode::Z}})));
    ASSERT_NO_FATAL_FAILURE(MakeMainWithInterface());
  }

  // The slot script; the default says the name and the first name.
  static void SlotScript(const std::string& states = R"js({"start": [["SAY", "@name@"], ["SAY", "Called @firstname@"]]})js") {
    // The states are spliced in as raw JSON, so a caller has to pass a complete object; the two
    // closing braces end "scripts" and the outer object.
    ModelManager::Instance().Parse(R"({"scripts": {"ui_charslot": )" + states + "}}", false);
  }
  // Writes a real save and returns its id. The name goes in twice, which is why @name@ and
  // @firstname@ read the same in the slots. A failed save is recorded by the EXPECT and gives an
  // empty id, so the test runs on to its own checks.
  std::string Save(const std::string& name) {
    auto id = SavedGame::NewGame(name, "Smith", name, false, 0, "");
    EXPECT_TRUE(id.has_value());
    return id.value_or("");
  }
  // Pushes the load state, gives it two frames and then looks through the scene roots for the menu
  // it brought up. It returns null when there is none, so callers assert on the result before
  // using it. Saves meant to be listed are written before this call.
  LoadMenu* Open(bool fGamepad) {
    sm().Push(std::make_shared<LoadState>(fGamepad));
    Frames(2);
    for (engine::GameObject* go : engine::SceneGraph::instance().roots())
      if (auto* menu = go->GetComponentInChildren<LoadMenu>()) return menu;
    return nullptr;
  }
  std::vector<std::string> SlotNames(LoadMenu& menu) {
    std::vector<std::string> names;
    // A slot whose object is destroyed shows as "<gone>", so a stale entry turns up as a readable
    // mismatch in the list comparison instead of a null access.
    for (auto& ref : menu.items()) names.push_back(ref ? ref->gameObject().name() : "<gone>");
    return names;
  }

};

TEST(LoadMenuOrder, SaveIdsSortByNameThenByTheWholeId) {
  // The two Amy ids show that the whole id is compared as text, not by number: "save-Amy-10" goes
  // before "save-Amy-3" because '1' is less than '3'.
  std::vector<std::string> ids{"save-Zed-1", "save-Amy-3", "save-Bo-2", "save-Amy-10", "save", "save_Cy.json", "save-amy-4"};
  LoadMenu::SortSaveIds(ids);
  // Names compare in the culture's order (case after letters); ids of one name by the whole id;
  // an id too short to hold a name sorts first instead of being equal to everything.
  EXPECT_EQ(ids, (std::vector<std::string>{"save", "save-amy-4", "save-Amy-10", "save-Amy-3", "save-Bo-2", "save_Cy.json",
                                           "save-Zed-1"}));
}

TEST(LoadMenuOrder, TheLastCharactersNameComesFromTheSaveId) {
  struct Case {
    const char* id;
    std::optional<std::string> name;
  };
  // In the hyphen form the name runs to the last hyphen, so Ann-Marie keeps its own; save-A has no
  // second hyphen and gives no name. In the underscore form the name runs to the end, less a .json
  // ending.
  for (const Case& k : {Case{"save-Amy-3", "Amy"}, Case{"save_Bob.json", "Bob"}, Case{"save_Bob", "Bob"},
                        Case{"save-Ann-Marie-4", "Ann-Marie"}, Case{"save-A", std::nullopt}, Case{"savex", std::nullopt},
                        Case{"profile", std::nullopt}}) {
    EXPECT_EQ(LastSavedGameNameText::StrNameFromSaveid(k.id), k.name) << k.id;
  }
}

TEST_F(LoadMenuTest, SlotsListEveryCharacterByNameWithTheScriptsDescription) {
  SlotScript();
  // Saved out of alphabetical order, so the expected list can't come from the order of creation.
  Save("Zed");
  Save("Amy");
  Save("Bo");
  LoadMenu* menu = Open(false);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(SlotNames(*menu), (std::vector<std::string>{"Amy", "Bo", "Zed"}));
  // Each SAY of the script becomes a line of its own, joined by a line break.
  EXPECT_EQ(menu->items()[0]->text(), "Amy\nCalled Amy");
  EXPECT_EQ(menu->items()[2]->text(), "Zed\nCalled Zed");
}

TEST_F(LoadMenuTest, AScriptThatSaysNothingShowsTheNameAndABrokenSaveSaysSo) {
  // The condition "0" is false, so the entry ends before its SAY and the description stays empty;
  // the slot then falls back to the character's name.
  SlotScript(R"js({"start": [["IF", "0"], ["SAY", "never"]]})js");
  Save("Amy");
  const std::string broken = "save-Bo-5";
  // Written straight to the path that belongs to the id, so the menu finds a save by name whose
  // content can't be parsed.
  ASSERT_TRUE(SavedGame::FTryWriteFile(SavedGame::StrSavePathFromSaveid(broken), "{ not json"));
  LoadMenu* menu = Open(false);
  ASSERT_NE(menu, nullptr);
  // The unreadable save still gets a slot, in its sorted place after Amy, instead of being dropped
  // from the list.
  ASSERT_EQ(menu->items().size(), 2u);
  EXPECT_EQ(menu->items()[0]->text(), "Amy");
  EXPECT_EQ(menu->items()[1]->text(), "Failed to load:\n" + broken);
}

TEST_F(LoadMenuTest, KeysMoveAWrappingHighlightAndConfirmChoosesAndCloses) {
  SlotScript();
  std::string amy = Save("Amy");
  Save("Bo");
  std::string zed = Save("Zed");
  // Saving makes the newest game the last saved one, which would be Zed here. Setting it back to
  // Amy makes the highlight start at 0.
  SavedGame::SetLastSaved(amy);
  LoadMenu* menu = Open(true);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->highlight(), 0);
  struct Step {
    KeyCode key;
    int highlight;
  };
  // The steps run on from each other, starting at 0: up wraps to 2, down wraps back to 0, and so
  // on. The last one leaves the highlight on 2, so the confirm below chooses Zed.
  for (Step s : {Step{KeyCode::UpArrow, 2}, Step{KeyCode::DownArrow, 0}, Step{KeyCode::DownArrow, 1},
                 Step{KeyCode::DownArrow, 2}, Step{KeyCode::DownArrow, 0}, Step{KeyCode::UpArrow, 2}}) {
    Tap(s.key);
    EXPECT_EQ(menu->highlight(), s.highlight);
  }
  EXPECT_EQ(menu->contextControls->transform().parent(), &menu->items()[2]->transform()) << "the hint sits on the slot";
  Tap(KeyCode::Return);
  EXPECT_EQ(SavedGame::StrLastSaved(), zed);
  EXPECT_FALSE(sm().HasState("load")) << "choosing closes the menu";
}

TEST_F(LoadMenuTest, ThePointerMenuIgnoresKeysAndOpensOnTheLastSavedGame) {
  SlotScript();
  Save("Amy");
  std::string bo = Save("Bo");
  Save("Zed");
  SavedGame::SetLastSaved(bo);
  LoadMenu* menu = Open(false);
  ASSERT_NE(menu, nullptr);
  // Bo is second in name order, so the selected slot and the highlight are both index 1, neither
  // the first slot nor the newest save.
  EXPECT_EQ(menu->itemSelected(), menu->items()[1].get());
  EXPECT_EQ(menu->highlight(), 1);
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(menu->highlight(), 1) << "without the hint the keys do nothing";
  EXPECT_TRUE(menu->items()[1]->selectedIndicator->activeSelf());
  EXPECT_FALSE(menu->items()[0]->selectedIndicator->activeSelf());
}

TEST_F(LoadMenuTest, DeletingAsksFirstAndTheSlotThatMovesUpIsChosen) {
  SlotScript();
  std::vector<std::string> ids;
  for (const char* n : {"Amy", "Bo", "Cy", "Di", "Ed"}) ids.push_back(Save(n));
  // A slot in the middle is chosen, so that after the delete another one moves up into its index.
  SavedGame::SetLastSaved(ids[2]);
  LoadMenu* menu = Open(true);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->itemSelected(), menu->items()[2].get());

  // This reference is good only while the slot exists; once the delete is confirmed, the checks go
  // by ids[2] and the menu's own list.
  LoadMenuItem& cy = *menu->items()[2];
  cy.OnDelete();
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Delete this saved game?");
  EXPECT_EQ(dialogs.confirms[0].message, "This character, Cy, will be GONE! You can't undo this!");
  EXPECT_EQ(dialogs.confirms[0].yes, "Yes");
  EXPECT_EQ(dialogs.confirms[0].no, "No");
  cy.OnDelete();
  EXPECT_EQ(dialogs.confirms.size(), 1u) << "a second question while one is open is refused";

  // Answering no keeps both the slot and its file, and it frees the menu to ask again, which the
  // next OnDelete relies on.
  dialogs.Answer(false);
  EXPECT_EQ(menu->items().size(), 5u);
  EXPECT_TRUE(SavedGame::FIsSaveId(ids[2]) && std::filesystem::exists(SavedGame::StrSavePathFromSaveid(ids[2])));

  cy.OnDelete();
  dialogs.Answer(true);
  Frames();
  EXPECT_EQ(SlotNames(*menu), (std::vector<std::string>{"Amy", "Bo", "Di", "Ed"}));
  EXPECT_FALSE(std::filesystem::exists(SavedGame::StrSavePathFromSaveid(ids[2])));
  // Index 2 now holds Di, who was at 3 before Cy went; that is why the last saved game below is
  // ids[3].
  EXPECT_EQ(menu->itemSelected(), menu->items()[2].get());
  EXPECT_EQ(menu->highlight(), 2);
  EXPECT_EQ(SavedGame::StrLastSaved(), ids[3]) << "the slot that moved up is the last saved game now";
}

TEST_F(LoadMenuTest, AFailedDeleteKeepsTheSlotAndSaysSo) {
  SlotScript();
  Save("Amy");
  std::string bo = Save("Bo");
  LoadMenu* menu = Open(false);
  ASSERT_NE(menu, nullptr);
  engine::FaultyFileSystem faulty(engine::FileSystem::Instance());
  faulty.FailOn(engine::FileOp::Remove, bo);
  // Put in only after the menu is open, so the slots were loaded through the ordinary file system
  // and just the delete meets the fault.
  engine::FileSystem::SetInstance(&faulty);
  // Called directly, which skips the question that OnDelete asks first.
  menu->DeleteSave(*menu->items()[1]);
  // Taken out before the first ASSERT: a failing one returns from the test, and the global would
  // be left pointing at a destroyed local.
  engine::FileSystem::SetInstance(nullptr);
  ASSERT_EQ(menu->items().size(), 2u);
  EXPECT_EQ(menu->items()[1]->text(), "Could not delete this saved game:\n" + bo);
  EXPECT_TRUE(Logged("could not delete the saved game [" + bo + "]"));
}

TEST_F(LoadMenuTest, DeletingTheOnlySlotClosesTheMenu) {
  SlotScript();
  Save("Amy");
  LoadMenu* menu = Open(false);
  ASSERT_NE(menu, nullptr);
  menu->DeleteSave(*menu->items()[0]);
  Frames(2);
  EXPECT_FALSE(sm().HasState("load"));
  EXPECT_EQ(SavedGame::saveCount(), 0);
}

TEST_F(LoadMenuTest, TheListScrollsSmoothlyToTheHighlightAndLandsAfterALongFrame) {
  SlotScript();
  std::string amy = Save("Amy");
  // With Amy this makes eight slots, more than the view can show, so there is something to scroll
  // and a down arrow to light.
  for (const char* n : {"Bo", "Cy", "Di", "Ed", "Flo", "Gus", "Hal"}) Save(n);
  SavedGame::SetLastSaved(amy);
  LoadMenu* menu = Open(true);
  ASSERT_NE(menu, nullptr);
  engine::ScrollRect* scroll = menu->scroll();
  ASSERT_NE(scroll, nullptr);
  Frames(3);
  // The normalized position is 1 at the top and 0 at the bottom, so scrolling down lowers it.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3) << "the top of the list";
  EXPECT_FALSE(menu->scrollUpButton->activeSelf());
  EXPECT_TRUE(menu->scrollDownButton->activeSelf());

  // At this speed the 0.01 second frame below counts for 20 × 0.01 = 0.2, still under way, and the
  // 0.09 second frame for 20 × 0.09 = 1.8, well past the end.
  menu->autoScrollSpeed = 20;
  menu->SetHighlight(7);
  ASSERT_TRUE(menu->isScrolling());
  EXPECT_NEAR(menu->scrollTarget().y, 0, 1e-3) << "the last slot shows at the bottom";
  Frames(1, 0.01);
  float part = scroll->verticalNormalizedPosition();
  EXPECT_GT(part, 0.01f);
  EXPECT_LT(part, 0.99f);
  Frames(1, 0.09);  // progress passes 1 in one step: the scroll lands instead of stopping short
  EXPECT_FALSE(menu->isScrolling());
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
  // One more frame after landing, so that the arrows are read once the menu has seen the new
  // position.
  Frames();
  EXPECT_TRUE(menu->scrollUpButton->activeSelf());
  EXPECT_FALSE(menu->scrollDownButton->activeSelf());

  // An arrow step moves one slot and its spacing up the list.
  menu->ScrollUp();
  // The list was at 0, the very bottom, so a clear rise above it shows that the step went up.
  EXPECT_GT(scroll->verticalNormalizedPosition(), 0.01f);
}

}  // namespace

namespace {

TEST_F(LoadMenuTest, TheTitleShowsTheLastCharactersNameAndFollowsIt) {
  // Created inactive, so that nameText is set before the component first runs; SetActive then
  // starts it fully wired.
  engine::GameObject* go = engine::GameObject::Create("last_saved", nullptr, false);
  auto* text = go->AddComponent<engine::Text>();
  text->SetText("nobody yet");
  go->AddComponent<LastSavedGameNameText>()->nameText = text;
  go->SetActive(true);
  Frames();
  EXPECT_EQ(text->text(), "nobody yet") << "no save: the text is left as it was";
  std::string amy = Save("Amy");
  Frames();
  EXPECT_EQ(text->text(), "Amy");
  Save("Bo");
  Frames();
  EXPECT_EQ(text->text(), "Bo");
  // No new save is written here: the title follows the last-saved setting, not the newest file.
  SavedGame::SetLastSaved(amy);
  Frames();
  EXPECT_EQ(text->text(), "Amy");
}

}  // namespace
