// Text measurement: the widest of several strings laid out in a text component's settings, mark-up
// taking no width, units and wrapping at the component's width.

#include <gtest/gtest.h>

#include "data/text/TextExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/text/TextMeasure.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

class TextExtensionsTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Resets::RunAll(); }
  // A text of size 20 in a rectangle of the given width; no wrapping unless asked.
  engine::Text& Label(float width = 400, bool wrap = false) {
    auto* go = engine::GameObject::Create("label");
    go->AddComponent<engine::RectTransform>()->SetSizeDelta({width, 40});
    auto* t = go->AddComponent<engine::Text>();
    t->SetFontSize(20);
    t->SetHorizontalOverflow(wrap ? engine::Text::HorizontalWrapMode::Wrap : engine::Text::HorizontalWrapMode::Overflow);
    return *t;
  }
  static float Pixels(const char* s) {
    engine::TextSettings ts;
    ts.fontSize = 20;
    ts.wrap = false;
    return engine::TextMeasure::PreferredWidthPixels(ts, s);
  }
};

TEST_F(TextExtensionsTest, DxMaxIsTheWidestString) {
  engine::Text& t = Label();
  float shortW = Pixels("Hat");
  float longW = Pixels("A much longer option");
  ASSERT_GT(shortW, 0.0f);
  ASSERT_GT(longW, shortW);
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(t, {"Hat", "A much longer option", "Beans"}), longW);
  EXPECT_EQ(TextExtensions::DxMax(t, {}), 0.0f);
}

TEST_F(TextExtensionsTest, MarkupTakesNoWidth) {
  engine::Text& t = Label();
  EXPECT_EQ(TextExtensions::StrNoMarkup("<b>Bold</b> and <link=ench:grit>grit</link>"), "Bold and grit");
  EXPECT_EQ(TextExtensions::StrNoMarkup("<color=blue>kept</color>"), "<color=blue>kept</color>");
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(t, {"<b>Meat</b>"}), Pixels("Meat"));
  // The toolkit's own tags are the generator's: they take no width either.
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(t, {"<color=blue>Meat</color>"}), Pixels("Meat"));
}

TEST_F(TextExtensionsTest, UnitsAndWrapping) {
  // Under a canvas scaled by 2 the text is laid out at twice the pixels and measured back in
  // units: about its width at the unscaled size.
  auto* canvasGo = engine::GameObject::Create("canvas");
  canvasGo->AddComponent<engine::RectTransform>();
  auto* canvas = canvasGo->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
  canvas->scaleFactor = 2.0f;
  engine::Text& scaled = Label();
  scaled.transform().SetParent(&canvasGo->transform());
  EXPECT_NEAR(TextExtensions::DxMax(scaled, {"Close Menu"}), Pixels("Close Menu"), 2.0f);

  float oneWord = Pixels("Tumbleweed");
  engine::Text& wrapped = Label(oneWord + 1.0f, true);
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(wrapped, {"Tumbleweed Tumbleweed Tumbleweed"}), oneWord);
  // Line feeds break lines whatever the wrap setting.
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(Label(), {"Tumbleweed\nHat"}), oneWord);
}

TEST_F(TextExtensionsTest, MissingFontMeasuresZero) {
  engine::Text& t = Label();
  t.SetFont("NoSuchFont");
  EXPECT_EQ(TextExtensions::DxMax(t, {"anything"}), 0.0f);
}

}  // namespace
