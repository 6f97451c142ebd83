// The tooltip: key resolution, showing and hiding as links are entered and left, and the panel's
// place above or below its target inside the tooltip's area.

#include "InterfaceTestScene.h"
#include "ui/GulText.h"

namespace uitest {
namespace {

class TooltipScene : public InterfaceScene {
 protected:
  void SetUp() override {
    InterfaceScene::SetUp();
    Build(R"([{"name": "tip", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Tooltip", "tipText": "tip/panel/text", "tipRect": "tip/panel"}],
      "children": [{"name": "panel", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]}],
        "children": [{"name": "text", "components": [{"type": "RectTransform"}, {"type": "GulText"}]}]}]}])");
    tip = Tooltip::instance;
  }
  Tooltip* tip = nullptr;
};

TEST_F(TooltipScene, KeysResolveToTextOrHideThePanel) {
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->shown()) << "hidden when created";
  ModelManager::Instance().Parse(R"({"buckets": {"ench_grit": ["Grit holds.", "Twice."]}})", false);
  EXPECT_EQ(Tooltip::StrResolveTooltip("literal:a <link=x>b</link>"), "a b");
  EXPECT_EQ(Tooltip::StrResolveTooltip("literal:<b>bold</b>"), "<b>bold</b>");
  EXPECT_EQ(Tooltip::StrResolveTooltip("ench:grit"), "Grit holds.\nTwice.");
  EXPECT_EQ(Tooltip::StrResolveTooltip("ench:foo"), "");
  EXPECT_EQ(Tooltip::StrResolveTooltip("other:x"), "");

  Rect r{50, 20, 30, 10};
  Tooltip::ShowTip("literal:a <link=x>b</link>", r);
  ASSERT_TRUE(tip->shown());
  EXPECT_EQ(tip->tipText->text(), "a b");
  Tooltip::ShowTip("ench:foo", r);
  EXPECT_FALSE(tip->shown()) << "a key without text hides the panel";
  Tooltip::ShowTip("ench:grit", r);
  EXPECT_EQ(tip->tipText->text(), "Grit holds.\nTwice.");
  Tooltip::ShowTip("", r);
  EXPECT_FALSE(tip->shown());
}

TEST_F(TooltipScene, MovingBetweenLinksOfOneKeyHidesWhenTheExitComesLast) {
  Rect a{50, 20, 30, 10}, b{100, 20, 30, 10};
  Tooltip::ShowTip("literal:x", a);
  Tooltip::ShowTip("literal:x", b);
  Tooltip::HideTip("literal:x", a);
  EXPECT_FALSE(tip->shown());
  Tooltip::ShowTip("literal:x", a);
  Tooltip::ShowTip("literal:y", b);
  Tooltip::HideTip("literal:x", a);
  EXPECT_TRUE(tip->shown());
  EXPECT_EQ(tip->key(), "literal:y");
  // A refresh only applies to the target shown now.
  Tooltip::UpdateTip("literal:z", a);
  EXPECT_EQ(tip->key(), "literal:y");
  Tooltip::UpdateTip("literal:z", b);
  EXPECT_EQ(tip->tipText->text(), "z");
}

TEST_F(TooltipScene, ThePanelGoesAboveOrBelowAndStaysOnScreen) {
  struct Case {
    Rect target;
    Rect panel;  // world rectangle wanted
  };
  // Canvas 400 x 300: targets in the lower half get the panel on their top edge, in the upper
  // half under their bottom edge; near the right edge it is pushed left.
  for (const Case& c : {Case{{50, 20, 30, 10}, {50, 30, 100, 40}}, Case{{50, 260, 30, 10}, {50, 220, 100, 40}},
                        Case{{380, 20, 15, 10}, {300, 30, 100, 40}}, Case{{60, 280, 30, 15}, {60, 240, 100, 40}}}) {
    Tooltip::ShowTip("literal:hi", c.target);
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(RectNear(WorldRect("tip/panel"), c.panel)) << c.target.x << "," << c.target.y;
    tip->Hide();
  }
}

TEST_F(TooltipScene, LinksShowTheirKeyWhilePointedAt) {
  GameObject* t = GameObject::Create("t", &m_root->transform(), false);
  t->AddComponent<RectTransform>()->SetSizeDelta({300, 60});
  auto* text = t->AddComponent<GulText>();
  t->SetActive(true);
  text->SetText("Look: <link=literal:beans>beans</link>");
  Canvas::ForceUpdateCanvases();
  text->mesh();  // drawing builds the mesh and its link rectangles
  Step();
  ASSERT_EQ(text->linkRecords().size(), 1u);
  Rect want = text->linkRecords()[0].rects[0];
  Vec3 centre = t->transform().TransformPoint({want.x + want.width / 2, want.y + want.height / 2, 0});
  Frame({centre.x, centre.y}, false);
  EXPECT_TRUE(tip->shown());
  EXPECT_EQ(tip->tipText->text(), "beans");
  Frame({5, 5}, false);
  EXPECT_FALSE(tip->shown());
  // Forcing shows one link's tip at a time, without the pointer.
  Link* link = text->linkRecords()[0].links[0].get();
  link->Force();
  EXPECT_TRUE(tip->shown());
  Link::UnforceTooltip();
  EXPECT_FALSE(tip->shown());
  EXPECT_EQ(Link::s_linkForced, nullptr);
}

}  // namespace
}  // namespace uitest
