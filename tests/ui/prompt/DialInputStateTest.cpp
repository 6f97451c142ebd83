// The dials on the main stack: starting entries from the default settings, turning and wrapping,
// moving between the dials and the submit button, the answer after the pop, and a missing bucket.

#include "ui/confirm/ModalTestScene.h"

#include <memory>

#include "data/store/ModelManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/prompt/Dial.h"
#include "ui/prompt/DialInputState.h"
#include "ui/prompt/Dials.h"

namespace modaltest {
namespace {

class DialsTest : public ModalScene {
 protected:
  std::vector<std::string> answers;  // the combined text and the indexes, with the top state

  void SetUp() override {
    ModalScene::SetUp();
    ModelManager::Instance().Parse(R"({"buckets": {"abc": ["a", "b", "c"], "five": ["1", "2", "3", "4", "5"]}})",
                                   false);
  }
  // Pushes the dial window and runs a frame before handing out its dials. They belong to the
  // state, so the reference is good only while that state lives. The answer callback captures the
  // fixture and adds one line to answers for each call.
  Dials& Push(const std::string& bucket, int count, const std::string& defaults) {
    auto state = std::make_shared<DialInputState>(bucket, count, defaults, "Crack the safe",
                                                  [this](const std::string& text, const std::vector<int>& indexes) {
                                                    std::string line = text + ":";
                                                    for (int i : indexes) line += " " + std::to_string(i);
                                                    // Top() is read inside the callback, so the line
                                                    // records what is on the stack at the moment of the
                                                    // answer, not when the test checks it.
                                                    answers.push_back(line + " over " + Top());
                                                  });
    sm().Push(state);
    EXPECT_NE(state->dials(), nullptr);
    Frames();
    return *state->dials();
  }
  // Reads the labels the player sees. Tests compare them with currentValues() as well, so a dial
  // that turns without redrawing is caught.
  static std::vector<std::string> Shown(Dials& d) {
    std::vector<std::string> shown;
    for (const auto& dial : d.dials()) shown.push_back(dial.get()->label.get()->text());
    return shown;
  }
};

TEST_F(DialsTest, DefaultsPickTheStartingEntriesAndSubmitJoinsTheEntries) {
  // The defaults are split at the bars, one for each dial: "b", an empty one and "c". The empty
  // one matches no entry, so the second dial starts on the first entry, "a".
  Dials& d = Push("abc", 3, "b||c");
  EXPECT_EQ(d.text(), "Crack the safe");
  EXPECT_EQ(d.currentValues(), (std::vector<std::string>{"b", "a", "c"})) << "an empty default is not an entry";
  EXPECT_EQ(Shown(d), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(d.selected(), 0);
  Taps({KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::RightArrow});
  // Three dials take the indexes 0 to 2, so the button's index equals the number of dials.
  EXPECT_EQ(d.selected(), 3) << "the submit button";
  Tap(KeyCode::Space);
  // The numbers are places in the bucket, counted from 0: b is 1, a is 0, c is 2.
  EXPECT_EQ(answers, std::vector<std::string>{"bac: 1 0 2 over "});
}

TEST_F(DialsTest, UpAndDownTurnTheSelectedDialAndWrapAround) {
  struct Case {
    const char* defaults;
    std::vector<KeyCode> keys;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"5|1|1", {KeyCode::UpArrow}, {"1", "1", "1"}},          // up on the last wraps to the first
      {"1|1|1", {KeyCode::DownArrow}, {"5", "1", "1"}},        // down on the first wraps to the last
      {"2|2|2", {KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::UpArrow}, {"2", "4", "2"}},
      {"9|x|", {KeyCode::DownArrow}, {"5", "1", "1"}},         // defaults not among the entries: the first
      {"", {KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::DownArrow}, {"1", "1", "5"}},
  };
  for (const Case& c : cases) {
    Dials& d = Push("five", 3, c.defaults);
    // In the third case one right press selects the middle dial, and two ups take it from 2 over 3
    // to 4; the dials beside it must keep their 2.
    Taps(c.keys);
    EXPECT_EQ(Shown(d), c.shown) << "defaults [" << c.defaults << "]";
    EXPECT_EQ(d.currentValues(), c.shown);
    // Clears the window before the next case, so each one starts with a fresh selection and the
    // keys reach only its own dials. d must not be used after this.
    sm().PopAll();
    Frames();
  }
}

TEST_F(DialsTest, TheSelectionStopsAtTheSubmitButtonAndComesBackToTheLastDial) {
  Dials& d = Push("abc", 2, "");
  // With two dials the button is index 2, reached by the second press; the third has to stay there
  // instead of wrapping to the first dial.
  Taps({KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::RightArrow});
  EXPECT_EQ(d.selected(), 2);
  Tap(KeyCode::UpArrow);
  EXPECT_EQ(d.currentValues(), (std::vector<std::string>{"a", "a"})) << "up on the button turns nothing";
  Tap(KeyCode::LeftArrow);
  EXPECT_EQ(d.selected(), 1);
  // The first press goes from 1 to 0 and the second stops there: the selection has no wrap at this
  // end either, unlike the values on a dial.
  Taps({KeyCode::LeftArrow, KeyCode::LeftArrow});
  EXPECT_EQ(d.selected(), 0);
  // The controller hint stands over the selected dial, then over the button.
  auto centreX = [](engine::Transform& t) { return t.position().x; };
  EXPECT_NEAR(d.controlPrompt.get()->position().x, centreX(d.dials()[0].get()->transform()), 1.0f);
  EXPECT_TRUE(d.dialPromptImage.get()->activeSelf());
  // Two steps from dial 0 reach the button, where the dial hint gives way to the button's own.
  Taps({KeyCode::RightArrow, KeyCode::RightArrow});
  EXPECT_FALSE(d.dialPromptImage.get()->activeSelf());
  EXPECT_TRUE(d.buttonPromptImage.get()->activeSelf());
}

TEST_F(DialsTest, WithoutItsBucketTheWindowHasNoDialsAndSubmitsNothing) {
  Dials& d = Push("no_such_bucket", 3, "a|b|c");
  EXPECT_TRUE(d.dials().empty());
  EXPECT_EQ(d.selected(), -1) << "the selection starts on nothing";
  // Up has no dial to turn. Left moves the selection from -1 to 0, which is the button here
  // because there are zero dials before it.
  Taps({KeyCode::UpArrow, KeyCode::LeftArrow});
  EXPECT_EQ(d.selected(), 0) << "the first left or right press selects the button";
  Tap(KeyCode::Space);
  // With no dials both the joined text and the list of indexes are empty, yet the window still
  // answers.
  EXPECT_EQ(answers, std::vector<std::string>{": over "});
}

TEST_F(DialsTest, TheSubmitButtonClickAnswersOnce) {
  Dials& d = Push("abc", 1, "c");
  engine::Button* submit = d.submitButton.get();
  // Both presses come before a frame runs, so the second arrives before the window has had a frame
  // to go away; it must not add a second answer.
  submit->Press();
  submit->Press();
  Frames();
  EXPECT_EQ(answers, std::vector<std::string>{"c: 2 over "});
}

TEST_F(DialsTest, WithoutEntriesADialCountsFreely) {
  Dials d;
  int n = 0;
  std::string text;
  // With no options the value is a plain counter: 0 minus 1 gives -1, without wrapping, and the
  // text is the number itself.
  d.NextValue(0, -1, n, text);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(text, "-1");
  d.options = {"x", "y", "z"};
  d.NextValue(7, 1, n, text);  // an index past the entries is clamped first
  // Wrapping alone would give (7 + 1) mod 3 = 2, which is "z"; the expected 1 shows that the index
  // is brought into range before the step.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(text, "y");
}

}  // namespace
}  // namespace modaltest
