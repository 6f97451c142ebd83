// The class chooser on the demo's template, opened by the class-choice state: a class button
// stores its number and runs the confirming script; the buttons hide while that script's dialog
// is open and for good once the player holds a class, and the state closes; interface keys move
// the hint between the buttons and press the selected one.

#include <gtest/gtest.h>

#include <memory>

#include "ui/ScreenStateFixture.h"
#include "app/AppStateFakes.h"
#include "app/FixturePacks.h"
#include "app/input/KeyFixtures.h"
#include "app/states/ChooseClassState.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIReflect.h"
#include "data/store/ModelLoader.h"
#include "script/ScriptContext.h"
#include "script/ScriptLanguage.h"
#include "ui/InterfaceComponents.h"
#include "ui/UI.h"
#include "ui/creator/ChooseClass.h"

using namespace apptest;
using engine::KeyCode;

namespace {

class ChooseClassTest : public uitest::ScreenStateFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE((SetUpScreens({{Key::UI_Left, KeyCode::LeftArrow}, {Key::UI_Right, KeyCode::RightArrow}, {Key::UI_Confirm, KeyCode::Return}})));
    // The confirming script only counts its runs: the test plays the part of its dialog.
    ModelManager::Instance().Parse(R"({"scripts": {"cre_confirmclass": {"start": [["INCFLAG", "confirm_runs"]]}}})", false);
    ASSERT_NO_FATAL_FAILURE(MakeMainWithInterface());
    sm().Push(std::make_shared<ChooseClassState>());
    Frames(2);
    for (engine::GameObject* go : engine::SceneGraph::instance().roots())
      if (auto* c = go->GetComponentInChildren<ChooseClass>()) chooser = c;
    ASSERT_NE(chooser, nullptr);
  }
  engine::Button* ClassButton(int n) {
    engine::Transform* t = chooser->classButtons->transform().Find("class_" + std::to_string(n));
    return t ? t->GetComponent<engine::Button>() : nullptr;
  }

  ChooseClass* chooser = nullptr;
};

TEST_F(ChooseClassTest, AClassButtonStoresItsNumberAndTheChoiceClosesOnceAClassIsHeld) {
  ASSERT_NE(ClassButton(2), nullptr);
  ClassButton(2)->Press();
  EXPECT_EQ(MPlayer::instance().GetInt("classchoice", 0), 2);
  EXPECT_EQ(MPlayer::instance().GetInt("confirm_runs", 0), 1);

  dialogs.open.insert(DialogServices::Window::Main);  // the script's question is up
  Frames();
  EXPECT_FALSE(chooser->classButtons->activeSelf());
  // The chooser lies above the dialog window: none of its words may show over the question.
  for (engine::Text* text : chooser->gameObject().GetComponentsInChildren<engine::Text>(false))
    ADD_FAILURE() << "shows over the question: " << text->text();
  dialogs.open.clear();  // answered "not this one"
  Frames();
  EXPECT_TRUE(chooser->classButtons->activeSelf());
  EXPECT_EQ(Names(), std::vector<std::string>{"choose_class"});

  MPlayer::instance().AddProperty("class", "2");  // answered yes
  Frames(2);
  EXPECT_TRUE(Names().empty()) << "the chooser reported the choice and its state closed";
}

TEST_F(ChooseClassTest, KeysMoveTheHintAndConfirmPressesTheSelectedButton) {
  engine::RectTransform* hint = chooser->contextControls.get();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->transform().parent(), &ClassButton(1)->transform()) << "the hint starts on the first button";
  Tap(KeyCode::RightArrow);
  ASSERT_EQ(chooser->selectedButton(), ClassButton(2));
  EXPECT_EQ(hint->transform().parent(), &ClassButton(2)->transform());
  Tap(KeyCode::RightArrow);
  EXPECT_EQ(chooser->selectedButton(), ClassButton(3));
  EXPECT_EQ(hint->anchorMin().x, 1) << "right of the centre: the hint sits on the button's right";
  EXPECT_GT(hint->anchoredPosition().x, 0);
  Tap(KeyCode::LeftArrow);
  Tap(KeyCode::LeftArrow);
  EXPECT_EQ(chooser->selectedButton(), ClassButton(1));
  EXPECT_EQ(hint->anchorMin().x, 0) << "left of the centre: on its left";
  EXPECT_LT(hint->anchoredPosition().x, 0);
  Tap(KeyCode::Return);
  EXPECT_EQ(MPlayer::instance().GetInt("classchoice", 0), 1);
}

}  // namespace

namespace {

// The demo's own confirming script: saying yes turns the choice into the class.
TEST(ChooseClassContent, TheDemoScriptsYesStoresTheChosenClass) {
  ScriptLanguage language;
  engine::ServiceScope<ScriptServices> scope(&language);
  ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/data.json", false));
  MPlayer& player = MPlayer::instance();
  player.SetInt("classchoice", 3);
  ScriptContext ctx("cre_confirmclass", &player, nullptr, nullptr, false);
  ctx.RunState("yes");
  EXPECT_EQ(player.GetInt("class", 0), 3);
  EXPECT_FALSE(ctx.isError);
}

}  // namespace
