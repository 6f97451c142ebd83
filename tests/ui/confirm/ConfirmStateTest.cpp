// The yes/no box on the main stack: key navigation by direction, the answer after the pop, the
// one-button notice, keys frozen by a paused Dialog clock, stacked boxes, pointer clicks, and the
// boxes the application states ask for through the services.

#include "ui/confirm/ModalTestScene.h"

#include <memory>
#include <optional>

#include "app/states/DemoTimeoutState.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "ui/confirm/ConfirmDialog.h"
#include "ui/confirm/ConfirmState.h"

namespace modaltest {
namespace {

class ConfirmTest : public ModalScene {
 protected:
  std::vector<std::string> answers;  // "yes"/"no", with the top state when the answer came

  ConfirmState& Push(const std::string& no = "No", const std::string& title = "Quit?") {
    auto state = std::make_shared<ConfirmState>(title, "Really?", "Yes", no, [this](bool f) {
      answers.push_back(std::string(f ? "yes" : "no") + " over " + Top());
    });
    sm().Push(state);
    EXPECT_NE(state->confirm(), nullptr);
    return *state;
  }
  static engine::Text* TextOf(engine::Ref<engine::Text>& ref) { return ref.get(); }
  // Puts the two buttons where a layout would, without the template's row.
  static void Place(ConfirmDialog& box, engine::Vec3 yes, engine::Vec3 no) {
    box.yesButton.get()->transform().parent()->gameObject().GetComponent<engine::HorizontalLayoutGroup>()->SetEnabled(false);
    box.yesButton.get()->transform().SetPosition(yes);
    box.noButton.get()->transform().SetPosition(no);
  }
};

TEST_F(ConfirmTest, DirectionKeysMoveTheHighlightOnlyTowardTheOtherButton) {
  struct Case {
    const char* layout;
    engine::Vec3 yes, no;
    std::vector<KeyCode> keys;
    bool highlightYes;
  };
  const engine::Vec3 left{400, 300, 0}, right{700, 300, 0}, above{640, 400, 0}, below{640, 250, 0};
  const Case cases[] = {
      {"yes left of no", left, right, {KeyCode::RightArrow}, false},
      {"yes left of no", left, right, {KeyCode::RightArrow, KeyCode::RightArrow}, false},
      {"yes left of no", left, right, {KeyCode::RightArrow, KeyCode::LeftArrow}, true},
      {"yes left of no", left, right, {KeyCode::UpArrow}, true},
      {"yes left of no", left, right, {KeyCode::LeftArrow}, true},
      {"yes above no", above, below, {KeyCode::DownArrow}, false},
      {"yes above no", above, below, {KeyCode::RightArrow}, true},
      {"yes above no", above, below, {KeyCode::DownArrow, KeyCode::UpArrow}, true},
  };
  for (const Case& c : cases) {
    ConfirmState& state = Push();
    ConfirmDialog& box = *state.confirm();
    Place(box, c.yes, c.no);
    Frames();
    Taps(c.keys);
    EXPECT_EQ(box.highlightYes(), c.highlightYes) << c.layout << " after " << c.keys.size() << " keys";
    engine::GameObject* lit = c.highlightYes ? box.yesButton.get() : box.noButton.get();
    EXPECT_EQ(box.contextControls.get()->parent(), &lit->transform()) << "the hint sits on the highlighted button";
    sm().PopAll();
    Frames();
  }
}

TEST_F(ConfirmTest, ConfirmingAnswersWithTheHighlightAfterTheBoxIsGone) {
  sm().Push(std::make_shared<GameState>("gameplay", GameStateFlags::Default));
  ConfirmState& state = Push();
  engine::Ref<ConfirmDialog> box = state.confirm();
  EXPECT_EQ(TextOf(box.get()->titleText)->text(), "Quit?");
  Frames();
  EXPECT_TRUE(ClockState::IsPaused(ClockState::Clock::World));
  Taps({KeyCode::RightArrow, KeyCode::Space});
  EXPECT_EQ(answers, std::vector<std::string>{"no over gameplay"});
  EXPECT_FALSE(ClockState::IsPaused(ClockState::Clock::World)) << "the world runs again when the callback comes";
  EXPECT_EQ(box.get(), nullptr) << "the box object is destroyed";
}

TEST_F(ConfirmTest, ANoticeWithoutNoHidesTheButtonIgnoresDirectionsAndAnswersYes) {
  ConfirmState& state = Push("");
  ConfirmDialog& box = *state.confirm();
  EXPECT_FALSE(box.noButton.get()->activeSelf());
  Frames();
  Taps({KeyCode::RightArrow, KeyCode::DownArrow, KeyCode::Space});
  EXPECT_EQ(answers, std::vector<std::string>{"yes over "});
}

TEST_F(ConfirmTest, APausedDialogClockFreezesTheKeys) {
  Push();
  Frames();
  ClockState::PushPause(ClockState::Clock::Dialog);
  Taps({KeyCode::RightArrow, KeyCode::Space});
  EXPECT_TRUE(answers.empty());
  ClockState::PopPause(ClockState::Clock::Dialog);
  Taps({KeyCode::Space});
  EXPECT_EQ(answers, std::vector<std::string>{"yes over "});
}

// Two boxes of the same state name: a key press answers the top one only, and a click on the
// box below does not answer it (nor pop the box above).
TEST_F(ConfirmTest, StackedBoxesAnswerOneAtATimeFromTheTop) {
  ConfirmState& lower = Push("No", "first");
  engine::Ref<ConfirmDialog> lowerBox = lower.confirm();
  Push("No", "second");
  Frames();
  lowerBox.get()->yesButton.get()->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(sm().states().size(), 2u);
  Tap(KeyCode::Space);
  EXPECT_EQ(answers, std::vector<std::string>{"yes over confirm"}) << "only the top box answered";
  Tap(KeyCode::Space);
  EXPECT_EQ(answers, (std::vector<std::string>{"yes over confirm", "yes over "}));
}

TEST_F(ConfirmTest, ClicksOnTheButtonsAnswerOnceThroughTheTemplate) {
  for (bool fYes : {true, false}) {
    ConfirmState& state = Push();
    engine::GameObject* button = fYes ? state.confirm()->yesButton.get() : state.confirm()->noButton.get();
    // A double click in one frame: the box lives on to the frame's end, its state does not.
    auto* click = button->GetComponent<engine::Button>();
    click->Press();
    click->Press();
    Frames();
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"yes over ", "no over "}));
}

TEST_F(ConfirmTest, TheServicesShowTheApplicationsBoxes) {
  std::optional<bool> answer;
  DialogServices::Instance().PushConfirm("Something went wrong!", "That save didn't load properly.", "I will!", "",
                                         [&](bool f) { answer = f; });
  ASSERT_EQ(Top(), "confirm");
  auto* box = ui->transform().GetChild(1)->gameObject().GetComponentInChildren<ConfirmDialog>();
  ASSERT_NE(box, nullptr) << "the box stands under the interface root";
  EXPECT_EQ(box->titleText.get()->text(), "Something went wrong!");
  EXPECT_EQ(box->yesText.get()->text(), "I will!");
  Frames();
  Tap(KeyCode::Space);
  EXPECT_EQ(answer, true);

  // The demo's inactivity box: driven by its own state name, reading all input, its message
  // counting down through the screen services.
  auto demo = std::make_shared<DemoTimeoutState>();
  sm().Push(demo);
  Frames(2);
  auto* demoBox = ui->dialog.get()->GetChild(0)->gameObject().GetComponent<ConfirmDialog>();
  ASSERT_NE(demoBox, nullptr);
  EXPECT_EQ(demoBox->stateName(), DemoTimeoutState::NAME);
  EXPECT_TRUE(demoBox->alwaysGetInput());
  EXPECT_EQ(demoBox->messageText.get()->text(), demo->StrMessage());
  Tap(KeyCode::Space);
  EXPECT_EQ(Top(), "") << "yes keeps playing: the state popped";
}

}  // namespace
}  // namespace modaltest
