// The log view: lines fill the first text element and then copies of it at the character limit,
// a long line splits at its line feeds, a trim of the log redraws the kept lines from the start,
// and the view scrolls to the bottom the frame after lines arrive.

#include <gtest/gtest.h>

#include <string>

#include "data/log/MLog.h"
#include "data/log/ModelLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIReflect.h"

namespace {

// A small canvas is built with one log view in it. Tests add lines to the shared MLog, call Update
// by hand as one frame each, and read the view's text elements back.
class ModelLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template names its components by type, so the types are registered before it is parsed
    // and instantiated.
    engine::RegisterUIComponents();
    engine::ComponentRegistry::Register<ModelLog>("ModelLog");
    engine::Canvas::SetRenderSize(400, 300);
    // The view is 300 by 100 and the content is anchored to its top edge with the pivot there too,
    // so the content grows downwards as text arrives. The ModelLog finds its scroll rect and first
    // text element through paths below the canvas.
    auto tmpl = engine::Template::Parse(R"({"name": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [{"name": "log", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]},
          {"type": "ScrollRect", "content": "log/content", "horizontal": false},
          {"type": "ModelLog", "scrollRect": "log", "textArea": "log/content/text"}],
        "children": [{"name": "content", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
            {"type": "VerticalLayoutGroup", "childForceExpandHeight": false}, {"type": "ContentSizeFitter", "verticalFit": 2}],
          "children": [{"name": "text", "components": [{"type": "RectTransform"}, {"type": "Text", "fontSize": 12}]}]}]}]})",
                                        "log");
    // A fatal check, as the next line dereferences the template.
    ASSERT_NE(tmpl, nullptr);
    root = engine::Instantiate(*tmpl);
    view = root->transform().Find("log")->gameObject().GetComponent<ModelLog>();
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    engine::Resets::RunAll();
  }
  std::string TextOf(size_t i) const {
    // The view's list holds handles that can go empty, so a destroyed element reads as "<gone>"
    // instead of being dereferenced.
    auto* t = view->texts().at(i).get();
    return t ? t->text() : "<gone>";
  }
  engine::GameObject* root = nullptr;
  ModelLog* view = nullptr;
};

TEST_F(ModelLogTest, LinesFillTheFirstElementThenCopiesAtTheLimit) {
  // A tiny limit lets a few short lines reach the point where a copy is made.
  view->maxCharactersPerArea = 20;
  MLog::Instance().AddLine("one");
  MLog::Instance().AddLine("");
  MLog::Instance().AddLine("two");
  view->Update();
  ASSERT_EQ(view->texts().size(), 1u);
  EXPECT_EQ(TextOf(0), "one\ntwo") << "empty lines are skipped";
  MLog::Instance().AddLine("0123456789abcd");  // 7 + 14 > 19: a new element
  view->Update();
  ASSERT_EQ(view->texts().size(), 2u);
  EXPECT_EQ(TextOf(1), "0123456789abcd");
  // The copy is a sibling of the first element, so the same layout group stacks it below.
  EXPECT_EQ(view->texts()[1]->transform().parent(), view->texts()[0]->transform().parent());
  // The count follows the lines of the log and not those drawn, so the skipped empty line is
  // included.
  EXPECT_EQ(view->linesShown(), 4);
}

TEST_F(ModelLogTest, ALongLineSplitsAtItsLineFeedsOrGoesWhole) {
  std::string noFeeds(2500, 'x');
  MLog::Instance().AddLine("start");
  MLog::Instance().AddLine(noFeeds);
  view->Update();
  // "start" stays alone in the first element, as the long line does not fit behind it.
  ASSERT_EQ(view->texts().size(), 2u);
  EXPECT_EQ(TextOf(1), noFeeds) << "no split point: the whole line in one fresh element";
  std::string a(1500, 'a'), b(1500, 'b'), c(300, 'c');
  MLog::Instance().AddLine(a + "\n" + b + "\n" + c);
  view->Update();
  // The pieces are packed anew: a and b with a line feed would make 3001 characters and are
  // parted, while b and c make 1801 and share an element.
  ASSERT_EQ(view->texts().size(), 4u);
  EXPECT_EQ(TextOf(2), a);
  EXPECT_EQ(TextOf(3), b + "\n" + c);
}

TEST_F(ModelLogTest, TrimRedrawsTheKeptLinesFromTheStart) {
  for (int i = 0; i < 799; ++i) MLog::Instance().AddLine("line " + std::to_string(i));
  view->Update();
  size_t before = view->texts().size();
  // The redraw is only worth checking if copies exist before the trim.
  EXPECT_GT(before, 1u);
  int version = MLog::Instance().cleanupVersion;
  MLog::Instance().AddLine("line 799");
  EXPECT_EQ(MLog::Instance().lines(), 300);
  // The 800th line trims the log to 300, and the raised version marks that the old line numbers no
  // longer hold.
  EXPECT_EQ(MLog::Instance().cleanupVersion, version + 1);
  view->Update();
  EXPECT_EQ(view->linesShown(), 300);
  EXPECT_EQ(TextOf(0).rfind("line 500\nline 501", 0), 0u) << TextOf(0).substr(0, 30);
  std::string all;
  for (size_t i = 0; i < view->texts().size(); ++i) all += TextOf(i) + "\n";
  EXPECT_NE(all.find("line 799"), std::string::npos);
  EXPECT_EQ(all.find("line 499\n"), std::string::npos);
  // Destroyed objects stay in the tree until they are flushed, so without this the old copies
  // would still be counted below.
  engine::SceneGraph::instance().FlushDestroyed();
  size_t texts = 0;
  // Passing true includes inactive objects, so a copy that was merely hidden would be found as
  // well.
  for (auto* t : root->GetComponentsInChildren<engine::Text>(true)) texts += t ? 1 : 0;
  EXPECT_EQ(texts, view->texts().size()) << "the copies made before the trim are gone";
}

TEST_F(ModelLogTest, ScrollsToTheBottomTheFrameAfterLinesArrive) {
  auto* scroll = root->transform().Find("log")->gameObject().GetComponent<engine::ScrollRect>();
  for (int i = 0; i < 40; ++i) MLog::Instance().AddLine("line " + std::to_string(i));
  view->Update();
  // The layout runs here and gives the content its new height. The position is still 1, the top,
  // as the first Update has not scrolled.
  engine::Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f) << "not yet";
  // The second Update finds the height settled and moves to 0, the bottom.
  view->Update();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3f);
}

}  // namespace
