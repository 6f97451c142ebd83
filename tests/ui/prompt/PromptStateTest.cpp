// The text prompt on the main stack: its style bucket, the character check (limits, allowed sets
// and what never enters a typed value), submitting by Return and by the button, the default
// answer, the held Return of the option that opened it, and the prompt count it holds.

#include "ui/confirm/ModalTestScene.h"

#include <memory>
#include <optional>

#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "ui/prompt/DialogPrompt.h"
#include "ui/prompt/PromptState.h"

namespace modaltest {
namespace {

class PromptTest : public ModalScene {
 protected:
  std::vector<std::string> answers;  // each answer, with the top state when it came

  void SetUp() override {
    ModalScene::SetUp();
    ModelManager::Instance().Parse(R"({"buckets": {
        "prompt_name": ["length:40"],
        "prompt_short": ["length:5"],
        "prompt_digits": ["characters:0123456789", "length:3"],
        "prompt_none": ["length:0"],
        "prompt_signed": ["length:+7"],
        "prompt_symbols": ["characters:ab%@$^/\\\t"],
        "prompt_faulty": ["length:twelve", "characters:", "colour:red", "length:4"]}})",
                                   false);
  }
  DialogPrompt& Push(const std::string& style, const std::string& def = "Stranger") {
    auto state = std::make_shared<PromptState>(style, def, "What do folks call you?", [this](const std::string& v) {
      answers.push_back(v + " over " + Top());
    });
    // As a script command pushes it: inside the running script's evaluation context.
    MEvalContextPusher running(&MPlayer::instance());
    sm().Push(state);
    EXPECT_NE(state->prompt(), nullptr);
    return *state->prompt();
  }
  // Text typed in one frame, as the platform hands it to the focused input.
  static void Type(const std::string& text) {
    engine::UIInputFrame f;
    f.hasPointer = false;
    f.textInput = text;
    engine::EventSystem::instance().Process(f);
  }
  static std::string Typed(DialogPrompt& p) { return p.input.get()->text(); }
};

TEST_F(PromptTest, StyleBucketsSetTheLimitAndCharactersAndReportBadLines) {
  struct Case {
    const char* style;
    int maxLength;
    const char* allowed;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"prompt_name", 40, "", {}},
      {"prompt_digits", 3, "0123456789", {}},
      {"prompt_signed", 7, "", {}},  // the number reader takes a sign
      {"prompt_missing", 20, "", {"Prompt style bucket [prompt_missing] wasn't found!"}},
      {"prompt_faulty", 4, "",
       {"Prompt style bucket [prompt_faulty] has invalid length specifier [length:twelve]",
        "Prompt style bucket [prompt_faulty] seems to allow no characters due to [characters:]",
        "Prompt style bucket [prompt_faulty] contains the unexpected line [colour:red]"}},
  };
  for (const Case& c : cases) {
    errors.clear();
    DialogPrompt& p = Push(c.style);
    EXPECT_EQ(p.maxLength(), c.maxLength) << c.style;
    EXPECT_EQ(p.allowedCharacters, c.allowed) << c.style;
    EXPECT_EQ(errors, c.errors) << c.style;
    auto* width = p.input.get()->GetComponent<engine::LayoutElement>();
    EXPECT_FLOAT_EQ(width->preferredWidth(), static_cast<float>(25 + 25 * c.maxLength)) << c.style;
    sm().PopAll();
    Frames();
  }
}

TEST_F(PromptTest, TheCharacterCheckKeepsOnlyWhatTheStyleAllows) {
  struct Case {
    const char* style;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"prompt_name", "Jo Bob O'Neil", "Jo Bob O'Neil"},
      {"prompt_name", "\"Doc\" (Kid)", "\"Doc\" (Kid)"},
      {"prompt_name", "Zoë-Ann!", "ZoëAnn"},
      {"prompt_short", "Cassidy", "Cassi"},  // 5 at most
      {"prompt_digits", "a1b2c3d4", "123"},
      {"prompt_none", "x", ""},  // a limit of 0 takes nothing
      // Substitution delimiters, path separators and control characters never enter, even when
      // the style lists them.
      {"prompt_symbols", "a%b@a$b^a/b\\a\tb", "abababab"},
      {"prompt_name", "50% off $5 @noon ^_^ a/b c\\d", "50 off 5 noon  ab cd"},
  };
  for (const Case& c : cases) {
    DialogPrompt& p = Push(c.style);
    Frames(2);
    Type(c.typed);
    EXPECT_EQ(Typed(p), c.kept) << c.style << ": " << c.typed;
    sm().PopAll();
    Frames();
  }
}

TEST_F(PromptTest, ReturnSubmitsTheTypedTextOrTheDefaultAnswerAfterThePop) {
  for (const char* typed : {"Wade", ""}) {
    answers.clear();
    Push("prompt_name");
    Frames(2);
    Type(typed);
    Tap(KeyCode::Return);
    std::string expected = std::string(*typed ? typed : "Stranger") + " over ";
    EXPECT_EQ(answers, std::vector<std::string>{expected});
    EXPECT_EQ(Top(), "");
  }
}

// The Return that picked the option opening the prompt is still held when it opens: it must not
// submit; a fresh press does.
TEST_F(PromptTest, AReturnHeldFromBeforeThePromptDoesNotSubmitIt) {
  fake->Hold(KeyCode::Return);
  Frames();
  DialogPrompt& p = Push("prompt_name");
  Frames(5);
  EXPECT_TRUE(answers.empty());
  fake->Release(KeyCode::Return);
  Frames();
  Type("Wade");
  EXPECT_EQ(Typed(p), "Wade");
  Tap(KeyCode::Return);
  EXPECT_EQ(answers, std::vector<std::string>{"Wade over "});
}

TEST_F(PromptTest, TheConfirmButtonSubmitsOnceAndThePromptCountIsLetGoOnce) {
  auto players = [] { return dynamic_cast<const Controls::AllInputProxy*>(&Controls::player()) != nullptr; };
  DialogPrompt& p = Push("prompt_name");
  Frames(2);
  EXPECT_FALSE(players()) << "an open prompt blocks the player's keys";
  EXPECT_TRUE(p.holdsPromptCount());
  Type("Wade");
  // Return ends the edit and moves the focus to the confirm button, which UI_Confirm clicks; the
  // two in one frame still answer once.
  fake->Hold(KeyCode::Return);
  fake->Hold(KeyCode::Space);
  Frames();
  fake->ReleaseAll();
  Frames(2);
  EXPECT_EQ(answers, std::vector<std::string>{"Wade over "});
  EXPECT_TRUE(players()) << "the count went back to where it was";
  Controls::PushPrompt();
  Controls::PopPrompt();
  EXPECT_TRUE(players()) << "not popped twice below zero and pushed again";
}

TEST_F(PromptTest, AWindowGoneWithoutAnAnswerLetsGoOfTheCountAndItsState) {
  Push("prompt_name");
  Frames(2);
  sm().PopAll();
  Frames();
  EXPECT_NE(dynamic_cast<const Controls::AllInputProxy*>(&Controls::player()), nullptr);
  EXPECT_TRUE(answers.empty());

  // A window destroyed under its state: the state pops itself, with no answer.
  DialogPrompt& p = Push("prompt_name");
  Frames();
  engine::Destroy(p.gameObject());
  Frames(2);
  EXPECT_EQ(Top(), "");
  EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace modaltest
