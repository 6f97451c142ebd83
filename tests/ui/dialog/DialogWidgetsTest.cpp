// The content widgets of a dialog page on small templates: option hot-key texts and keys, column
// lines, the progress bar on the Dialog clock, and reward-line formats from "commandtext".

#include "DialogFixture.h"
#include "app/input/KeyFixtures.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/MCommandText.h"
#include "ui/dialog/OptionSayColumns.h"
#include "ui/dialog/OptionsIconAndSay.h"
#include "ui/dialog/ProgressBar.h"

using engine::KeyCode;

namespace dialogtest {
namespace {

using DialogWidgets = DialogFixture;

// Parses a template from inline JSON and instantiates it. ASSERT macros need a void function, so a
// failed parse is recorded with EXPECT and comes back as null; callers have to check the result
// before using it.
engine::GameObject* Make(const std::string& json) {
  auto tmpl = engine::Template::Parse(json, "test");
  EXPECT_NE(tmpl, nullptr);
  return tmpl ? engine::Instantiate(*tmpl) : nullptr;
}

TEST_F(DialogWidgets, HotkeyTextFollowsTheIndexAndThePopupKey) {
  UseTestMapping({{Key::Interact, KeyCode::E}, {Key::Interact, KeyCode::Return}});
  engine::GameObject* go = PrefabLoader::Instantiate("prefabs/ui/dialog/option");
  ASSERT_NE(go, nullptr);
  auto* btn = go->GetComponent<OptionButton>();
  ASSERT_NE(btn, nullptr);
  EXPECT_FALSE(btn->whyText->gameObject().activeSelf()) << "no reason until one is set";
  // Indexes count from zero, so 8 shows "[9]", while 9 and -1 have no digit and hide the text. A
  // popup ignores the index: even 12 shows the Interact key, and of its two mapped keys the one
  // listed first.
  struct Case {
    int hotkey;
    bool popup;
    const char* shown;  // "" when hidden
  } cases[] = {{0, false, "[1]"}, {8, false, "[9]"}, {9, false, ""}, {-1, false, ""}, {0, true, "[E]"}, {12, true, "[E]"}};
  for (const Case& c : cases) {
    btn->SetHotkeyIndex(c.hotkey);
    btn->SetPopup(c.popup);
    // A hidden label may still hold text from an earlier case, so its text counts only while the
    // object is active.
    bool shown = btn->hotkeyText->gameObject().activeSelf();
    EXPECT_EQ(shown ? btn->hotkeyText->text() : std::string(), c.shown) << c.hotkey << (c.popup ? " popup" : "");
  }
  // The last case leaves the button a popup with index 12; both are put back before the digit
  // codes are read.
  btn->SetPopup(false);
  btn->SetHotkeyIndex(0);
  EXPECT_EQ(btn->hotkeyCode(), KeyCode::Digit1);
  EXPECT_EQ(btn->hotkeyAltCode(), KeyCode::Keypad1);
}

TEST_F(DialogWidgets, ColumnLinesSplitAtTheFirstSlash) {
  engine::GameObject* go = PrefabLoader::Instantiate("prefabs/ui/dialog/say_columns");
  ASSERT_NE(go, nullptr);
  auto* columns = go->GetComponent<OptionSayColumns>();
  ASSERT_NE(columns, nullptr);
  // One widget serves every row, so "/" coming after "a/b/c" also proves that the old "b/c" is
  // cleared from the right column.
  struct Case {
    std::optional<std::string> text;
    const char* left;
    const char* right;
  } cases[] = {{"a/b", "a", "b"}, {"a/b/c", "a", "b/c"}, {"/", "", ""}, {"no slash", "no slash", ""}, {"", "", ""},
               {std::nullopt, "", ""}};
  for (const Case& c : cases) {
    columns->SetText(c.text);
    EXPECT_EQ(columns->textLeft->text(), c.left) << c.text.value_or("<none>");
    EXPECT_EQ(columns->textRight->text(), c.right) << c.text.value_or("<none>");
  }
}

TEST_F(DialogWidgets, ProgressBarFillsOnTheDialogClockWithinItsBounds) {
  // The fill hangs on the left edge of a 200-wide track with its pivot at 0, so its width alone
  // shows the value.
  engine::GameObject* root = Make(R"({"name": "track", "components": [{"type": "RectTransform", "sizeDelta": [200, 10]}],
    "children": [{"name": "fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
      "pivot": [0, 0.5], "sizeDelta": [0, 0]}, {"type": "ProgressBar", "bar": "fill", "fillTime": 1}]}]})");
  ASSERT_NE(root, nullptr);
  auto* bar = root->GetComponentInChildren<ProgressBar>();
  auto* fill = bar->bar.get();
  bar->SetCurrentValue(0.2f);
  bar->target = 0.7f;
  // The bar moves at a full scale per fillTime, not at the distance per fillTime: 0.2 + 0.25 / 1 =
  // 0.45, where the other rule would give 0.325.
  Frames(16);  // 0.25 s
  EXPECT_NEAR(bar->currentValue(), 0.45f, 1e-4);
  ClockState::PushPause(ClockState::Clock::Dialog);
  // Unpaused, these 16 frames would add another 0.25 and reach the target.
  Frames(16);
  EXPECT_NEAR(bar->currentValue(), 0.45f, 1e-4) << "a paused Dialog clock holds the bar";
  ClockState::PopPause(ClockState::Clock::Dialog);
  // Half a second is twice what the remaining 0.25 needs; without the stop at the target the bar
  // would reach 0.95.
  Frames(32);
  EXPECT_FLOAT_EQ(bar->currentValue(), 0.7f) << "it stops at the target";
  EXPECT_NEAR(fill->rect().width, 140.0f, 1e-3);
  // Values are clamped to 0..1, and the inset comes off both ends before scaling: (200 - 2 * 10) *
  // 0.5 = 90.
  struct Case {
    float value;
    int inset;
    float width;
  } cases[] = {{1.5f, 0, 200}, {-0.3f, 0, 0}, {0.5f, 10, 90}, {1, 10, 180}};
  for (const Case& c : cases) {
    bar->inset = c.inset;
    bar->SetValue(c.value);
    EXPECT_NEAR(fill->rect().width, c.width, 1e-3) << c.value << " inset " << c.inset;
  }
}

TEST_F(DialogWidgets, RewardLineFormatsComeFromCommandTextWhenItHasThem) {
  ModelManager::Instance().Parse(R"({"buckets": {"commandtext": ["gotit:You got {0}.", "gotit1:You got {0} and {1}."]}})", true);
  MCommandText::Reset();
  // Builds a fresh line for each command, with formats of its own to fall back on when
  // "commandtext" has no entry for that command.
  auto line = [&](const std::string& command) {
    engine::GameObject* go = Make(R"({"name": "line", "components": [{"type": "RectTransform"},
      {"type": "OptionsIconAndSay", "insertText": "text", "textFormat": "Got {0}!", "alternateTextFormat": "Got {0}, {1}!",
       "command": ")" + command + R"("}], "children": [{"name": "text", "components": [{"type": "RectTransform"},
      {"type": "GulText"}]}]})");
    return go ? go->GetComponent<OptionsIconAndSay>() : nullptr;
  };
  struct Case {
    const char* command;
    const char* single;
    const char* several;
  } cases[] = {{"gotit", "You got beans.", "You got beans and a hat."}, {"nosuchline", "Got beans!", "Got beans, a hat!"},
               {"", "Got beans!", "Got beans, a hat!"}};
  for (const Case& c : cases) {
    OptionsIconAndSay* reward = line(c.command);
    ASSERT_NE(reward, nullptr);
    // One insert uses the plain entry "gotit"; the two alternate inserts below use "gotit1", which
    // has a place for each.
    reward->SetTextInsert("beans");
    EXPECT_EQ(reward->insertText->text(), c.single) << c.command;
    reward->SetAlternateInserts({"beans", "a hat"});
    EXPECT_EQ(reward->insertText->text(), c.several) << c.command;
  }
}

// Needs no fixture, as StrFormat is static. Doubled braces are read from the left: "{{{0}}}" is an
// escaped brace, the value, then another escaped brace. A place without a value, such as "{1}"
// with one value given, stays as written, and so do braces that form no place.
TEST(DialogFormats, CompositeFormatsPlaceValuesAndReadBraceEscapes) {
  struct Case {
    const char* format;
    std::vector<std::string> values;
    const char* expected;
  } cases[] = {
      {"{{{0}}}", {"Go"}, "{Go}"},
      {"{{0}}", {"Go"}, "{0}"},
      {"a }} b {{", {}, "a } b {"},
      {"\"{0}\"", {"Go"}, "\"Go\""},
      {"{0} and {1}", {"beans", "a hat"}, "beans and a hat"},
      {"{1} {0}", {"x"}, "{1} x"},
      {"{x} {} {", {"v"}, "{x} {} {"},
      {"} alone", {}, "} alone"},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionsIconAndSay::StrFormat(c.format, c.values), c.expected) << c.format;
}

}  // namespace
}  // namespace dialogtest
