// Rich text: faux bold copies, even preferred sizes, a tag grammar shared with the generator,
// link rectangles and their pooled children, nested links.

#include <cstring>
#include <set>

#include "InterfaceTestScene.h"
#include "engine/text/TextGenerator.h"
#include "ui/GulText.h"

namespace uitest {
namespace {

class RichText : public InterfaceScene {
 protected:
  GulText* Make(const std::string& text, int size = 24, float width = 380, const std::string& style = "Normal") {
    Build(R"([{"name": "t", "components": [{"type": "RectTransform", "sizeDelta": [)" + std::to_string(width) +
          R"(, 200]}, {"type": "GulText", "fontSize": )" + std::to_string(size) + R"(, "fontStyle": ")" + style +
          R"("}]}])");
    GulText* t = Get<GulText>("t");
    t->SetText(text);
    t->mesh();
    return t;
  }
  static int Quads(GulText* t) { return t->mesh().currentVertCount() / 4; }
  static float QuadX(GulText* t, int q) { return t->mesh().verts()[static_cast<size_t>(q) * 4].position.x; }
};

TEST_F(RichText, FauxBoldCopiesFollowTheFontSize) {
  struct Case {
    int size;
    std::vector<float> shifts;  // of the copies after each bold glyph
  };
  for (const Case& c : {Case{24, {1.0f}}, Case{36, {1.0f, 1.5f}}, Case{12, {0.5f}}}) {
    GulText* t = Make("<b>Hi</b> yo", c.size);
    size_t perBold = 1 + c.shifts.size();
    ASSERT_EQ(Quads(t), static_cast<int>(2 * perBold + 3)) << c.size;
    for (size_t k = 0; k < c.shifts.size(); ++k)
      EXPECT_NEAR(QuadX(t, static_cast<int>(1 + k)) - QuadX(t, 0), c.shifts[k], 1e-4) << c.size;
    // The glyphs after the span are drawn once each.
    EXPECT_GT(QuadX(t, static_cast<int>(2 * perBold)), QuadX(t, static_cast<int>(perBold)));
    SceneGraph::Reset();
  }
  // A bold font style makes every glyph faux bold, from the normal face.
  GulText* t = Make("Hi yo", 24, 380, "Bold");
  EXPECT_EQ(Quads(t), 10);
}

TEST_F(RichText, PreferredSizesAreEvenAndIgnoreTags) {
  for (const char* text : {"Howdy", "Howdy, pardner", "<b>Beans</b> and <link=literal:x>coffee</link>"}) {
    GulText* t = Make(text, 24, 120);
    float w = t->preferredWidth(), h = t->preferredHeight();
    EXPECT_EQ(std::fmod(w, 2.0f), 0.0f) << text;
    EXPECT_EQ(std::fmod(h, 2.0f), 0.0f) << text;
    TextGenerator g;
    float plain = g.GetPreferredWidth(GulText::StrNoBold(text), t->GetGenerationSettings({}));
    EXPECT_GE(w, plain);
    EXPECT_LT(w, plain + 2.0f);
    SceneGraph::Reset();
  }
  EXPECT_EQ(GulText::StrNoBold("<b>a</b> <link=ench:x>b</link>"), "a b");
  EXPECT_EQ(GulText::StrStripLinks("<b>a</b> <link=ench:x>b</link>"), "<b>a</b> b");
}

TEST_F(RichText, StrippersTakeOutBoldAndLinkTagsWhateverTheirLength) {
  const std::string longKey(30000, 'k'), longTail(30000, 'x');
  struct Case {
    std::string text, noBold, noLinks;
  };
  const Case cases[] = {
      {"<b>a</b> <link=ench:x>b</link>", "a b", "<b>a</b> b"},
      {"<link=" + longKey + ">grit</link>", "grit", "grit"},
      {"<link" + longTail, "<link" + longTail, "<link" + longTail},  // no '>': kept as written
      {"a <linkage> b </links> c", "a  b  c", "a  b  c"},
      {"5 < 6 <b>and</b> 7 > 3", "5 < 6 and 7 > 3", "5 < 6 <b>and</b> 7 > 3"},
      {"<B>kept</B> <i>kept</i> <bold>", "<B>kept</B> <i>kept</i> <bold>", "<B>kept</B> <i>kept</i> <bold>"},
      {"<link=a><link=b>in</link></link>", "in", "in"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GulText::StrNoBold(c.text), c.noBold) << c.text.substr(0, 40);
    EXPECT_EQ(GulText::StrStripLinks(c.text), c.noLinks) << c.text.substr(0, 40);
  }
  // The layout of such texts measures them without trouble.
  for (const std::string& text : {"<link=" + longKey + ">grit</link>", "<link" + longTail}) {
    GulText* t = Make(text);
    EXPECT_GT(t->preferredWidth(), 0.0f) << text.substr(0, 40);
    SceneGraph::Reset();
  }
}

TEST_F(RichText, ComparisonsShowAsWrittenAndToolkitTagsTakeNoQuads) {
  struct Case {
    const char* text;
    int quads;
  };
  for (const Case& c : {Case{"5 < 6 and 7 > 3", 15}, Case{"5 < 6", 5}, Case{"a<i>b</i>c", 3},
                        Case{"<color=red>x</color> <size=30>y</size>", 3}, Case{"<q>", 3}}) {
    GulText* t = Make(c.text);
    EXPECT_EQ(Quads(t), c.quads) << c.text;
    // Every quad drawn is the generator's, in order: the last is the generator's last.
    const auto& gv = t->cachedTextGenerator().verts();
    ASSERT_EQ(gv.size(), static_cast<size_t>(c.quads) * 4) << c.text;
    EXPECT_NEAR(QuadX(t, c.quads - 1), gv[gv.size() - 4].position.x / t->pixelsPerUnit(), 1.0f) << c.text;
    SceneGraph::Reset();
  }
}

TEST_F(RichText, LinksGetOneRectanglePerLineAndPooledChildren) {
  GulText* t = Make("Buy <link=literal:beans>beans</link> now");
  ASSERT_EQ(t->linkRecords().size(), 1u);
  EXPECT_EQ(t->linkRecords()[0].rects.size(), 1u);
  ASSERT_EQ(t->transform().childCount(), 1);
  EXPECT_EQ(t->transform().GetChild(0)->gameObject().name(), "link_1");
  EXPECT_EQ(t->linkRecords()[0].links[0]->href, "literal:beans");

  // Two links: children numbered 1 and 2; a changed text takes them back from the pool.
  t->SetText("<link=literal:a>aa</link> and <link=literal:b>bb</link>");
  t->mesh();
  ASSERT_EQ(t->linkRecords().size(), 2u);
  ASSERT_EQ(t->transform().childCount(), 2);
  std::set<std::string> names;
  for (const auto& rec : t->linkRecords()) names.insert(rec.links[0]->gameObject().name());
  EXPECT_EQ(names, (std::set<std::string>{"link_1", "link_2"}));
  t->SetText("<link=literal:c>c</link>");
  t->mesh();
  EXPECT_EQ(t->transform().childCount(), 2) << "no new objects";
  EXPECT_EQ(t->linkPool().size(), 1u);
  EXPECT_FALSE(t->linkPool()[0]->gameObject().activeSelf()) << "the idle one is switched off";
  EXPECT_TRUE(t->linkRecords()[0].links[0]->gameObject().activeSelf());
  EXPECT_EQ(t->linkRecords()[0].links[0]->href, "literal:c");

  // A link that wraps onto a second line: two rectangles, two objects, both with its key.
  GulText* w = Make("<link=literal:long>beans beans beans</link>", 24, 90);
  ASSERT_EQ(w->linkRecords().size(), 1u);
  ASSERT_GE(w->cachedTextGenerator().lines().size(), 2u);
  EXPECT_EQ(w->linkRecords()[0].rects.size(), w->cachedTextGenerator().lines().size());
  EXPECT_EQ(w->transform().childCount(), static_cast<int>(w->cachedTextGenerator().lines().size()));
  for (const auto& l : w->linkRecords()[0].links) EXPECT_EQ(l->href, "literal:long");
  // The link children take their rectangles late in the frame.
  Step();
  Rect want = w->linkRecords()[0].rects[0];
  auto* rt = w->linkRecords()[0].links[0]->GetComponent<RectTransform>();
  EXPECT_NEAR(rt->size().x, want.width, 1e-3);
  EXPECT_NEAR(w->linkRecords()[0].links[0]->transform().localPosition().x, want.x + want.width / 2, 1e-3);
}

TEST_F(RichText, AfterANestedLinkClosesTheOuterOneGoesOn) {
  GulText* t = Make("<link=literal:outer>aa<link=literal:inner>bb</link>cc</link>dd");
  const auto& recs = t->linkRecords();
  ASSERT_EQ(recs.size(), 2u);
  // Quads: a a b b c c d d; the outer rectangle merges aa and cc, the inner holds bb alone.
  float cRight = t->mesh().verts()[5 * 4 + 2].position.x;
  ASSERT_EQ(recs[0].rects.size(), 1u);
  ASSERT_EQ(recs[1].rects.size(), 1u);
  EXPECT_GE(recs[0].rects[0].xMax(), cRight) << "cc belongs to the outer link";
  EXPECT_LT(recs[1].rects[0].xMax(), t->mesh().verts()[4 * 4 + 2].position.x) << "the inner link stops at bb";
  EXPECT_LT(recs[0].rects[0].xMax(), t->mesh().verts()[7 * 4 + 2].position.x) << "dd is in no link";
  // Unbalanced closings draw plain text and open nothing.
  GulText* u = Make("</link></link>x<link=literal:y>y");
  EXPECT_EQ(Quads(u), 2);
  EXPECT_TRUE(u->linkRecords().back().rects.empty());
}

}  // namespace
}  // namespace uitest
