// Shared helpers: shuffling and key display texts.

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "data/keys/Key.h"
#include "data/keys/KeyExtensions.h"
#include "data/util/SUtil.h"
#include "engine/Random.h"

TEST(SUtil, ShuffleKeepsElementsAndFollowsTheRandomSource) {
  std::vector<int> list(10);
  std::iota(list.begin(), list.end(), 0);
  // A source at the top of every range swaps each index with the last one.
  engine::Random::SetSource([] { return 0.999999; });
  // Index 0 swaps with 9 and gives 9, 1, ..., 8, 0; index 1 then takes the 0 and leaves the 1 at
  // the end, and so on. The 9 ends up first and the rest move up by one place.
  SUtil::Shuffle(list);
  // The source is shared by the whole program, so the fixed one is taken out before the next
  // shuffle and the later tests.
  engine::Random::SetSource({});
  EXPECT_EQ(list, (std::vector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

  std::vector<int> big(200);
  std::iota(big.begin(), big.end(), 0);
  SUtil::Shuffle(big);
  // A set drops duplicates, so 200 members mean that no number was lost or doubled.
  EXPECT_EQ(std::set<int>(big.begin(), big.end()).size(), 200u);

  std::vector<int> empty;
  SUtil::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(KeyExtensions, SplitCaps) {
  struct Case { const char* in; const char* out; };
  // A space goes before a capital unless it starts the text or follows another capital, so
  // UIScroll stays whole and digits cause no split. The last row is written as two literals
  // because a B right after \xff would be read as a further hex digit.
  for (Case c : {Case{"CloseMenu", "Close Menu"}, Case{"LeftShift", "Left Shift"}, Case{"UIScroll", "UIScroll"},
                 Case{"", ""}, Case{"already", "already"}, Case{"ABC", "ABC"}, Case{"ScrollUpNow", "Scroll Up Now"},
                 Case{"F12", "F12"}, Case{"PadButton10", "Pad Button10"},
                 // Letters of any script, and bytes that are no UTF-8 pass through unchanged.
                 Case{"ßClose", "ß Close"}, Case{"ÉtéÖl", "Été Öl"}, Case{"ДаНет", "Да Нет"}, Case{"a\xff" "B", "a\xff B"}})
    EXPECT_EQ(KeyExtensions::SplitCaps(c.in), c.out) << c.in;
  EXPECT_FALSE(KeyExtensions::StrSplitCaps(std::nullopt).has_value());
  EXPECT_EQ(KeyExtensions::StrSplitCaps(std::string("CloseMenu")), "Close Menu");
}

TEST(KeyExtensions, KeyAndKeyCodeTexts) {
  // The group before the underscore is left out: Menus_CloseMenu shows its last part, split at the
  // capital, and Dialog_Button_1 just the 1.
  EXPECT_EQ(KeyExtensions::Str(Key::Menus_CloseMenu), "Close Menu");
  EXPECT_EQ(KeyExtensions::Str(Key::Dialog_Button_1), "1");
  EXPECT_EQ(KeyExtensions::Str(Key::Interact), "Interact");
  EXPECT_EQ(KeyExtensions::Str(engine::KeyCode::LeftShift), "Left Shift");
  EXPECT_EQ(KeyExtensions::Str(engine::KeyCode::W), "W");

  std::vector<std::string> parts;
  EXPECT_TRUE(KeyExtensions::FTrySplitMenus(Key::Menus_CloseMenu, parts));
  EXPECT_EQ(parts, (std::vector<std::string>{"Menus", "Close Menu"}));
  // parts still holds the two texts of the call before; the result must replace them, not add to
  // them.
  EXPECT_TRUE(KeyExtensions::FTrySplitMenus(Key::Combat_Action_Up, parts));
  EXPECT_EQ(parts, (std::vector<std::string>{"Combat", "Action", "Up"}));
  EXPECT_FALSE(KeyExtensions::FTrySplitMenus(Key::None, parts));
  // 77 lies beyond Key::Max, so it stands for a number with no key behind it.
  EXPECT_FALSE(KeyExtensions::FTrySplitMenus(static_cast<Key>(77), parts));
}

TEST(KeyNames, EveryKeyRoundTripsAndNamesAreExact) {
  // Max is one past the last key and bounds the loop below. A key added or taken out fails here
  // first, a reminder that the numbers have moved.
  EXPECT_EQ(static_cast<int>(Key::Max), 49);
  EXPECT_EQ(static_cast<int>(Key::Dialog_ScrollDown), 48);
  for (int i = 0; i < static_cast<int>(Key::Max); ++i) {
    Key key = static_cast<Key>(i);
    std::string_view name = KeyNames::Name(key);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(KeyNames::FromName(name), key) << name;
  }
  EXPECT_EQ(KeyNames::FromName("None"), Key::None);
  EXPECT_FALSE(KeyNames::FromName("movement_up").has_value());
  EXPECT_FALSE(KeyNames::FromName("").has_value());
}
