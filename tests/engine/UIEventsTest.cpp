// Simulated pointer and keys on interface templates: a click on a button inside a scroll view, a
// drag that moves the content and clicks nothing, the wheel, clipping of hits by the viewport,
// arrow-key navigation, an input field whose check drops characters, and a dropdown whose list
// opens above other content and closes on a choice.

#include <gtest/gtest.h>

#include "engine/UITestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// A 200 x 100 viewport in the middle of the canvas (x 100..300, y 100..200) over a column of ten
// 30-pixel buttons.
std::string ScrollView() {
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    if (i) rows += ",";
    rows += R"({"name": "b)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform"}, {"type": "Image"},
               {"type": "Button"}, {"type": "LayoutElement", "preferredHeight": 30}]})";
  }
  return R"([{"name": "scroll", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "Image"},
      {"type": "RectMask2D"}, {"type": "ScrollRect", "content": "scroll/content", "horizontal": false, "scrollSensitivity": 10}],
    "children": [{"name": "content", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
      {"type": "VerticalLayoutGroup", "childForceExpandHeight": false}, {"type": "ContentSizeFitter", "verticalFit": 2}],
      "children": [)" + rows + "]}]}]";
}

class UIEvents : public uitest::UIScene {
 protected:
  void CountClicks(int rows) {
    clicks.assign(static_cast<size_t>(rows), 0);
    for (int i = 0; i < rows; ++i)
      Get<Button>("scroll/content/b" + std::to_string(i))->onClick.Subscribe([this, i] { ++clicks[static_cast<size_t>(i)]; });
  }
  int TotalClicks() const {
    int n = 0;
    for (int c : clicks) n += c;
    return n;
  }
  std::vector<int> clicks;
};

TEST_F(UIEvents, ClickOnAButtonInsideAScrollView) {
  Build(ScrollView());
  CountClicks(10);
  Click({200, 185});  // the first row: 170..200
  Click({200, 125});  // the third row: 110..140
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[2], 1);
  EXPECT_EQ(TotalClicks(), 2);
  // Rows below the viewport are clipped away: no hit through the mask.
  Click({200, 90});
  EXPECT_EQ(TotalClicks(), 2);
  // A press that leaves the button before release is no click.
  Frame({200, 185}, true);
  Frame({350, 250}, true);
  Frame({350, 250}, false);
  EXPECT_EQ(TotalClicks(), 2);
}

TEST_F(UIEvents, DragMovesTheContentAndClicksNothing) {
  Build(ScrollView());
  CountClicks(10);
  auto* scroll = Get<ScrollRect>("scroll");
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  Drag({200, 185}, {200, 245});  // starts on the first button
  EXPECT_EQ(TotalClicks(), 0);
  EXPECT_FLOAT_EQ(Get<RectTransform>("scroll/content")->anchoredPosition().y, 60.0f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 60.0f / 200.0f, 1e-4f);
  // The row now under the old place of the first one is the third.
  Click({200, 185});
  EXPECT_EQ(clicks[2], 1);
  // Clamped: a long drag down stops at the top.
  Drag({200, 150}, {200, 20});
  EXPECT_FLOAT_EQ(Get<RectTransform>("scroll/content")->anchoredPosition().y, 0.0f);
  // A small wobble under the threshold is still a click.
  Frame({200, 185}, true);
  Frame({204, 188}, true);
  Frame({204, 188}, false);
  EXPECT_EQ(clicks[0], 1);
}

TEST_F(UIEvents, WheelScrollsBySensitivityWithinTheContent) {
  Build(ScrollView());
  auto* content = Get<RectTransform>("scroll/content");
  Frame({200, 150}, false, {0, -1});  // one notch down
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 10.0f);
  Frame({200, 150}, false, {0, 3});  // back up and past the top: clamped
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0f);
  for (int i = 0; i < 40; ++i) Frame({200, 150}, false, {0, -1});
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200.0f);  // 300 of content, 100 of view
  EXPECT_NEAR(Get<ScrollRect>("scroll")->verticalNormalizedPosition(), 0.0f, 1e-4f);
  // Outside the view the wheel does nothing.
  Frame({20, 20}, false, {0, 1});
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200.0f);
}

TEST_F(UIEvents, ScrollbarFollowsTheViewAndMovesIt) {
  std::string view = ScrollView();
  // A vertical scrollbar beside the view, bound to it.
  view.insert(view.size() - 1, R"(, {"name": "bar", "components": [{"type": "RectTransform", "anchoredPosition": [110, 0],
      "sizeDelta": [10, 100]}, {"type": "Image"}, {"type": "Scrollbar", "direction": "BottomToTop", "handleRect": "bar/area/handle"}],
    "children": [{"name": "area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [{"name": "handle", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Image"}]}]}]})");
  Build(view);
  auto* scroll = Get<ScrollRect>("scroll");
  auto* bar = Get<Scrollbar>("bar");
  scroll->verticalScrollbar = Ref<Scrollbar>(bar);
  scroll->OnDisable();
  scroll->OnEnable();
  Frame({200, 150}, false, {0, -10});  // 100 pixels down
  scroll->LateUpdate();
  EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
  EXPECT_NEAR(bar->size(), 1.0f / 3.0f, 1e-4f);
  bar->SetValue(0);
  EXPECT_FLOAT_EQ(Get<RectTransform>("scroll/content")->anchoredPosition().y, 200.0f);
}

TEST_F(UIEvents, ArrowKeysMoveTheSelectionBetweenButtons) {
  Build(R"([
    {"name": "left", "components": [{"type": "RectTransform", "anchoredPosition": [-120, 0], "sizeDelta": [80, 40]},
       {"type": "Image"}, {"type": "Button"}]},
    {"name": "mid", "components": [{"type": "RectTransform", "sizeDelta": [80, 40]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "right", "components": [{"type": "RectTransform", "anchoredPosition": [120, 0], "sizeDelta": [80, 40]},
       {"type": "Image"}, {"type": "Button", "interactable": false}]},
    {"name": "below", "components": [{"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [80, 40]},
       {"type": "Image"}, {"type": "Button", "navigation": {"mode": 2, "selectOnUp": "left"}}]}])");
  auto& es = EventSystem::instance();
  Get<Button>("left")->Select();
  Keys({1, 0});
  EXPECT_EQ(es.currentSelectedGameObject(), Find("mid"));
  Keys({1, 0});  // the right one is not interactable: nothing further right
  EXPECT_EQ(es.currentSelectedGameObject(), Find("mid"));
  Keys({0, -1});
  EXPECT_EQ(es.currentSelectedGameObject(), Find("below"));
  Keys({0, 1});  // an explicit link
  EXPECT_EQ(es.currentSelectedGameObject(), Find("left"));
  int pressed = 0;
  Get<Button>("left")->onClick.Subscribe([&] { ++pressed; });
  Keys({}, true);
  EXPECT_EQ(pressed, 1);
  // A click on empty canvas clears the selection.
  Click({20, 20});
  EXPECT_EQ(es.currentSelectedGameObject(), nullptr);
}

TEST_F(UIEvents, InputFieldDropsTheCharactersItsCheckRefuses) {
  Build(R"([{"name": "field", "components": [{"type": "RectTransform", "sizeDelta": [200, 30]}, {"type": "Image"},
       {"type": "InputField", "textComponent": "field/text", "characterLimit": 6}],
     "children": [{"name": "text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
       "sizeDelta": [0, 0]}, {"type": "Text"}]}]}])");
  auto* field = Get<InputField>("field");
  field->onValidateInput = [](const std::string&, int, char32_t c) -> char32_t { return c >= '0' && c <= '9' ? 0 : c; };
  std::vector<std::string> ended;
  field->onEndEdit.Subscribe([&](const std::string& s) { ended.push_back(s); });
  Keys({}, false, "ab1c");  // not focused yet: typing goes nowhere
  EXPECT_EQ(field->text(), "");
  Click({200, 150});
  EXPECT_TRUE(field->isFocused());
  EXPECT_NE(Find("field/field Input Caret"), nullptr);
  Keys({}, false, "a1b2c");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(Get<Text>("field/text")->text(), "abc");
  Keys({}, false, "déFGHIJ");  // up to the limit of six characters
  EXPECT_EQ(field->text(), "abcdéF");
  UIInputFrame f;
  f.hasPointer = false;
  f.keysPressed = {KeyCode::Backspace, KeyCode::Return};
  EventSystem::instance().Process(f);
  EXPECT_EQ(field->text(), "abcdé");
  EXPECT_FALSE(field->isFocused());
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], "abcdé");
}

TEST_F(UIEvents, DropdownOpensAboveOtherContentAndClosesOnChoice) {
  Build(R"([
    {"name": "dd", "components": [{"type": "RectTransform", "anchoredPosition": [0, 65], "sizeDelta": [100, 30]},
       {"type": "Image"}, {"type": "Dropdown", "template": "dd/template", "captionText": "dd/caption",
        "options": [{"text": "Beans"}, {"text": "Hat"}, {"text": "Rope"}]}],
     "children": [
       {"name": "caption", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text"}]},
       {"name": "template", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
          "pivot": [0.5, 1], "sizeDelta": [0, 90]}, {"type": "Image"},
          {"type": "VerticalLayoutGroup", "childForceExpandHeight": false}],
        "children": [{"name": "item", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Toggle"},
            {"type": "LayoutElement", "preferredHeight": 30}],
          "children": [{"name": "label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
             "sizeDelta": [0, 0]}, {"type": "Text"}]}]}]}]},
    {"name": "cover", "components": [{"type": "RectTransform", "anchoredPosition": [0, 5], "sizeDelta": [200, 100]},
       {"type": "Image"}, {"type": "Button"}]}])");
  auto* dd = Get<Dropdown>("dd");
  EXPECT_EQ(Get<Text>("dd/caption")->text(), "Beans");
  int coverClicks = 0, changes = 0;
  Get<Button>("cover")->onClick.Subscribe([&] { ++coverClicks; });
  dd->onValueChanged.Subscribe([&](int) { ++changes; });
  Click({200, 215});
  ASSERT_TRUE(dd->isExpanded());
  // The list (y 110..200) lies over the cover, which comes later in the hierarchy.
  Click({200, 155});  // the second item
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(coverClicks, 0);
  EXPECT_EQ(Get<Text>("dd/caption")->text(), "Hat");
  SceneGraph::instance().FlushDestroyed();
  // Open again and click outside: the blocker closes the list without a change.
  Click({200, 215});
  ASSERT_TRUE(dd->isExpanded());
  Click({20, 20});
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(coverClicks, 0);
  SceneGraph::instance().FlushDestroyed();
  // With the list closed the cover takes the click.
  Click({200, 155});
  EXPECT_EQ(coverClicks, 1);
}

TEST_F(UIEvents, CanvasGroupsStopHitsAndInteraction) {
  Build(R"([{"name": "group", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "interactable": false}],
     "children": [{"name": "b", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "ghost", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "blocksRaycasts": false}],
     "children": [{"name": "cover", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}])");
  int n = 0;
  Get<Button>("group/b")->onClick.Subscribe([&] { ++n; });
  Click({200, 150});  // the cover does not block; the group makes the button non-interactable
  EXPECT_EQ(n, 0);
  EXPECT_EQ(EventSystem::Raycast({200, 150}), Get<Graphic>("group/b"));
  Get<CanvasGroup>("group")->interactable = true;
  Click({200, 150});
  EXPECT_EQ(n, 1);
}

TEST_F(UIEvents, SliderFollowsThePointerAndSetsWithoutNotifying) {
  Build(R"([{"name": "s", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]}, {"type": "Image"},
       {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "handleRect": "s/area/handle"}],
     "children": [{"name": "area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "handle", "components": [{"type": "RectTransform", "sizeDelta": [10, 0]}, {"type": "Image"}]}]}]}])");
  auto* s = Get<Slider>("s");
  std::vector<float> seen;
  s->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
  Drag({150, 150}, {250, 150});  // from the middle-left quarter to the right quarter
  EXPECT_FLOAT_EQ(s->value(), 8.0f);
  EXPECT_FALSE(seen.empty());
  size_t before = seen.size();
  s->SetValueWithoutNotify(3);
  EXPECT_EQ(seen.size(), before);
  EXPECT_FLOAT_EQ(Get<RectTransform>("s/area/handle")->anchorMin().x, 0.3f);
  // Left and right keys step a selected slider; its maximum holds.
  s->Select();
  Keys({1, 0});
  EXPECT_FLOAT_EQ(s->value(), 4.0f);
  for (int i = 0; i < 10; ++i) Keys({1, 0});
  EXPECT_FLOAT_EQ(s->value(), 10.0f);
}

}  // namespace
