// The main dialog window run by scripts through the real script language: option numbering and
// labels, picking by keys, the timing of the window fade and of the content fade-in, the pushes
// paired on open and close, and the hot-keys and scrolling at the edges.

#include <cmath>
#include <cstring>

#include "DialogFixture.h"
#include "app/input/KeyFixtures.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using engine::KeyCode;

namespace dialogtest {
namespace {

using DialogWindow = DialogFixture;

bool HotkeyShown(const OptionButton& b) { return b.hotkeyText && b.hotkeyText->gameObject().activeSelf(); }
std::string Hotkey(const OptionButton& b) { return HotkeyShown(b) ? b.hotkeyText->text() : std::string("none"); }

TEST_F(DialogWindow, GreyedOptionsTakeNoDigitButCountAsOptions) {
  AddScripts(R"({"three": {
    "start": [["SAY", "Pick one."], ["OPTION", "a", "A"], ["GREYOPTION", "b", "B"], ["OPTION", "c", "C"]],
    "a": [["SAY", "A it is."]],
    "c": [["SAY", "C it is."], ["OPTION", "bye", "Bye."]],
    "bye": [["EXIT"]]}})");
  {
    ScriptContext ctx("three", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  ASSERT_TRUE(dialog->isTriggered());
  ASSERT_EQ(Labels(), (std::vector<std::string>{"A", "B", "C"}));
  const auto& b = dialog->buttons();
  EXPECT_EQ(Hotkey(*b[0]), "[1]");
  EXPECT_EQ(Hotkey(*b[1]), "none");
  EXPECT_EQ(Hotkey(*b[2]), "[2]");
  ASSERT_NE(DialogState(), nullptr);
  EXPECT_EQ(DialogState()->GetInt("numoptions"), 3);

  Settle();
  Press(KeyCode::Digit2);
  EXPECT_EQ(Labels(), std::vector<std::string>{"Bye."}) << "the second digit picks the third button";
  EXPECT_EQ(DialogState()->GetStr("lastoption"), "C");
  EXPECT_EQ(DialogState()->GetInt("numoptions"), 1);
}

// Each label of an option command as shown, the reason beside it, and what "lastoption" gets.
TEST_F(DialogWindow, LabelsReasonsAndTheLastOption) {
  struct Case {
    const char* command;
    const char* say;
    const char* shown;
    const char* why;
    const char* lastoption;
  } cases[] = {
      {"OPTION", "Go home  [need key]", "Go home", "[need key]", "Go home"},
      {"SAYOPTION", "Howdy", "\"Howdy\"", "", "Howdy"},
      {"GREYSAYOPTION", "Shoot  [no gun]", "\"Shoot\"", "[no gun]", "Other"},
      {"OPTION", "", "[blank button]", "", "[blank button]"},
      {"OPTION", "Plain [a] and [b]", "Plain [a] and", "[b]", "Plain [a] and"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.say);
    std::string id = "labels" + std::to_string(n++);
    nlohmann::json option = nlohmann::json::array({c.command, "next"});
    if (!std::string(c.say).empty()) option.push_back(c.say);
    AddScripts("{\"" + id + R"(": {"start": [)" + option.dump() + R"(, ["OPTION", "next", "Other"]],
      "next": [["OPTION", "bye", "Done."]], "bye": [["EXIT"]]}})");
    {
      ScriptContext ctx(id, &MPlayer::instance(), nullptr, nullptr, false);
      ctx.Run();
    }
    ASSERT_EQ(dialog->buttons().size(), 2u);
    OptionButton& btn = *dialog->buttons()[0];
    EXPECT_EQ(btn.label(), c.shown);
    EXPECT_EQ(btn.why(), c.why);
    Settle();
    Press(KeyCode::Digit1);
    // A greyed option takes no digit: the first one picks the next button.
    ASSERT_EQ(Labels(), std::vector<std::string>{"Done."});
    EXPECT_EQ(DialogState()->GetStr("lastoption"), c.lastoption);
    Settle();
    Press(KeyCode::Return);  // the one button left is picked by Return
    EXPECT_FALSE(dialog->isTriggered());
    Frames(10);
  }
}

// Player dialog speed -> frames of 1/64 s until the first block has fully shown (a content fade
// of 0.3 s over the speed), and until the window itself is opaque (0.1 s whatever the speed).
TEST_F(DialogWindow, ContentFadesInAtTheDialogSpeed) {
  AddScripts(R"({"fade": {"start": [["SAY", "One."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
  struct Case {
    float speed;
    int framesForBlock;
  } cases[] = {{1, 20}, {2, 10}, {9.9f, 1}, {10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    MPlayer::instance().dialogSpeed(c.speed);
    {
      ScriptContext ctx("fade", &MPlayer::instance(), nullptr, nullptr, false);
      ctx.Run();
    }
    auto* block = dialog->contentParent->gameObject().transform().GetChild(0)->gameObject().GetComponent<OptionsContentBlock>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->alpha(), 0.0f);
    Frames(c.framesForBlock - 1);
    if (c.framesForBlock > 1) {
      EXPECT_LT(block->alpha(), 1.0f);
    }
    Frames(1);
    EXPECT_EQ(block->alpha(), 1.0f);
    Frames(7 - c.framesForBlock);
    if (c.framesForBlock < 7) {
      EXPECT_EQ(dialog->windowGroup()->alpha, 1.0f) << "0.1 s after opening";
    }
    Settle();
    Press(KeyCode::Digit1);
    Frames(10);
    ASSERT_FALSE(dialog->isTriggered());
  }
  // The window's own fade: below 1 after 6 frames of 1/64 s, opaque after 7.
  MPlayer::instance().dialogSpeed(1);
  {
    ScriptContext ctx("fade", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Frames(6);
  EXPECT_LT(dialog->windowGroup()->alpha, 1.0f);
  Frames(1);
  EXPECT_EQ(dialog->windowGroup()->alpha, 1.0f);
}

TEST_F(DialogWindow, OpeningAndClosingPairEveryPush) {
  AddScripts(R"({"pairs": {
    "start": [["SAY", "Hello."], ["OPTION", "more", "More."]],
    "more": [["SAY", "That's all."]]},
    "again": {"start": [["SAY", "Again."], ["OPTION", "more", "More."]], "more": [["SAY", "Done."]]}})");
  Frames();
  const int pauses = ClockState::instance().pauseCount(ClockState::Clock::World);
  const int blurs = Blur::pushCount();
  const int group = ControlLegend::activeGroup();
  ASSERT_TRUE(Controls::allowUIKeys());
  auto expectClosed = [&](const char* when) {
    EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::World), pauses) << when;
    EXPECT_EQ(Blur::pushCount(), blurs) << when;
    EXPECT_TRUE(Controls::allowUIKeys()) << when;
  };
  auto expectOpen = [&](const char* when) {
    EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::World), pauses + 1) << when;
    EXPECT_EQ(Blur::pushCount(), blurs + 1) << when;
    EXPECT_FALSE(Controls::allowUIKeys()) << when;
    EXPECT_NE(ControlLegend::activeGroup(), group) << when;
    EXPECT_EQ(ControlLegend::activeGroup(), dialog->ctrlgrp()) << when;
  };

  {
    ScriptContext ctx("pairs", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  expectOpen("open");
  Settle();
  Press(KeyCode::Digit1);  // the next state shows text only: the window closes
  EXPECT_FALSE(dialog->isTriggered());
  expectClosed("right after closing");
  EXPECT_GT(dialog->windowGroup()->alpha, 0.0f) << "the page fades out still showing";
  EXPECT_EQ(Labels(), std::vector<std::string>{"More."}) << "with the buttons that were clicked";
  dialog->ForceUntrigger();
  expectClosed("a forced close of a closed window");

  // Opening again while the window still fades out starts a fresh page with one group.
  {
    ScriptContext ctx("again", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  expectOpen("reopened while closing");
  EXPECT_EQ(dialog->contentParent->gameObject().transform().childCount(), 1) << "a fresh page";
  dialog->ForceUntrigger();
  expectClosed("forced close");
  Frames(8);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_EQ(ControlLegend::activeGroup(), group) << "the legend group is given back once faded out";
  EXPECT_EQ(dialog->ctrlgrp(), 0);
  EXPECT_EQ(dialog->contentParent->gameObject().transform().childCount(), 0);
}

// A script that only shows something (a reward line as a saved game's patch-up script adds while
// it loads) opens the window and closes it in the same run, before it has faded in at all: it
// must still give its legend group back, or every screen that listens in the group below stays
// deaf to its keys.
TEST_F(DialogWindow, AWindowClosedBeforeItFadedInGivesItsGroupBack) {
  AddScripts(R"({"quiet": {"start": [["ADDJOURNAL", "dry_well"]]},
    "talk": {"start": [["SAY", "Hello."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
  Frames();
  const int group = ControlLegend::activeGroup();
  {
    ScriptContext ctx("quiet", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  EXPECT_FALSE(dialog->isTriggered()) << "nothing to answer: the window closes";
  EXPECT_EQ(dialog->windowGroup()->alpha, 0.0f) << "it never faded in";
  Frames(2);
  EXPECT_EQ(ControlLegend::activeGroup(), group);
  EXPECT_EQ(dialog->ctrlgrp(), 0);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_EQ(dialog->contentParent->gameObject().transform().childCount(), 0);

  // The next conversation listens in the group on top and takes its keys.
  {
    ScriptContext ctx("talk", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  EXPECT_EQ(ControlLegend::activeGroup(), dialog->ctrlgrp());
  Settle();
  Press(KeyCode::Digit1);
  EXPECT_FALSE(dialog->isTriggered());
  Frames(8);
  EXPECT_EQ(ControlLegend::activeGroup(), group);
}

TEST_F(DialogWindow, NoDigitHotkeyPastTheNinthOption) {
  std::string start;
  for (int i = 1; i <= 10; ++i)
    start += std::string(i > 1 ? ", " : "") + R"(["OPTION", "o)" + std::to_string(i) + R"(", "Option )" + std::to_string(i) + "\"]";
  AddScripts(R"({"ten": {"start": [)" + start + R"(], "o9": [["SAY", "Nine."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
  {
    ScriptContext ctx("ten", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  ASSERT_EQ(dialog->buttons().size(), 10u);
  EXPECT_EQ(Hotkey(*dialog->buttons()[8]), "[9]");
  EXPECT_EQ(Hotkey(*dialog->buttons()[9]), "none");
  Settle();
  // The codes after the ninth digit: the key after 9 on the main row, and the keypad period.
  for (KeyCode code : {static_cast<KeyCode>(58), KeyCode::KeypadPeriod}) {
    Press(code);
    EXPECT_EQ(dialog->buttons().size(), 10u) << "code " << static_cast<int>(code) << " picked nothing";
  }
  Press(KeyCode::Keypad9);
  EXPECT_EQ(Labels(), std::vector<std::string>{"Bye."});
}

TEST_F(DialogWindow, APageThatExactlyFitsTheViewDoesNotScroll) {
  UseTestMapping({{Key::Dialog_ScrollDown, KeyCode::PageDown}, {Key::Dialog_ScrollUp, KeyCode::PageUp}});
  AddScripts(R"({"fits": {"start": [["SAY", "Short."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
  {
    ScriptContext ctx("fits", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Settle();
  engine::ScrollRect* scroll = dialog->dialogScroll.get();
  ASSERT_NE(scroll, nullptr);
  engine::Canvas::ForceUpdateCanvases();
  float h = scroll->content->rect().height;
  ASSERT_GT(h, 0);
  scroll->viewRect()->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, h);
  engine::Canvas::ForceUpdateCanvases();
  ASSERT_EQ(scroll->viewRect()->rect().height, scroll->content->rect().height);
  for (KeyCode code : {KeyCode::PageDown, KeyCode::PageUp}) {
    fake->Hold(code);
    Frames(3);
    fake->Release(code);
    Frames();
    EXPECT_TRUE(std::isfinite(scroll->normalizedPosition().y));
    EXPECT_EQ(dialog->yBottomPrev(), h);
  }
  EXPECT_TRUE(dialog->isTriggered());
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// A page command with unusable arguments: its report to the script error sink, and whether the
// window went on with it (a warning that the prompt or dials state is missing, or a block made).
TEST_F(DialogWindow, BadArgumentsAreReportedAndTheScriptGoesOn) {
  struct Case {
    const char* command;
    const char* args;  // none when null
    const char* error;
    const char* logged;  // a log line the command led to, or ""
    int blocks;  // content blocks on the page
  } cases[] = {
      {"OPTION", nullptr, "]: requires arguments and a string, like [option (label) Go to a label]", "", 1},
      {"GRAYSAYOPTION", nullptr, "]: requires arguments and a string, like [graysayoption (label) Go to a label]", "", 1},
      {"PICTURE", nullptr, "] expects at least an image name as an argument, got nothing.", "", 1},
      {"RIGHTPORTRAIT", nullptr, "]: expect one argument, the name of the element to show in this portrait", "", 1},
      {"LEFTPORTRAIT", "nobody", "No loaded WAA, I can't find the target element [nobody]", "", 3},
      {"PROMPT", "a,b", "] requires three arguments, plus following text, but got [a,b]", "", 1},
      {"PROMPT", "a,b,c,d", "] requires three arguments, plus following text, but got [a,b,c,d]", "[prompt]", 1},
      {"PROMPTDIALS", "b,21,t", "] expects an integer count between 1 and about 20, got [21]", "", 1},
      {"PROMPTDIALS", "b,0,t", "] expects an integer count between 1 and about 20, got [0]", "", 1},
      {"PROMPTDIALS", "b,3,t,000,x", "dial count, and a target label), an optional default settings string, plus following "
                                      "descriptive text, but got [b,3,t,000,x]", "[dialinput]", 1},
  };
  std::vector<std::string> errors;
  MEvalContext::s_errorObserver = [&errors](const std::string& e) { errors.push_back(e); };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + (c.args ? c.args : ""));
    std::string id = "bad" + std::to_string(n++);
    std::string command = std::string(R"([")") + c.command + "\"" + (c.args ? std::string(R"(, ")") + c.args + "\"" : "") + "]";
    AddScripts("{\"" + id + R"(": {"start": [["SAY", "Before."], )" + command +
               R"(, ["SAY", "After."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
    errors.clear();
    log.clear();
    {
      ScriptContext ctx(id, &MPlayer::instance(), nullptr, nullptr, false);
      ctx.Run();
    }
    // The command's own report comes first; a prompt or dials state it goes on to may add its own.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    // Carried on: the prompt or dials state was pushed, or its absence was logged.
    bool fCarriedOn = false;
    if (*c.logged) {
      std::string state = std::string(c.logged).substr(1, std::strlen(c.logged) - 2);
      fCarriedOn = main->state_machine().HasState(state);
      if (fCarriedOn) main->state_machine().Pop(state);
      for (const auto& line : log) fCarriedOn = fCarriedOn || line.find(c.logged) != std::string::npos;
    } else {
      fCarriedOn = main->state_machine().HasState("prompt") || main->state_machine().HasState("dialinput");
    }
    EXPECT_EQ(fCarriedOn, *c.logged != 0);
    EXPECT_EQ(Labels(), std::vector<std::string>{"Bye."}) << "the script went on";
    int blocks = 0;
    for (engine::Transform* child : dialog->contentParent->gameObject().transform().children())
      blocks += child->gameObject().GetComponent<OptionsContentBlock>() ? 1 : 0;
    EXPECT_EQ(blocks, c.blocks) << "Before and After share a block unless a portrait block came between";
    dialog->ForceUntrigger();
    Frames(8);
  }
  MEvalContext::s_errorObserver = nullptr;
}

TEST_F(DialogWindow, ControllerFocusWrapsAndPointerClicksPick) {
  UseTestMapping({{Key::Dialog_OptionUp, KeyCode::UpArrow}, {Key::Dialog_OptionDown, KeyCode::DownArrow},
                  {Key::Dialog_Button_1, KeyCode::C}});
  AddScripts(R"({"focus": {
    "start": [["SAY", "Which?"], ["OPTION", "one", "One"], ["OPTION", "two", "Two"], ["OPTION", "three", "Three"]],
    "one": [["OPTION", "start", "Again"], ["OPTION", "bye", "Bye"]],
    "two": [["OPTION", "bye", "Bye"]], "three": [["OPTION", "start", "Again"], ["OPTION", "bye", "Bye"]],
    "bye": [["EXIT"]]}})");
  {
    ScriptContext ctx("focus", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Settle();
  auto focus = [&]() {
    std::vector<int> out;
    for (const auto& b : dialog->buttons()) out.push_back(b->gamepadIndex());
    return out;
  };
  EXPECT_EQ(focus(), (std::vector<int>{0, 1, 2}));
  Press(KeyCode::UpArrow);
  EXPECT_EQ(focus(), (std::vector<int>{-1, 1, 0})) << "up from the first button wraps to the last";
  Press(KeyCode::DownArrow);
  EXPECT_EQ(focus(), (std::vector<int>{0, 1, -1}));
  Press(KeyCode::UpArrow);
  Press(KeyCode::C);  // the confirm key picks the focused button
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Again", "Bye"}));
  EXPECT_EQ(DialogState()->GetStr("lastoption"), "Three");

  Settle();
  for (KeyCode code : {KeyCode::Return, KeyCode::Space}) {
    Press(code);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Again", "Bye"})) << "submit keys pick only a lone button";
  }
  // The pointer: a click on the first button's middle.
  engine::Vec3 c[4];
  dialog->buttons()[0]->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(c);
  engine::Vec2 middle{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  for (bool held : {false, true, false}) {
    engine::UIInputFrame f;
    f.pointerPosition = middle;
    f.pointerHeld = held;
    engine::EventSystem::instance().Process(f);
  }
  EXPECT_EQ(Labels(), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(DialogState()->GetStr("lastoption"), "Again");
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

int focusOf(Dialog& dialog) {
  for (size_t i = 0; i < dialog.buttons().size(); ++i)
    if (dialog.buttons()[i]->gamepadIndex() == 0) return static_cast<int>(i);
  return -1;
}

TEST_F(DialogWindow, OptionsWaitUntilTheViewReachesTheBottomOfALongPage) {
  UseTestMapping({{Key::Dialog_ScrollUp, KeyCode::PageUp}, {Key::Dialog_ScrollDown, KeyCode::PageDown},
                  {Key::Dialog_OptionDown, KeyCode::DownArrow}});
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += R"(["SAY", "A long line of the page, number )" + std::to_string(i) + R"(."], )";
  AddScripts(R"({"long": {"start": [)" + lines + R"(["OPTION", "bye", "Bye."], ["OPTION", "bye", "So long."]],
    "bye": [["EXIT"]]}})");
  MPlayer::instance().dialogSpeed(10);
  {
    ScriptContext ctx("long", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Frames(2);
  engine::ScrollRect* scroll = dialog->dialogScroll.get();
  float h = scroll->content->rect().height, v = scroll->viewRect()->rect().height;
  ASSERT_GT(h, v + 100) << "the page is taller than the view";
  EXPECT_EQ(dialog->yBottomPrev(), h) << "at speed 10 the view jumps to the bottom";
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-4);

  fake->Hold(KeyCode::PageUp);
  Frames(10);
  fake->Release(KeyCode::PageUp);
  Frames();
  EXPECT_FALSE(dialog->fShouldAutoScroll());
  EXPECT_LT(dialog->yBottomPrev(), h - 5);
  Press(KeyCode::Digit1);
  EXPECT_EQ(dialog->buttons().size(), 2u) << "options are out of reach while the view is up the page";
  EXPECT_FALSE(dialog->fShouldAutoScroll());
  Press(KeyCode::DownArrow);
  EXPECT_EQ(focusOf(*dialog), 0) << "the direction key brings the view down instead of moving the focus";
  EXPECT_TRUE(dialog->fShouldAutoScroll());
  EXPECT_EQ(dialog->yBottomPrev(), h);
  Press(KeyCode::Digit1);
  EXPECT_FALSE(dialog->isTriggered()) << "now it picks";
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

TEST_F(DialogWindow, AnAnyKeyOptionTakesAnyKeyOfTheGame) {
  UseTestMapping({{Key::Menus_Map, KeyCode::M}});
  AddScripts(R"({"anykey": {"start": [["SAY", "The end."], ["ANYKEYOPTION", "next", "Press any key"]],
    "next": [["SAY", "Off you go."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
  {
    ScriptContext ctx("anykey", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Settle();
  ASSERT_EQ(Labels(), std::vector<std::string>{"Press any key"});
  EXPECT_TRUE(dialog->buttons()[0]->anyKey);
  Press(KeyCode::M);
  EXPECT_EQ(Labels(), std::vector<std::string>{"Bye."});
}

}  // namespace
}  // namespace dialogtest
