// Shared helpers: vector and rectangle maths, fading, directions, shuffling and key display texts.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

#include "app/Key.h"
#include "data/ExtensionMethodsMath.h"
#include "data/KeyExtensions.h"
#include "data/NavDirection.h"
#include "data/SUtil.h"
#include "engine/Random.h"

using engine::Rect;
using engine::Vector2;
using engine::Vector3;
namespace EM = ExtensionMethods;

TEST(ExtensionMethodsMath, SnapRoundsHalvesToEven) {
  // A half goes to the even neighbour: 0.5 to 0, 1.5 to 2 and -0.5 to negative zero. Rounding
  // halves away from zero would give 1, 2 and -1.
  Vector3 s = EM::Snap(Vector3(0.5f, 1.5f, -0.5f));
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 2.0f);
  EXPECT_EQ(s.z, 0.0f);  // negative zero compares equal
  EXPECT_EQ(EM::Snap(Vector2(2.4f, -2.6f)), Vector2(2.0f, -3.0f));
  EXPECT_EQ(EM::Snap(Vector2(2.5f, 3.5f)), Vector2(2.0f, 4.0f));
  EXPECT_EQ(EM::Snap(Vector2(-2.5f, -3.5f)), Vector2(-2.0f, -4.0f));
}

TEST(ExtensionMethodsMath, FadeToNeverOvershoots) {
  struct Case { float cur, target, d, want; };
  // A step that would pass the target stops on it: 0.9 + 0.25 is 1.15 and becomes 1, while 0.1 -
  // 0.25 becomes 0. With current and target equal, even a step of 1 changes nothing.
  for (Case c : {Case{0.9f, 1.0f, 0.25f, 1.0f}, Case{1.0f, 0.0f, 0.25f, 0.75f}, Case{0.5f, 0.5f, 1.0f, 0.5f},
                 Case{0.1f, 0.0f, 0.25f, 0.0f}, Case{0.0f, 1.0f, 0.25f, 0.25f}})
    EXPECT_FLOAT_EQ(EM::FadeTo(c.cur, c.target, c.d), c.want) << c.cur << " -> " << c.target;
}

TEST(ExtensionMethodsMath, RectanglesThatOnlyTouchDoNotIntersect) {
  Rect a{0, 0, 10, 10};
  // The first rectangle covers 0 to 10 on both axes. One starting at x = 10 shares just an edge,
  // while one starting at 9.9 overlaps by 0.1 and counts.
  EXPECT_FALSE(EM::FIsIntersecting(a, Rect{10, 0, 5, 5}));
  EXPECT_TRUE(EM::FIsIntersecting(a, Rect{9.9f, 0, 5, 5}));
  EXPECT_FALSE(EM::FIsIntersecting(a, Rect{0, 10, 5, 5}));
  EXPECT_TRUE(EM::FIsIntersecting(Rect{2, 2, 1, 1}, a));  // contained
  EXPECT_FALSE(EM::FIsIntersecting(a, Rect{-5, 0, 5, 5}));
}

TEST(ExtensionMethodsMath, RangesRotationAndColour) {
  // The vector serves as a range here, with x and y as its two ends: (2 + 6) / 2 = 4.
  EXPECT_FLOAT_EQ(EM::Midpoint(Vector2(2, 6)), 4.0f);
  EXPECT_EQ(EM::Sort(Vector2(5, -1)), Vector2(-1, 5));
  EXPECT_EQ(EM::Sort(Vector2(-1, 5)), Vector2(-1, 5));
  Vector2 r = EM::Rotate(Vector2(1, 0), static_cast<float>(M_PI / 2));
  // A quarter turn takes +x to +y. The tolerance is needed because the cosine of a float near pi/2
  // isn't exactly zero.
  EXPECT_NEAR(r.x, 0.0f, 1e-6);
  EXPECT_NEAR(r.y, 1.0f, 1e-6);
  engine::Color c = EM::WithAlpha(engine::Color{0.1f, 0.2f, 0.3f, 1.0f}, 0.5f);
  EXPECT_EQ(c, (engine::Color{0.1f, 0.2f, 0.3f, 0.5f}));
  // The values are random, so the loop can check the bounds only, with both ends allowed.
  for (int i = 0; i < 100; ++i) {
    float f = EM::Rand(Vector2(3, 4));
    EXPECT_GE(f, 3.0f);
    EXPECT_LE(f, 4.0f);
  }
}

TEST(NavDirection, Normals) {
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Left), Vector2(-1, 0));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Right), Vector2(1, 0));
  // Up is positive y, and a value outside the enum gives the zero vector just as None does.
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Up), Vector2(0, 1));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Down), Vector2(0, -1));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::None), Vector2(0, 0));
  EXPECT_EQ(NavDirectionMethods::ToNormal(static_cast<NavDirection>(9)), Vector2(0, 0));
}

TEST(SUtil, ShuffleKeepsElementsAndFollowsTheRandomSource) {
  std::vector<int> list(10);
  std::iota(list.begin(), list.end(), 0);
  // A source at the top of every range swaps each index with the last one.
  engine::Random::SetSource([] { return 0.999999; });
  // Traced from 0..9: swapping index 0 with the last puts 9 in front and 0 at the end, swapping
  // index 1 with the last places that 0 and sends 1 to the end, and so on, which yields 9, 0, 1 up
  // to 8.
  SUtil::Shuffle(list);
  // Drops the fixed source before the next shuffle, as it would otherwise stay in force for later
  // tests too.
  engine::Random::SetSource({});
  EXPECT_EQ(list, (std::vector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

  std::vector<int> big(200);
  std::iota(big.begin(), big.end(), 0);
  SUtil::Shuffle(big);
  // A set of 200 distinct values shows that nothing was lost or doubled; the order isn't checked.
  EXPECT_EQ(std::set<int>(big.begin(), big.end()).size(), 200u);

  std::vector<int> empty;
  SUtil::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(KeyExtensions, SplitCaps) {
  struct Case { const char* in; const char* out; };
  // A space goes in where a capital directly follows a lower-case letter, so runs of capitals
  // ("UIScroll") and digits ("Button10") stay joined. The last literal is written in two pieces
  // because B is a hex digit and would be read as part of the \xff escape.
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
  EXPECT_EQ(KeyExtensions::Str(Key::Menus_CloseMenu), "Close Menu");
  // Just the part after the last underscore is shown: Dialog_Button_1 gives "1", and a name
  // without an underscore is used whole.
  EXPECT_EQ(KeyExtensions::Str(Key::Dialog_Button_1), "1");
  EXPECT_EQ(KeyExtensions::Str(Key::Interact), "Interact");
  EXPECT_EQ(KeyExtensions::Str(engine::KeyCode::LeftShift), "Left Shift");
  EXPECT_EQ(KeyExtensions::Str(engine::KeyCode::W), "W");

  std::vector<std::string> parts;
  EXPECT_TRUE(KeyExtensions::FTrySplitMenus(Key::Menus_CloseMenu, parts));
  EXPECT_EQ(parts, (std::vector<std::string>{"Menus", "Close Menu"}));
  // The vector still holds the parts from the call before, so this also checks that they are
  // replaced and not appended to.
  EXPECT_TRUE(KeyExtensions::FTrySplitMenus(Key::Combat_Action_Up, parts));
  EXPECT_EQ(parts, (std::vector<std::string>{"Combat", "Action", "Up"}));
  EXPECT_FALSE(KeyExtensions::FTrySplitMenus(Key::None, parts));
  // 77 lies beyond Key::Max, which is 49, and is refused like None.
  EXPECT_FALSE(KeyExtensions::FTrySplitMenus(static_cast<Key>(77), parts));
}

TEST(KeyNames, EveryKeyRoundTripsAndNamesAreExact) {
  EXPECT_EQ(static_cast<int>(Key::Max), 49);
  EXPECT_EQ(static_cast<int>(Key::Dialog_ScrollDown), 48);
  // Walks the values 0 to 48, so a gap in the numbering or a key without a name fails here.
  for (int i = 0; i < static_cast<int>(Key::Max); ++i) {
    Key key = static_cast<Key>(i);
    std::string_view name = KeyNames::Name(key);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(KeyNames::FromName(name), key) << name;
  }
  EXPECT_EQ(KeyNames::FromName("None"), Key::None);
  // Names match by exact case, and unknown or empty ones give an empty optional.
  EXPECT_FALSE(KeyNames::FromName("movement_up").has_value());
  EXPECT_FALSE(KeyNames::FromName("").has_value());
}
