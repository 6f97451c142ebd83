// The demo's questions run by their scripts through the real dialog window: the saloon drunk's
// name prompt (whose answer the page shows without substituting it again) and the safe's dials;
// and PROMPTDIALS without its target state.

#include "ui/dialog/DialogFixture.h"

#include "app/input/KeyFixtures.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GulText.h"

using engine::KeyCode;

namespace dialogtest {
namespace {

// Each test runs a script by its id, checks which state the script left on top, answers it with
// typed text or key presses, then reads back the page, the player's properties or the dialog
// state. The question has to be on top before any input is sent, so the tests check Top first.
class ScriptedQuestions : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // Confirm is on Space, so the Space that ends each dial sequence presses the button, while the
    // name prompt is submitted with Return.
    UseTestMapping({{Key::UI_Up, KeyCode::UpArrow},
                    {Key::UI_Down, KeyCode::DownArrow},
                    {Key::UI_Left, KeyCode::LeftArrow},
                    {Key::UI_Right, KeyCode::RightArrow},
                    {Key::UI_Confirm, KeyCode::Space}});
    // This name differs from every answer typed in the name test, so finding Wade on the page
    // there would mean a delimiter had been substituted.
    MPlayer::instance().AddProperty("name", "Wade Dusty");
  }
  // The context ends with this call, but the question stays on the stack, so the answer arrives
  // when ctx is already gone. The two frames let the pushed state open.
  void Run(const std::string& script) {
    ScriptContext ctx(script, &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
    Frames(2);
  }
  std::string Top() {
    GameState* s = main->state_machine().state();
    return s ? s->name : std::string();
  }
  static void Type(const std::string& text) {
    engine::UIInputFrame f;
    f.hasPointer = false;
    f.textInput = text;
    engine::EventSystem::instance().Process(f);
  }
  // The page's text, every line joined.
  std::string Page() const {
    // Each text ends in a newline, so a phrase is found only when it lies whole within one
    // GulText.
    std::string all;
    for (GulText* t : dialog->contentParent.get()->gameObject().GetComponentsInChildren<GulText>(true))
      all += t->text() + "\n";
    return all;
  }
  void Keys(const std::vector<KeyCode>& codes) {
    for (KeyCode c : codes) Press(c);
  }
};

TEST_F(ScriptedQuestions, TheDrunkTakesTheTypedNameAsItIs) {
  struct Case {
    const char* typed;
    const char* named;
  };
  const Case cases[] = {
      {"Cassidy", "Cassidy! Course. Good ol' Cassidy."},
      {"", "Stranger! Course. Good ol' Stranger."},
      // Typed delimiters never reach the value, so the page does not substitute the player's name.
      {"@name@", "name! Course. Good ol' name."},
  };
  for (const Case& c : cases) {
    // Reset in each round: an accepted answer sets it to 1, and a value left from the round before
    // would let the check below pass by itself.
    MPlayer::instance().SetInt("drunk_knows_name", 0);
    Run("drunk_name");
    ASSERT_EQ(Top(), "prompt") << c.typed;
    EXPECT_TRUE(dialog->isTriggered()) << "the window waits for the prompt";
    Type(c.typed);
    Press(KeyCode::Return);
    EXPECT_EQ(Top(), "");
    EXPECT_NE(Page().find(c.named), std::string::npos) << Page();
    EXPECT_EQ(Page().find("Wade"), std::string::npos) << Page();
    EXPECT_EQ(MPlayer::instance().GetInt("drunk_knows_name"), 1);
    Settle();
    // Picks the page's only way on, so that the next round starts with the window closed.
    Press(KeyCode::Digit1);
    Frames(20);
    EXPECT_FALSE(dialog->isTriggered());
  }
}

TEST_F(ScriptedQuestions, TheSafeOpensOnFourOneSeven) {
  int meat = MPlayer::instance().meat();
  Run("saloon_safe");
  ASSERT_EQ(Top(), "dialinput");
  // 4, 0, 0 to start: straight to the button.
  Keys({KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::Space});
  EXPECT_NE(Page().find("You try 400."), std::string::npos) << Page();
  // Dial values count from one: the digit 4 is the fifth entry of 0 to 9, so it is stored as 5.
  EXPECT_EQ(DialogState()->GetInt("dialvalue1"), 5);
  Settle();
  Press(KeyCode::Digit1);  // try again
  ASSERT_EQ(Top(), "dialinput");
  // From 4, 0, 0: right to the second dial, up from 0 to 1, right to the third, down through 9 and
  // 8 to 7 (the dial wraps below 0), right to the button, confirm. That gives 417, with 8 stored
  // for the last dial.
  Keys({KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::RightArrow, KeyCode::DownArrow, KeyCode::DownArrow,
        KeyCode::DownArrow, KeyCode::RightArrow, KeyCode::Space});
  EXPECT_EQ(DialogState()->GetStr("promptvalue"), "417");
  EXPECT_EQ(DialogState()->GetInt("dialvalue3"), 8);
  EXPECT_EQ(MPlayer::instance().GetInt("safe_opened"), 1);
  EXPECT_EQ(MPlayer::instance().meat(), meat + 25);
  EXPECT_EQ(MPlayer::instance().CItem("dynamite"), 1);
}

TEST_F(ScriptedQuestions, DialsStoreTheirTextAndEachDialsValueFromOne) {
  ModelManager::Instance().Parse(R"({"buckets": {"abc": ["a", "b", "c"]}})", false);
  // The defaults b||c set the first dial to b and the third to c; the empty one between them
  // leaves the second on its first entry, a. Confirmed untouched, the dials give bac and the
  // values 2, 1 and 3.
  AddScripts(R"({"abc_dials": {"start": [["PROMPTDIALS", "abc,3,done,b||c", "Pick."]], "done": [["SAY", "Got $promptvalue$."], ["OPTION", "bye", "Bye."]],
                 "bye": [["EXIT"]]}})");
  Run("abc_dials");
  ASSERT_EQ(Top(), "dialinput");
  Keys({KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::Space});
  MData* state = DialogState();  // the page stays open on its option
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetStr("promptvalue"), "bac");
  EXPECT_EQ(state->GetInt("dialvalue1"), 2);
  EXPECT_EQ(state->GetInt("dialvalue2"), 1);
  EXPECT_EQ(state->GetInt("dialvalue3"), 3);
  EXPECT_NE(Page().find("Got bac."), std::string::npos) << Page();
}

// An area load closes the conversation while its prompt waits: the later answer has no
// conversation to go to and must not write into the one that was dropped.
TEST_F(ScriptedQuestions, AnAnswerAfterTheConversationClosedGoesNowhere) {
  for (const char* script : {"drunk_name", "saloon_safe"}) {
    Run(script);
    ASSERT_NE(Top(), "") << script;
    dialog->ForceUntrigger();
    Frames(30);
    Type("Wade");
    // One sequence serves both questions: Return would submit the name, and three steps right with
    // Space would confirm the dials.
    Keys({KeyCode::Return, KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::Space});
    EXPECT_EQ(Top(), "") << script;
    EXPECT_FALSE(dialog->isTriggered());
    EXPECT_EQ(MPlayer::instance().GetInt("drunk_knows_name"), 0);
  }
}

TEST_F(ScriptedQuestions, PromptDialsWithoutItsTargetPushesNothing) {
  std::vector<std::string> errors;
  MEvalContext::s_errorObserver = [&](const std::string& e) { errors.push_back(e); };
  // The first script leaves out the target label; the second has all three arguments but asks for
  // 25 dials.
  AddScripts(R"({"short": {"start": [["PROMPTDIALS", "safe_dials,3", "Turn the dials."]]},
                 "many": {"start": [["PROMPTDIALS", "safe_dials,25,try", "Turn the dials."]]}})");
  Run("short");
  EXPECT_EQ(Top(), "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Command [PROMPTDIALS(safe_dials,3) Turn the dials.] requires three arguments (a bucket name, a dial count, "
            "and a target label), an optional default settings string, plus following descriptive text, but got "
            "[safe_dials,3]");
  Run("many");
  EXPECT_EQ(Top(), "");
  // The list is not cleared between the runs, so two means one report from each.
  EXPECT_EQ(errors.size(), 2u);
  MEvalContext::s_errorObserver = nullptr;
}

}  // namespace
}  // namespace dialogtest
