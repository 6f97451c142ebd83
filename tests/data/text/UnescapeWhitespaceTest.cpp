// The whitespace escapes of data texts, resolved in one pass when it can be, against the six
// replacements in a row that define them.

#include <gtest/gtest.h>

#include <string>

#include "data/records/MData.h"
#include "data/text/NumberText.h"

namespace {

std::string SixReplacements(const std::string& s) {
  std::string out = MData::ReplaceAll(s, "\\\\r", "");
  out = MData::ReplaceAll(out, "\\r", "");
  out = MData::ReplaceAll(out, "\\\\n", "\n");
  out = MData::ReplaceAll(out, "\\n", "\n");
  out = MData::ReplaceAll(out, "\\\\t", "\t");
  return MData::ReplaceAll(out, "\\t", "\t");
}

}  // namespace

TEST(UnescapeWhitespace, EveryShortTextAgreesWithTheReplacementsInARow) {
  // Every text of up to six characters over the letters that matter.
  const std::string letters = "\\rnta ";
  std::string text;
  int checked = 0;
  for (int length = 0; length <= 6; ++length) {
    int count = 1;
    for (int i = 0; i < length; ++i) count *= static_cast<int>(letters.size());
    for (int n = 0; n < count; ++n) {
      text.clear();
      for (int i = 0, k = n; i < length; ++i, k /= static_cast<int>(letters.size()))
        text += letters[static_cast<size_t>(k) % letters.size()];
      ASSERT_EQ(MData::UnescapeWhitespace(text), SixReplacements(text)) << text;
      ASSERT_EQ(MData::TrimMore(text), std::string(NumberText::TrimWhite(SixReplacements(text)))) << text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 50000);
  EXPECT_EQ(MData::TrimMore("  a\\tb\\n "), "a\tb");
  EXPECT_EQ(MData::TrimMore("plain"), "plain");
  EXPECT_EQ(MData::TrimMore(" \\\\r x"), "x");
}
