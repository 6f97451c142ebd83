// Focus navigation between interface controls: the neighbour chosen in each direction, wrap-around,
// next-in-line, and the root, ignore and interactable filters.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/SelectableExtensionMethods.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

using engine::GameObject;
using engine::Selectable;
namespace SEM = engine::SelectableExtensionMethods;

namespace {

class SelectableNavigation : public ::testing::Test {
 protected:
  void TearDown() override { engine::Resets::RunAll(); }

  // A control of w x h centred at (x, y).
  Selectable* Make(const std::string& name, float x, float y, float w = 100, float h = 40, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    go->transform().SetLocalPosition({x, y, 0});
    auto* s = go->AddComponent<Selectable>();
    s->rect = {-w / 2, -h / 2, w, h};
    return s;
  }
};

}  // namespace

TEST_F(SelectableNavigation, ColumnWithWrapAround) {
  std::vector<Selectable*> column;
  for (int i = 0; i < 5; ++i) column.push_back(Make("b" + std::to_string(i), 0, -50.0f * i));

  EXPECT_EQ(SEM::SelNavDown(column[0], nullptr), column[1]);
  EXPECT_EQ(SEM::SelNavUp(column[3], nullptr), column[2]);
  EXPECT_EQ(SEM::SelNavDown(column[4], nullptr), nullptr);
  EXPECT_EQ(SEM::SelNavDownWrap(column[4]), column[0]);
  EXPECT_EQ(SEM::SelNavUpWrap(column[0]), column[4]);
  EXPECT_EQ(SEM::SelNavDownWrap(column[2]), column[3]);  // no wrap when a neighbour exists
}

TEST_F(SelectableNavigation, SingleControlWrapsToItself) {
  Selectable* only = Make("only", 0, 0);
  EXPECT_EQ(SEM::SelNavDownWrap(only), only);
  EXPECT_EQ(SEM::SelNavLeft(only, nullptr), nullptr);
}

TEST_F(SelectableNavigation, SidewaysCandidateOnlyWithoutWrap) {
  Selectable* a0 = Make("a0", 0, 0);
  Selectable* a1 = Make("a1", 150, 0);
  Make("b0", 0, -60);
  Make("b1", 150, -60);
  Selectable* b2 = Make("b2", 300, -60);

  EXPECT_EQ(SEM::SelNavRight(a0, nullptr), a1);
  EXPECT_EQ(SEM::SelNavRight(a1, nullptr), b2);   // sideways: beyond a1's right edge in the other row
  EXPECT_EQ(SEM::SelNavRightWrap(a1), a0);        // wraps to the leftmost of the same row
  EXPECT_EQ(SEM::SelNavLeftWrap(a0), a1);
}

TEST_F(SelectableNavigation, OverlappingBeatsNearerSidewaysAndTiesGoToSmallerCross) {
  Selectable* origin = Make("origin", 0, 0);
  Make("side", 200, 60);                       // nearer, but it does not overlap
  Selectable* above = Make("above", 0, 300);  // far, but in line
  EXPECT_EQ(SEM::SelNavUp(origin, nullptr), above);

  Selectable* left = Make("left", -30, 100);
  Make("right", 30, 100);
  EXPECT_EQ(SEM::SelNavUp(origin, nullptr), left);  // same distance: the one further left
}

TEST_F(SelectableNavigation, SidewaysRankedByAlongPlusAcross) {
  Selectable* origin = Make("origin", 0, 0);
  Make("far", 400, 100);
  Selectable* nearer = Make("near", 200, 100);
  EXPECT_EQ(SEM::SelNavRight(origin, nullptr), nearer);
}

TEST_F(SelectableNavigation, NextInLineIgnoresCrossOffset) {
  Selectable* origin = Make("origin", 0, 0);
  Selectable* offLine = Make("offline", 500, -60);  // not overlapping, but nearest along
  Make("inline", 0, -200);
  EXPECT_EQ(SEM::SelNavNextDown(origin), offLine);
  EXPECT_NE(SEM::SelNavDownWrap(origin), offLine);
}

TEST_F(SelectableNavigation, RootIgnoreAndInteractableFilters) {
  GameObject* panel = GameObject::Create("panel");
  Selectable* origin = Make("origin", 0, 0, 100, 40, panel);
  Selectable* outside = Make("outside", 0, -50);
  Selectable* inside = Make("inside", 0, -100, 100, 40, panel);

  EXPECT_EQ(SEM::SelNavDown(origin, nullptr), outside);
  EXPECT_EQ(SEM::SelNavDown(origin, panel), inside);

  std::vector<GameObject*> ignore{&outside->gameObject()};
  EXPECT_EQ(SEM::SelNavDown(origin, nullptr, &ignore), inside);

  inside->interactable = false;
  EXPECT_EQ(SEM::SelNavDown(origin, panel), nullptr);

  outside->gameObject().SetActive(false);
  EXPECT_EQ(SEM::SelNavDown(origin, nullptr), nullptr);
}

TEST_F(SelectableNavigation, EngineNavigationForms) {
  Selectable* a = Make("a", 0, 0);
  Selectable* b = Make("b", 0, -50);
  Selectable* c = Make("c", 300, 0);
  EXPECT_EQ(SEM::SelNavDown(a), b);  // automatic
  EXPECT_EQ(SEM::SelNavRight(a), c);
  a->navigation.mode = Selectable::Navigation::Mode::Explicit;
  a->navigation.selectOnDown = c;
  EXPECT_EQ(SEM::SelNavDown(a), c);
  EXPECT_EQ(SEM::SelNavUp(a), nullptr);
  a->navigation.mode = Selectable::Navigation::Mode::None;
  EXPECT_EQ(SEM::SelNavDown(a), nullptr);
  EXPECT_EQ(SEM::SelNavDown(nullptr), nullptr);
}

TEST_F(SelectableNavigation, ControlsSizedByTheirRectTransformFindTheirNeighbours) {
  // Interface controls carry their size on a RectTransform, not in the rect field: a search that
  // read the empty rect took the control itself as its own nearest neighbour.
  auto make = [](const std::string& name, float y) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta({300, 40});
    rt->SetAnchoredPosition({0, y});
    return go->AddComponent<Selectable>();
  };
  Selectable* top = make("top", 0);
  Selectable* bottom = make("bottom", -70);
  EXPECT_EQ(SEM::SelNavDown(top, nullptr), bottom);
  EXPECT_EQ(SEM::SelNavNextDown(top), bottom);
  EXPECT_EQ(SEM::SelNavDownWrap(bottom), top);
  EXPECT_EQ(SEM::SelNavUp(top, nullptr), nullptr);
}
