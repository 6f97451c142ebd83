// The interface root and its screen services, the font switcher, digits, the repeating button
// and the small widgets.

#include "InterfaceTestScene.h"
#include "ui/GulText.h"
#include "ui/UI.h"
#include "ui/Widgets.h"

namespace uitest {
namespace {

using Widgets = InterfaceScene;

// Asks for the screen parents at three moments: before a root exists, while it lives and after it
// is destroyed. The root's fields name their parents by scene path.
TEST_F(Widgets, ScreensGoUnderTheLiveRootAndItsParents) {
  GameScreenServices screens;
  // Declared after the services it points to, so it is destroyed before them.
  engine::ServiceScope<ScreenServices> scope(&screens);
  EXPECT_EQ(ScreenServices::Instance().UIRoot(), nullptr) << "no root yet";
  Build(R"([{"name": "ui", "components": [{"type": "RectTransform"},
      {"type": "UI", "dialog": "ui/dialog", "worldTray": "ui/tray", "speechBubble": "ui/bubbles"}],
    "children": [{"name": "dialog", "components": [{"type": "RectTransform"}]},
                 {"name": "tray", "components": [{"type": "RectTransform"}]},
                 {"name": "bubbles", "components": [{"type": "RectTransform"}]}]}])");
  ScreenServices& s = ScreenServices::Instance();
  EXPECT_EQ(s.UIRoot(), &Find("ui")->transform());
  EXPECT_EQ(s.DialogParent(), &Find("ui/dialog")->transform());
  EXPECT_EQ(s.WorldTrayParent(), &Find("ui/tray")->transform());
  EXPECT_EQ(UI::speechBubbleParent(), &Find("ui/bubbles")->transform());
  Destroy(Find("ui"));
  // The flush carries the destruction out now, without waiting for a frame. Afterwards both the
  // service and the static instance must be null, or later screens would be put under a dead
  // object.
  SceneGraph::instance().FlushDestroyed();
  EXPECT_EQ(s.UIRoot(), nullptr);
  EXPECT_EQ(UI::instance, nullptr);
}

// The text's base size is 20 and each mode has its own adjustment: Alternate gives 22, Arial 24.
// The test goes through the modes and checks that each switch counts from the base.
TEST_F(Widgets, FontModesSwitchEveryTextFromItsBaseSize) {
  Build(R"([{"name": "t", "components": [{"type": "RectTransform"}, {"type": "GulText", "font": "DejaVuSansMono", "fontSize": 20}]}])");
  GulText* t = Get<GulText>("t");
  EXPECT_EQ(t->font(), "DejaVuSansMono") << "no switcher yet";
  EXPECT_EQ(FontSwitcher::StrFont(), "<UNKNOWN>");
  // Kept inactive until the fonts and adjustments are set, because activation applies them to the
  // texts that already exist.
  GameObject* go = GameObject::Create("fonts", nullptr, false);
  auto* fs = go->AddComponent<FontSwitcher>();
  fs->mainFont = "DejaVuSerif";
  fs->alternateFont = "DejaVuSansMono";
  fs->alternateSizeAdjustment = 2;
  fs->arial = "DejaVuSans";
  fs->arialSizeAdjustment = 4;
  go->SetActive(true);
  // The alternate font is the one the text already had, so only the size, 20 + 2, shows that the
  // switcher has acted.
  EXPECT_EQ(t->font(), "DejaVuSansMono");
  EXPECT_EQ(t->fontSize(), 22);
  EXPECT_EQ(FontSwitcher::StrFont(), "DejaVuSansMono");

  MPlayer::instance().bestFontMode(true);
  Step();
  EXPECT_EQ(fs->mode(), GulFont::Arial);
  EXPECT_EQ(t->font(), "DejaVuSans");
  EXPECT_EQ(t->fontSize(), 24);
  t->SetFontSize(30);  // a caller enlarges it
  MPlayer::instance().bestFontMode(false);
  Step();
  EXPECT_EQ(t->font(), "DejaVuSansMono");
  // Counting on from the caller's 30 would give 30 - 4 + 2 = 28; 22 is the base 20 plus 2, so the
  // caller's size is dropped at a switch.
  EXPECT_EQ(t->fontSize(), 22) << "sizes start from the base, never accumulate";

  // A text made while the switcher lives takes its mode at once; the main default picks Main.
  GameObject* later = GameObject::Create("later", &m_root->transform(), false);
  later->AddComponent<RectTransform>();
  auto* lt = later->AddComponent<GulText>();
  later->SetActive(true);
  EXPECT_EQ(lt->font(), "DejaVuSansMono");
  // This text names no size. 16 is its default 14 plus 2, and the 14 appears bare below, once the
  // mode is Main.
  EXPECT_EQ(lt->fontSize(), 16);
  fs->defaultFont = GulFont::Main;
  Step();
  EXPECT_EQ(lt->font(), "DejaVuSerif");
  EXPECT_EQ(lt->fontSize(), 14);
  // The advance shows at once, before any step, but does not last: the next step works the mode
  // out again from the player's setting and the default.
  FontSwitcher::AdvanceToNext();
  EXPECT_EQ(fs->mode(), GulFont::Arial) << "Alternate is passed over unless allowed";
  Step();
  EXPECT_EQ(fs->mode(), GulFont::Main) << "the next frame puts the requested mode back";
  Destroy(go);
  SceneGraph::instance().FlushDestroyed();
  EXPECT_EQ(FontSwitcher::instance, nullptr);
  later->SetActive(false);
  Destroy(later);
  SceneGraph::instance().FlushDestroyed();
  // The list of texts is static and outlives the switcher. With the later text destroyed, only the
  // first one may remain in it.
  EXPECT_EQ(FontSwitcher::texts().size(), 1u);
}

TEST_F(Widgets, DigitsShowTheNumberWithSeparators) {
  Build("[]");
  // The index is the digit's value, and entry 10 is the separator. Each template is named after
  // its character, so the children's names read in order spell the number shown.
  std::vector<TemplateHandle> digits;
  for (int i = 0; i <= 10; ++i) {
    std::string name = i < 10 ? std::to_string(i) : ",";
    digits.push_back(Template::Parse(R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}]})", "digit"));
  }
  GameObject* go = GameObject::Create("n", &m_root->transform(), false);
  go->AddComponent<RectTransform>();
  auto* d = go->AddComponent<DigitSprites>();
  d->digits = digits;
  go->SetActive(true);
  auto shown = [&] {
    std::string s;
    for (Transform* c : go->transform().children()) s += c->gameObject().name();
    return s;
  };
  // The number is still zero here and the object was given no children, so nothing is shown. The 0
  // in the cases below follows another number, so it is a change and does build its digit.
  EXPECT_EQ(shown(), "") << "a zero keeps the template's children";
  struct Case {
    int n;
    const char* digits;
  };
  // 999 and 1000 lie on either side of the first separator, and 1234567 needs two. The list has to
  // end with 12, because the check after the loop sets that number again.
  for (const Case& c : {Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"}, Case{0, "0"}, Case{12, "12"}}) {
    d->SetNumber(c.n);
    EXPECT_EQ(shown(), c.digits) << c.n;
  }
  Transform* first = go->transform().GetChild(0);
  d->SetNumber(12);
  EXPECT_EQ(go->transform().GetChild(0), first) << "the same number keeps its children";
}

TEST_F(Widgets, RepeatingButtonRepeatsWhileHeld) {
  Build(R"([{"name": "b", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]}, {"type": "Image"},
      {"type": "RepeatingButton"}]}])");
  auto* b = Get<RepeatingButton>("b");
  int repeats = 0, clicks = 0;
  b->onRepeat.Subscribe([&] { ++repeats; });
  b->onClick.Subscribe([&] { ++clicks; });
  Vec2 centre{200, 150};
  std::vector<double> at;
  b->onRepeat.Subscribe([&] { at.push_back(Time::unscaledTime()); });
  // The pointer first rests on the button unpressed, so the next frame is a fresh press.
  Frame(centre, false);
  Frame(centre, true);
  for (int i = 0; i < 96; ++i) Step();  // 1.6 s at 60 frames a second; each repeat counts from its frame
  // Repeats are due at 1.0, 1.25 and 1.5 s; the fourth, at 1.75, lies beyond the 1.6 s of the
  // hold.
  EXPECT_EQ(repeats, 3);
  ASSERT_EQ(at.size(), 3u);
  // These are clock readings and not times since the press, so the press must come close to the
  // clock's zero. The tolerance is a little more than two frames, 2 / 60 = 0.033 s.
  EXPECT_NEAR(at[0], 1.0, 0.04);
  EXPECT_NEAR(at[1], 1.25, 0.04);
  EXPECT_NEAR(at[2], 1.5, 0.04);
  Frame(centre, false);
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_EQ(repeats, 3) << "release stops it";

  repeats = clicks = 0;
  Frame(centre, true);
  // Just short of the 1 s start. The two seconds after the release leave room for a late repeat to
  // show itself.
  for (int i = 0; i < 54; ++i) Step();  // 0.9 s
  Frame(centre, false);
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_EQ(repeats, 0);
  EXPECT_EQ(clicks, 1) << "only its normal click";
}

// Steps are doubles while start and interval are floats. 0.1f is slightly more than the double
// 0.1, so compared in double precision a frame at 0.1 would come too early; rounded to float, the
// two are equal and it fires.
TEST_F(Widgets, RepeatingButtonSchedulesInSinglePrecision) {
  struct Case {
    const char* what;
    float start, interval;
    std::vector<double> steps;
    std::vector<int> firesAt;  // indices of the frames that repeat
  };
  // In the second case the clock reads 0.25, 0.5, 0.625 and 0.75, so frames 1 and 3 fire. In the
  // third, the frame at 0.5 fires once and the next repeat is due at 0.6, so 0.55 waits.
  const Case cases[] = {
      {"a repeat due on a frame's own time fires there", 0.1f, 0.1f, {0.1, 0.1, 0.1, 0.1}, {0, 1, 2, 3}},
      {"a frame short of the start waits", 0.5f, 0.25f, {0.25, 0.25, 0.125, 0.125}, {1, 3}},
      {"missed repeats are not made up", 0.1f, 0.1f, {0.5, 0.05, 0.05}, {0, 2}},
  };
  for (const Case& c : cases) {
    // Each case starts its clock again, so the sums and their rounding do not depend on the cases
    // before.
    Time::Reset();
    Build(R"([{"name": "b", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]}, {"type": "Image"},
        {"type": "RepeatingButton"}]}])");
    auto* b = Get<RepeatingButton>("b");
    b->RepeatStartTime = c.start;
    b->RepeatInterval = c.interval;
    std::vector<int> fired;
    // Declared outside the loop because the handler captures it by reference and notes the index
    // of the step being run.
    int frame = 0;
    b->onRepeat.Subscribe([&] { fired.push_back(frame); });
    Frame({200, 150}, false);
    Frame({200, 150}, true);
    for (frame = 0; frame < static_cast<int>(c.steps.size()); ++frame) Step(c.steps[static_cast<size_t>(frame)]);
    EXPECT_EQ(fired, c.firesAt) << c.what;
    // Released before the button goes, so the next case begins with a new press on its own button.
    Frame({200, 150}, false);
    Destroy(Find("b"));
    SceneGraph::instance().FlushDestroyed();
  }
}

TEST_F(Widgets, SmallWidgetsDoTheirOneThing) {
  Build(R"([{"name": "s", "components": [{"type": "RectTransform", "sizeDelta": [100, 20]},
      {"type": "Slider", "minValue": 0, "maxValue": 3, "wholeNumbers": true}, {"type": "SliderShim"}]},
    {"name": "scroll", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "GulScrollRect", "scrollSensitivity": 5}],
      "children": [{"name": "c", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]}, {"type": "Image"},
        {"type": "ClickDetector"}, {"type": "ScrollDetector"}]}]},
    {"name": "field", "components": [{"type": "RectTransform"}, {"type": "InputCaretFixer", "offset": [3, -2]}],
      "children": [{"name": "field Input Caret", "components": [{"type": "RectTransform"}]}]}])");
  Step();
  auto* slider = Get<Slider>("s");
  auto* shim = Get<SliderShim>("s");
  int changes = 0;
  slider->onValueChanged.Subscribe([&](float) { ++changes; });
  slider->SetValue(2);
  shim->Increment();
  shim->Increment();
  EXPECT_EQ(slider->value(), 3.0f) << "stays at the maximum";
  shim->Decrement();
  EXPECT_EQ(slider->value(), 2.0f);
  // Three changes from four calls: 2, 3 and back to 2. The second increment is held at the maximum
  // and raises no event.
  EXPECT_EQ(changes, 3);

  // The template's 5 reads back as ten times as much after the first step.
  EXPECT_EQ(Get<GulScrollRect>("scroll")->scrollSensitivity, 50.0f);

  int clicks = 0;
  std::vector<Vec2> scrolls;
  Get<ClickDetector>("scroll/c")->onClick.Subscribe([&] { ++clicks; });
  Get<ScrollDetector>("scroll/c")->onScroll.Subscribe([&](Vec2 d, Vec2) { scrolls.push_back(d); });
  Click({200, 150});
  EXPECT_EQ(clicks, 1);
  // The child is 60 wide around x = 200, so it covers 170 to 230 and both ends of the drag lie on
  // it. Only the dragging can keep this from being a click.
  Drag({190, 150}, {215, 150});
  EXPECT_EQ(clicks, 1) << "a drag of the scroll view is no click";
  Frame({200, 150}, false, {0, -1});
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].y, -1.0f);

  Transform* caret = &Find("field/field Input Caret")->transform();
  Vec3 before = caret->localPosition();
  EventSystem::instance().SetSelectedGameObject(Find("field"));
  EventSystem::instance().SetSelectedGameObject(nullptr);
  // The second selection is the point of the sequence: an offset applied on each one would leave
  // the caret 6 and -4 away.
  EventSystem::instance().SetSelectedGameObject(Find("field"));
  EXPECT_NEAR(caret->localPosition().x, before.x + 3, 1e-4) << "moved once";
  EXPECT_NEAR(caret->localPosition().y, before.y - 2, 1e-4);

  GameObject* m = GameObject::Create("menu");
  auto* menu = m->AddComponent<BasicMenu>();
  // No handler is set yet. Calling an empty std::function would throw, so the menu must check for
  // one first.
  menu->OnButton("ignored");
  std::string got;
  menu->onButton = [&](const std::string& n) { got = n; };
  menu->OnButton("Load");
  EXPECT_EQ(got, "Load");
}

// Records what a bound event hands over, as a map's zoom handler takes it.
class WheelRecorder : public Component {
 public:
  std::vector<std::pair<Vec2, Vec2>> got;
  void OnWheel(Vec2 delta, Vec2 pointer) { got.emplace_back(delta, pointer); }
  // Gives the method the name under which a template's event can bind it.
  void Reflect(Reflector& r) override { r.Handler("OnWheel", &WheelRecorder::OnWheel); }
};

// A scroll detector bound in its template passes both vectors to a handler that takes them; an
// input field keeps the move its caret fixer made while it goes on placing the caret as text is
// typed (the same field without a fixer shows where the caret would stand).
TEST_F(Widgets, ABoundScrollPassesItsVectorsAndAFixedCaretStaysFixedAsTextIsTyped) {
  ComponentRegistry::Register<WheelRecorder>("WheelRecorder");
  // The fixer argument is raw JSON that brings its own leading comma, so an empty one leaves a
  // valid component list.
  auto field = [](const char* name, float y, const char* fixer) {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [300, 40],
        "anchoredPosition": [0, )" + std::to_string(y) + R"(]}, {"type": "Image"}, {"type": "InputField", "textComponent": ")" +
           name + R"(/text"})" + fixer + R"(], "children": [{"name": "text", "components": [{"type": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-16, 0]}, {"type": "Text", "font": "DejaVuSansMono", "fontSize": 20}]}]})";
  };
  // With the canvas centre at (200, 150), the map is centred at y = 230 and the fields at 110 and
  // 50. None overlap, so each pointer position below reaches one target.
  Build(R"([{"name": "map", "components": [{"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [0, 80]},
      {"type": "Image"}, {"type": "ScrollDetector", "onScroll": {"target": "map", "handler": "OnWheel"}}, {"type": "WheelRecorder"}]},)" +
        field("fixed", -40, R"(, {"type": "InputCaretFixer", "offset": [-1, 2]})") + "," + field("plain", -100, "") + "]");
  Step();
  Frame({200, 230}, false, {0, 3});
  auto* wheel = Get<WheelRecorder>("map");
  ASSERT_EQ(wheel->got.size(), 1u) << "the wheel over the map reaches the bound handler";
  EXPECT_EQ(wheel->got[0].first, (Vec2{0, 3})) << "the scroll amount";
  EXPECT_EQ(wheel->got[0].second, (Vec2{200, 230})) << "and the pointer";

  // Measured within its own field. The two fields have the same size and receive the same text, so
  // their carets can be compared directly.
  auto caret = [&](const char* name) {
    return Get<RectTransform>(std::string(name) + "/" + name + " Input Caret")->anchoredPosition();
  };
  auto* fixer = Get<InputCaretFixer>("fixed");
  Click({200, 110});
  ASSERT_TRUE(fixer->alreadyFixed()) << "the first selection finds the caret and fixes it";
  Keys({}, false, "Howdy");
  Step();
  const Vec2 fixed = caret("fixed");
  Click({200, 50});
  Keys({}, false, "Howdy");
  Step();
  const Vec2 plain = caret("plain");
  // Without this, two carets that never left the start could still differ by the offset and pass
  // the checks below.
  EXPECT_GT(plain.x, 40) << "the caret stands after the typed text";
  EXPECT_NEAR(fixed.x, plain.x - 1, 1e-3) << "the fix holds while the field moves the caret along";
  EXPECT_NEAR(fixed.y, plain.y + 2, 1e-3);
  Click({200, 110});
  Keys({}, false, "!");
  // Only y is compared, since the extra character moves x. A second fix would make the difference
  // 4.
  EXPECT_NEAR(caret("fixed").y, plain.y + 2, 1e-3) << "selected again, the caret is not moved a second time";
}

}  // namespace
}  // namespace uitest
