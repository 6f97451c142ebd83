// Interface layout from template files: anchors fixed and stretched, groups with padding and
// spacing, the grid, fitters and nested canvases lay out to the expected rectangles; the pure
// layout maths on its own; canvas groups multiply opacity down the tree.

#include <gtest/gtest.h>

#include "engine/UITestScene.h"
#include "engine/render/SortingLayer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutFitters.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::RectNear;

namespace {

// Feeds template text through the full layout pass and compares world rectangles, then checks the
// layout arithmetic and the draw list separately. The table cases share one parameterised test:
// the fixture builds the children under the root canvas, forces a layout, and the object at the
// path is measured. Scenes that change after building use a second fixture and must ask for a new
// layout before measuring. The maths tests need no scene, as they pass plain numbers to the
// placement functions.
struct LayoutCase {
  const char* what;
  const char* children;  // under a 400 x 300 root canvas
  // Looked up from the root canvas, so the canvas's own name is not part of it.
  const char* path;
  Rect expected;         // world rectangle, y up from the bottom
  // GoogleTest finds this by argument lookup and prints the description for a failing case instead
  // of the raw bytes of the struct.
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }
};

// A fixed-size panel in the middle of the canvas holding the given children and components.
std::string Panel(const char* size, const char* components, const char* children) {
  // The components text is pasted straight after the RectTransform, so it must be empty or start
  // with a comma, and the children must be a whole JSON array. A [200, 200] panel is centred on
  // (200, 150) and covers x 100 to 300 and y 50 to 250.
  return std::string(R"([{"name": "panel", "components": [{"type": "RectTransform", "sizeDelta": )") + size + "}" + components +
         R"(], "children": )" + children + "}]";
}

const char* kRows3 = R"([
  {"name": "a", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 20}]},
  {"name": "b", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 20}]},
  {"name": "c", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 20}]}])";

// The rows start at 250 - 10 = 240 and step down by 20 + 5, so the third has its top at 190 and
// its bottom at 170. Their width is 200 less both paddings, 180. Without forced expansion they
// keep their preferred height of 20.
const std::string kVertical = Panel("[200, 200]", R"(, {"type": "VerticalLayoutGroup", "spacing": 5,
    "padding": {"left": 10, "right": 10, "top": 10, "bottom": 10}, "childForceExpandHeight": false})", kRows3);

// The panel covers x 50 to 350. The padding puts the first child at 60 and the second at 60 + 50 +
// 10 = 120. The spare 300 - 20 - 10 - 100 = 170 goes to the flexible child, which grows from 50 to
// 220.
const std::string kHorizontal = Panel("[300, 50]", R"(, {"type": "HorizontalLayoutGroup", "spacing": 10,
    "padding": {"left": 10, "right": 10}, "childForceExpandWidth": false})", R"([
  {"name": "fixed", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredWidth": 50}]},
  {"name": "flex", "components": [{"type": "RectTransform"},
     {"type": "LayoutElement", "preferredWidth": 50, "flexibleWidth": 1}]}])");

// Two cells and one gap fill the 220 exactly, so four children make two rows of two. The panel's
// lower left is (90, 40), which puts the right column at x = 90 + 120 = 210 and the upper row at y
// = 160.
const std::string kGrid = Panel("[220, 220]", R"(, {"type": "GridLayoutGroup", "cellSize": [100, 100], "spacing": [20, 20]})",
                                R"([{"name": "g0", "components": [{"type": "RectTransform"}]},
                                    {"name": "g1", "components": [{"type": "RectTransform"}]},
                                    {"name": "g2", "components": [{"type": "RectTransform"}]},
                                    {"name": "g3", "components": [{"type": "RectTransform"}]}])");

// The height of 0 is replaced by the fitter with 30 + 10 + 30 = 70. Because the pivot and anchors
// sit at the top, the list grows downwards from y = 300 to 230.
const std::string kFitted = R"([{"name": "list", "components": [
    {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [100, 0]},
    {"type": "VerticalLayoutGroup", "spacing": 10, "childForceExpandHeight": false},
    {"type": "ContentSizeFitter", "verticalFit": 2}],
  "children": [
    {"name": "r0", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 30}]},
    {"name": "r1", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredHeight": 30}]}]}])";

// At a ratio of 2 the full width of 200 allows a height of 100, centred in the square panel
// between y 100 and 200.
const std::string kAspect = Panel("[200, 200]", "", R"([{"name": "pic", "components": [{"type": "RectTransform"},
    {"type": "AspectRatioFitter", "aspectMode": 3, "aspectRatio": 2}]}])");

// The popup is stretched over the panel and 20 smaller each way, which leaves a margin of 10 on
// each side. Its child is measured against the popup's rectangle, not the root canvas's.
const std::string kNested = Panel("[200, 100]", "", R"([{"name": "popup", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]},
    {"type": "Canvas", "overrideSorting": true, "sortingOrder": 5}],
  "children": [{"name": "inner", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 10]}]}]}])");

// The table keeps c_str() pointers into the strings above. They must be defined earlier in this
// file, so that they are initialised first, and must not be changed afterwards.
const LayoutCase kCases[] = {
    {"fixed anchors in the middle, moved", R"([{"name": "box", "components": [
       {"type": "RectTransform", "sizeDelta": [100, 50], "anchoredPosition": [10, 20]}]}])",
     "box", {160, 145, 100, 50}},
    {"stretched anchors with a size delta", R"([{"name": "box", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -40]}]}])",
     "box", {10, 20, 380, 260}},
    {"top-left corner with a top-left pivot", R"([{"name": "box", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "anchoredPosition": [5, -5], "sizeDelta": [50, 30]}]}])",
     "box", {5, 265, 50, 30}},
    {"stretched on x only, under a scaled parent", R"([{"name": "p", "scale": 2, "components": [
       {"type": "RectTransform", "sizeDelta": [100, 50]}], "children": [{"name": "bar", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 10]}]}]}])",
     "p/bar", {100, 100, 200, 20}},
    {"vertical group: first row under the top padding", kVertical.c_str(), "panel/a", {110, 220, 180, 20}},
    {"vertical group: rows follow with the spacing", kVertical.c_str(), "panel/c", {110, 170, 180, 20}},
    {"horizontal group: a fixed child", kHorizontal.c_str(), "panel/fixed", {60, 125, 50, 50}},
    {"horizontal group: the flexible child takes the spare room", kHorizontal.c_str(), "panel/flex", {120, 125, 220, 50}},
    {"grid: the fourth cell is lower right", kGrid.c_str(), "panel/g3", {210, 40, 100, 100}},
    {"grid: the second cell is upper right", kGrid.c_str(), "panel/g1", {210, 160, 100, 100}},
    {"content-size fitter: the list is as tall as its rows", kFitted.c_str(), "list", {150, 230, 100, 70}},
    {"content-size fitter: the second row", kFitted.c_str(), "list/r1", {150, 230, 100, 30}},
    {"aspect fitter fits a 2:1 picture in a square", kAspect.c_str(), "panel/pic", {100, 100, 200, 100}},
    {"nested canvas keeps its own rectangle", kNested.c_str(), "panel/popup", {110, 110, 180, 80}},
    {"inside a nested canvas", kNested.c_str(), "panel/popup/inner", {110, 110, 180, 10}},
};

class UILayout : public uitest::UIScene, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UILayout, TemplateLaysOutToTheExpectedRectangle) {
  const LayoutCase& c = GetParam();
  // Build has already forced a layout when it returns, so the rectangle can be read straight away.
  ASSERT_NE(Build(c.children), nullptr);
  EXPECT_TRUE(RectNear(WorldRect(c.path), c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, UILayout, ::testing::ValuesIn(kCases));

// A parameterised fixture needs a case for each run, so the tests with a single scene of their own
// use this plain one.
class UILayoutScene : public uitest::UIScene {};

TEST_F(UILayoutScene, ARowAddedLaterJoinsTheGroupAtTheNextUpdate) {
  Build(kFitted);
  // The parent is given at creation, so the row is already the list's last child when its
  // components are added.
  GameObject* row = GameObject::Create("r2", &Find("list")->transform());
  row->AddComponent<RectTransform>();
  row->AddComponent<LayoutElement>()->SetPreferredHeight(30);
  Canvas::ForceUpdateCanvases();
  // Three rows of 30 and two gaps of 10 make 110. The top stays at 300, so the bottom edge moves
  // from 230 to 190.
  EXPECT_TRUE(RectNear(WorldRect("list"), {150, 190, 100, 110}));
  EXPECT_TRUE(RectNear(WorldRect("list/r2"), {150, 190, 100, 30}));
  // Hiding a row takes it out of the group.
  Find("list/r0")->SetActive(false);
  Canvas::ForceUpdateCanvases();
  // With r0 hidden, r1 becomes the first row and moves up to the top of the canvas, 270 to 300.
  EXPECT_TRUE(RectNear(WorldRect("list/r1"), {150, 270, 100, 30}));
}

TEST_F(UILayoutScene, ImmediateRebuildOfOneSubtreeAndTextHeightFromItsWidth) {
  Build(R"([{"name": "col", "components": [{"type": "RectTransform", "sizeDelta": [120, 10]},
      {"type": "VerticalLayoutGroup", "childForceExpandHeight": false},
      {"type": "ContentSizeFitter", "verticalFit": 2}],
    "children": [{"name": "label", "components": [{"type": "RectTransform"},
      {"type": "Text", "fontSize": 14, "text": "one"}]}]}])");
  // Build has laid the column out with its short label. A height above the template's 10 shows
  // that the fitter took it from the text.
  float oneLine = WorldRect("col").height;
  EXPECT_GT(oneLine, 10.0f);
  Get<Text>("col/label")->SetText("a much longer line of text that has to wrap in the column");
  // No canvas update is forced between the new text and the measurement, so the new height is
  // expected from this call on the column alone.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*Get<RectTransform>("col"));
  EXPECT_GE(WorldRect("col").height, 3 * oneLine - 1) << "wrapped lines make the column taller at once";
}

TEST(UILayoutMath, AxisPlacementWithAndWithoutSizeControl) {
  using namespace LayoutMath;
  AxisParams p;
  p.size = 100;
  p.padding.left = 10;
  p.spacing = 5;
  p.controlSize = true;
  // Each child is minimum, preferred, flexible and its own current size. The last is 0 here
  // because the group sets the sizes.
  std::vector<ChildSizes> kids = {{10, 20, 0, 0}, {10, 20, 1, 0}};
  auto placed = Place(p, kids);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(placed[0].pos, 10);
  EXPECT_FLOAT_EQ(placed[0].size, 20);
  // 10 of padding, 20 for the first child and 5 of spacing. The preferred total of 55 leaves 45 of
  // the 100 spare.
  EXPECT_FLOAT_EQ(placed[1].pos, 35);
  EXPECT_FLOAT_EQ(placed[1].size, 65);  // the spare 45 goes to the flexible child
  // Too little room: sizes go from preferred towards minimum in proportion.
  p.size = 10 + 5 + 15;  // totals: min 35, preferred 55
  // The room of 30 is below even the minimum total of 35, so shrinking stops at the minimum of 10
  // and the children run past the end.
  placed = Place(p, kids);
  EXPECT_FLOAT_EQ(placed[0].size, 10);
  // Not controlling sizes, centred across: children keep their sizes.
  AxisParams across;
  across.size = 50;
  across.along = false;
  across.alignment = 0.5f;
  placed = Place(across, {{0, 0, 0, 20}});
  // Half of the free 50 - 20 goes before the child.
  EXPECT_FLOAT_EQ(placed[0].pos, 15);
  EXPECT_FLOAT_EQ(placed[0].size, 20);
  // Totals depend on padding, spacing and children, not on the size of 30 set above: 10 + 5 + 2 x
  // 10 is the minimum, 10 + 5 + 2 x 20 the preferred size.
  AxisTotals t = Totals(p, kids);
  EXPECT_FLOAT_EQ(t.min, 35);
  EXPECT_FLOAT_EQ(t.preferred, 55);
  EXPECT_FLOAT_EQ(t.flexible, 1);
}

TEST(UILayoutMath, GridCornersAndFixedColumns) {
  using namespace LayoutMath;
  GridParams g;
  g.size = {300, 300};
  g.cellSize = {100, 100};
  g.constraint = GridConstraint::FixedColumnCount;
  // Three columns would fit in the 300, but the constraint holds it to two, so three cells need
  // two rows.
  g.constraintCount = 2;
  g.startCorner = GridCorner::LowerRight;
  auto cells = GridPlace(g, 3);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], (Vec2{100, 100}));  // two rows used: the first cell is the lower right one
  // The third cell starts the second row, which lies above the first when filling from a lower
  // corner. Offsets count from the top left, y downwards.
  EXPECT_EQ(cells[2], (Vec2{100, 0}));
  EXPECT_FLOAT_EQ(GridTotals(g, 3, 1).preferred, 200);
}

TEST_F(UILayoutScene, CanvasGroupsMultiplyAlphaAndCanStopIt) {
  Build(R"([{"name": "outer", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0.5}],
     "children": [{"name": "mid", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0.5}],
       "children": [{"name": "img", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                    {"name": "own", "components": [{"type": "RectTransform"},
                       {"type": "CanvasGroup", "alpha": 0.8, "ignoreParentGroups": true}, {"type": "Image"}]}]}]}])");
  auto list = UISystem::BuildDrawList();
  // The groups scale opacity but draw nothing themselves, so the list holds just the two images,
  // in tree order.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FLOAT_EQ(list[0].alpha, 0.25f);
  EXPECT_FLOAT_EQ(list[1].alpha, 0.8f);
  // The direct query must agree with the draw list: 0.5 x 0.5 for the first image, and the group's
  // own 0.8 where the parents are ignored.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(*Find("outer/mid/img")), 0.25f);
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(*Find("outer/mid/own")), 0.8f);
}

TEST_F(UILayoutScene, NestedCanvasThatOverridesSortingDrawsAfterLaterSiblings) {
  Build(R"([{"name": "a", "components": [{"type": "RectTransform"}],
              "children": [{"name": "pop", "components": [{"type": "RectTransform"},
                 {"type": "Canvas", "overrideSorting": true, "sortingOrder": 1}, {"type": "Image"}]}]},
            {"name": "b", "components": [{"type": "RectTransform"}, {"type": "Image"}]}])");
  auto list = UISystem::BuildDrawList();
  ASSERT_EQ(list.size(), 2u);
  // In tree order a/pop would come before b. Its canvas overrides sorting with order 1, which puts
  // it after the content of the root canvas.
  EXPECT_EQ(&list[0].graphic->gameObject(), Find("b"));
  EXPECT_EQ(&list[1].graphic->gameObject(), Find("a/pop"));
  // A sorter can place a canvas by layer: a later layer wins over a higher order.
  auto* pop = Get<Canvas>("a/pop");
  // The high order alone would keep the popup last. The layer set next is compared first, so b
  // ends up on top.
  pop->SetSortingOrder(100);
  Get<Canvas>("")->SetSortingLayerName("Foreground");
  EXPECT_EQ(Get<Canvas>("")->sortingLayerID, SortingLayer::NameToID("Foreground"));
  list = UISystem::BuildDrawList();
  EXPECT_EQ(&list[1].graphic->gameObject(), Find("b"));
}

}  // namespace

namespace {

TEST_F(UILayoutScene, EnumerationsReadByNameOrNumberAndBadOnesWarn) {
  // Names and numbers are mixed on purpose. The unknown fit sits beside a valid one, which must
  // still be read.
  Build(R"([{"name": "t", "components": [{"type": "RectTransform"},
      {"type": "Text", "alignment": "MiddleCenter", "fontStyle": "Bold", "horizontalOverflow": 1}]},
    {"name": "f", "components": [{"type": "RectTransform"}, {"type": "ContentSizeFitter", "verticalFit": "PreferredSize",
      "horizontalFit": "Sideways"}]}])");
  auto* t = Get<Text>("t");
  EXPECT_EQ(t->alignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(t->fontStyle(), FontStyle::Bold);
  EXPECT_EQ(t->horizontalOverflow(), Text::HorizontalWrapMode::Overflow);
  auto* f = Get<ContentSizeFitter>("f");
  EXPECT_EQ(f->verticalFit(), ContentSizeFitter::FitMode::PreferredSize);
  EXPECT_EQ(f->horizontalFit(), ContentSizeFitter::FitMode::Unconstrained) << "an unknown name leaves the default";
}

}  // namespace
