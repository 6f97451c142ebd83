// Text measurement: the widest of several strings, mark-up taking no width, units and wrapping.

#include <gtest/gtest.h>

#include "data/TextExtensions.h"
#include "engine/text/TextMeasure.h"

namespace {
engine::TextSettings Settings() {
  engine::TextSettings s;
  s.font = "DejaVuSans";
  s.fontSize = 20;
  s.wrap = false;
  return s;
}
}  // namespace

TEST(TextExtensions, DxMaxIsTheWidestString) {
  engine::TextSettings s = Settings();
  float shortW = engine::TextMeasure::PreferredWidth(s, "Hat");
  float longW = engine::TextMeasure::PreferredWidth(s, "A much longer option");
  // A font that can't be found measures zero, which would let the comparison below pass as 0 == 0;
  // these two checks rule that out.
  ASSERT_GT(shortW, 0.0f);
  ASSERT_GT(longW, shortW);
  // The widest string stands in the middle, so taking the first or the last wouldn't pass.
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(s, {"Hat", "A much longer option", "Beans"}), longW);
  EXPECT_EQ(TextExtensions::DxMax(s, {}), 0.0f);
}

TEST(TextExtensions, MarkupTakesNoWidth) {
  engine::TextSettings s = Settings();
  EXPECT_EQ(TextExtensions::StrNoMarkup("<b>Bold</b> and <link=ench:grit>grit</link>"), "Bold and grit");
  // Not every tag is removed: b and link go, while color stays in the text.
  EXPECT_EQ(TextExtensions::StrNoMarkup("<color=blue>kept</color>"), "<color=blue>kept</color>");
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(s, {"<b>Meat</b>"}), engine::TextMeasure::PreferredWidth(s, "Meat"));
}

TEST(TextExtensions, UnitsAndWrapping) {
  engine::TextSettings s = Settings();
  float pixels = engine::TextMeasure::PreferredWidthPixels(s, "Close Menu");
  s.pixelsPerUnit = 2.0f;
  // DxMax answers in units, so at 2 pixels per unit the width is half the pixel width.
  EXPECT_FLOAT_EQ(TextExtensions::DxMax(s, {"Close Menu"}), pixels / 2.0f);

  engine::TextSettings wrapped = Settings();
  float oneWord = engine::TextMeasure::PreferredWidthPixels(wrapped, "Tumbleweed");
  wrapped.wrap = true;
  // One pixel more than a word lets one word fit on a line but not two, so the three words wrap
  // onto separate lines and the widest line is one word.
  wrapped.rectWidth = oneWord + 1.0f;
  EXPECT_FLOAT_EQ(engine::TextMeasure::PreferredWidthPixels(wrapped, "Tumbleweed Tumbleweed Tumbleweed"), oneWord);
  // Line feeds break lines whatever the wrap setting.
  EXPECT_FLOAT_EQ(engine::TextMeasure::PreferredWidthPixels(Settings(), "Tumbleweed\nHat"), oneWord);
}

TEST(TextExtensions, MissingFontMeasuresZero) {
  engine::TextSettings s = Settings();
  s.font = "NoSuchFont";
  EXPECT_EQ(TextExtensions::DxMax(s, {"anything"}), 0.0f);
}
