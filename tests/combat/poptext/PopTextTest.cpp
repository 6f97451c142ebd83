// The colour-tag stripping of pop texts and the keyboard target cursor's moves, without a game.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "combat/fight/CombatManager.h"
#include "combat/poptext/PopText.h"

namespace {

// The stripping as the pattern states it, for comparison.
std::string StripByPattern(std::string s) {
  // The content may not contain '<', so an outer pair cannot match while a tag remains inside it.
  // This is what forces the inside-out order.
  static const std::regex re(R"(<\s*color[^>]*>([^<]*)</\s*color\s*>)");
  // Each pass replaces one pair by its content and searches again from the start: the nested row
  // becomes "<color=red>5</color>", then "5". Every pass shortens the string, so the loop ends.
  for (std::smatch m; std::regex_search(s, m, re) && m.length(0) > 0;) s = m.prefix().str() + m[1].str() + m.suffix().str();
  return s;
}

TEST(PopTextStrip, ColourPairsGiveTheirContentInsideOutLikeThePattern) {
  struct Row {
    const char* text;
    const char* want;
  };
  const Row rows[] = {
      {"<color=#ff0000>-3</color> hp", "-3 hp"},
      {"miss", "miss"},
      {"<color=red><color=blue>5</color></color>", "5"},  // the inner pair first, then the outer
      {"< color = red >a</ color >b", "ab"},
      {"<color=red>a<b>c</b></color>", "<color=red>a<b>c</b></color>"},  // content holding '<' stays
      {"<color=red>open", "<color=red>open"},
      {"x</color>", "x</color>"},
      {"<colour=red>a</colour>", "<colour=red>a</colour>"},
      {"<color>a</color><color=1>b</color>", "ab"},
      {"<b><color=red>1</color></b>", "<b>1</b>"},
      {"", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PopText::StrStripRichText(r.text), r.want) << r.text;
    // The second check guards the table itself, as a wrong expected value would disagree with the
    // pattern.
    EXPECT_EQ(PopText::StrStripRichText(r.text), StripByPattern(r.text)) << r.text;
  }
}

TEST(TargetCursor, TheArrowKeysWalkTheSixColumnsAndStopAtTheEdges) {
  struct Row {
    int32_t from, dx, dy, want;
  };
  // The rows of the grid read 1 2 3 10 11 12, then 4 5 6 13 14 15, then 7 8 9 16 17 18. From 9,
  // one right is 16 and one up from there is 13. A move past an edge leaves the position
  // unchanged, as with 12 to the right.
  const Row rows[] = {
      {3, 1, 0, 10},  {12, 1, 0, 12}, {1, 0, -1, 1},  {1, -1, 0, 1},   {10, -1, 0, 3}, {5, 0, 1, 8},
      {8, 0, 1, 8},   {16, 1, 0, 17}, {18, 0, -1, 15}, {9, 1, -1, 13}, {2, 0, 0, 2},   {14, -1, 1, 16},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CombatManager::GridposMoved(r.from, r.dx, r.dy), r.want) << r.from << " by " << r.dx << "," << r.dy;
}

}  // namespace
