// The text generator with DejaVu Sans: wrapping and measuring at two sizes give stable sizes, and
// the toolkit's tags give one quad per character of the tag-free text with the right styles.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/TextGenerator.h"
#include "engine/text/TextMeasure.h"

using namespace engine;

namespace {

// Runs the text generator directly, without a canvas, and reads back its lines, vertices and
// sizes. The tests build their settings here, then measure a string or call Populate, whose
// results stay in the generator until the next call replaces them. Vertices come in fours, one
// quad for each character left once tags are removed, so a character's index in the tag-free text
// gives its place in the vertex list.
TextGenerationSettings Settings(int size, float width = 0) {
  TextGenerationSettings s;
  s.fontSize = size;
  s.generationExtents = {width, 0};
  // A width of 0 means a single unbounded line, as the measuring tests need.
  s.wrap = width > 0;
  // A top left pivot puts the origin at the first line's upper left corner, so x grows to the
  // right and text runs down into negative y.
  s.pivot = {0, 1};
  return s;
}

// Vertex 0 of a quad is its top left corner and vertex 2 its bottom right. The index counts
// tag-free characters and must lie within the generated text.
float QuadWidth(const TextGenerator& g, int ch) { return g.verts()[static_cast<size_t>(ch) * 4 + 2].position.x - g.verts()[static_cast<size_t>(ch) * 4].position.x; }
float QuadHeight(const TextGenerator& g, int ch) { return g.verts()[static_cast<size_t>(ch) * 4].position.y - g.verts()[static_cast<size_t>(ch) * 4 + 2].position.y; }

TEST(UIText, MeasuringAtTwoSizesIsStableAndScales) {
  const char* line = "Howdy, pardner! Beans are 3 Meat.";
  TextGenerator g;
  float w14 = g.GetPreferredWidth(line, Settings(14));
  float w24 = g.GetPreferredWidth(line, Settings(24));
  ASSERT_GT(w14, 100.0f);
  // The size 24 measurement came in between, so this also shows that it left nothing behind to
  // alter the result.
  EXPECT_EQ(g.GetPreferredWidth(line, Settings(14)), w14) << "the same text measures the same every time";
  EXPECT_EQ(w14, std::round(w14)) << "whole pixels";
  // Widths in whole pixels cannot scale exactly, so the ratio may differ a little from 24 / 14,
  // about 1.71.
  EXPECT_NEAR(w24 / w14, 24.0f / 14.0f, 0.12f);
  // The measuring helper goes through the same generator.
  TextSettings ts;
  ts.fontSize = 24;
  ts.wrap = false;
  EXPECT_EQ(TextMeasure::PreferredWidthPixels(ts, line), w24);
  // Tags take no width.
  EXPECT_EQ(g.GetPreferredWidth("<color=red>Howdy</color>, <i></i>pardner! Beans are 3 Meat.", Settings(14)), w14);
}

TEST(UIText, WrappingBreaksAtSpacesWithinTheWidth) {
  const char* para = "The well in Cinder Flats has gone dry and the Gravel Boys dammed the creek.";
  for (int size : {14, 24}) {
    TextGenerator g;
    float width = 160;
    ASSERT_TRUE(g.Populate(para, Settings(size, width)));
    ASSERT_GE(g.lines().size(), 3u) << size;
    float lineHeight = GlyphAtlas::For("DejaVuSans")->Metrics(size, FontStyle::Normal).lineHeight;
    EXPECT_FLOAT_EQ(g.size().y, lineHeight * static_cast<float>(g.lines().size()));
    EXPECT_LE(g.size().x, width);
    // Measuring alone must give the same height as generating the text, or a layout would reserve
    // the wrong room.
    EXPECT_EQ(g.GetPreferredHeight(para, Settings(size, width)), g.size().y);
    // Every line after the first starts a word.
    std::u32string chars(para, para + std::char_traits<char>::length(para));
    // The space at a break stays at the end of the line before, so the character ahead of each
    // line start is that space. The plain ASCII text without tags makes the indices match.
    for (size_t i = 1; i < g.lines().size(); ++i) EXPECT_EQ(chars[static_cast<size_t>(g.lines()[i].startCharIdx) - 1], U' ');
    // Spaces swallowed by a line break still keep their quads, which holds the four-per-character
    // indexing together.
    EXPECT_EQ(g.vertexCount(), 4 * static_cast<int>(chars.size()));
  }
  // A line feed always breaks, and a word longer than the width breaks by characters.
  TextGenerator g;
  // Both letters would fit easily in 200, so the second line can come from the line feed alone.
  g.Populate("a\nb", Settings(14, 200));
  EXPECT_EQ(g.lines().size(), 2u);
  g.Populate("Supercalifragilistic", Settings(14, 40));
  EXPECT_GE(g.lines().size(), 3u);
}

TEST(UIText, BoldAndColourTagsGiveTheirQuads) {
  TextGenerator g;
  ASSERT_TRUE(g.Populate("<b>Hi</b> <color=#ff0000>yo</color>", Settings(24)));
  ASSERT_EQ(g.vertexCount(), 5 * 4) << "one quad per character of \"Hi yo\"";
  TextGenerator plain;
  plain.Populate("Hi yo", Settings(24));
  EXPECT_GT(QuadWidth(g, 0), QuadWidth(plain, 0)) << "the bold H is wider";
  // Character 3 is the y: the tags are not counted, but the space at index 2 is.
  EXPECT_EQ(QuadWidth(g, 3), QuadWidth(plain, 3)) << "y is not bold";
  EXPECT_EQ(QuadWidth(g, 2), 0.0f) << "the space draws nothing";
  EXPECT_EQ(QuadHeight(g, 2), 0.0f);
  for (int v = 0; v < 20; ++v) {
    Color c = g.verts()[static_cast<size_t>(v)].color;
    // The coloured part starts at character 3, so its vertices start at 3 x 4 = 12. The bold part
    // and the space keep the default white.
    if (v >= 12)
      EXPECT_EQ(c, (Color{1, 0, 0, 1})) << v;
    else
      EXPECT_EQ(c, (Color{1, 1, 1, 1})) << v;
  }
  // Glyph quads sample the font atlas inside its picture.
  const TextVertex& tl = g.verts()[0];
  const TextVertex& br = g.verts()[2];
  EXPECT_LT(tl.uv.x, br.uv.x);
  // Position y falls from the top left corner to the bottom right while v rises, so the atlas is
  // addressed from the top down.
  EXPECT_LT(tl.uv.y, br.uv.y);
  EXPECT_LE(br.uv.x, 1.0f);
}

TEST(UIText, OtherTagsSizesAndLiteralBrackets) {
  TextGenerator g;
  g.Populate("<size=40>A</size>A", Settings(14));
  ASSERT_EQ(g.vertexCount(), 8);
  // 40 / 14 is about 2.9, so a factor of 2 leaves room for pixel rounding.
  EXPECT_GT(QuadHeight(g, 0), 2.0f * QuadHeight(g, 1));
  g.Populate("<i>x</i>", Settings(14));
  EXPECT_EQ(g.vertexCount(), 4);
  g.Populate("5 < 6", Settings(14));
  EXPECT_EQ(g.vertexCount(), 5 * 4) << "a lone '<' is a character";
  g.Populate("<color=nonsense>x</color>", Settings(14));
  // The 16 characters of the unknown tag and the x make 17 quads, or 68 vertices.
  EXPECT_EQ(g.vertexCount(), static_cast<int>(std::string("<color=nonsense>x").size()) * 4)
      << "a tag that is not the toolkit's is drawn; only its valid closing tag is taken";
  EXPECT_EQ(TextGenerator::StripTags("<b>Meat</b> <size=20>x</size>"), "Meat x");
}

TEST(UIText, AlignmentMovesLinesInTheRectangle) {
  TextGenerator g;
  TextGenerationSettings s = Settings(14, 200);
  s.generationExtents = {200, 100};
  s.textAnchor = TextAnchor::LowerRight;
  g.Populate("Hat", s);
  // Vertex 2 of character 2, the right edge of the t. The tolerance allows for the blank space
  // beside a glyph.
  float right = g.verts()[2 * 4 + 2].position.x;
  EXPECT_NEAR(right, 200.0f, 2.0f);
  EXPECT_GE(g.verts()[2].position.y, -100.0f - 0.01f);  // inside the rectangle, near its bottom
  EXPECT_LT(g.verts()[0].position.y, -100.0f + 20.0f);
  s.truncate = true;
  // A height of 20 has room for one line at size 14 but not for two.
  s.generationExtents = {200, 20};
  s.textAnchor = TextAnchor::UpperLeft;
  g.Populate("one\ntwo\nthree", s);
  EXPECT_EQ(g.lines().size(), 1u) << "lines below a truncating rectangle are dropped";
  // Three letters and the line feed that ends the line, which has a quad too.
  EXPECT_EQ(g.vertexCount(), 4 * 4);
}

}  // namespace
