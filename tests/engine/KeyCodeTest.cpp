// Key-code names: the values the input layer relies on and the round trip through names.

#include <gtest/gtest.h>

#include "engine/KeyCode.h"

using engine::KeyCode;
namespace KeyCodes = engine::KeyCodes;

// Pins the numbers of selected key codes, then checks that Name and FromName undo each other for
// every code in All. In the modifier pairs the right key has the lower number, 303 against 304 for
// Shift, which is easy to swap.
TEST(KeyCode, FixedValues) {
  EXPECT_EQ(static_cast<int>(KeyCode::None), 0);
  EXPECT_EQ(static_cast<int>(KeyCode::Escape), 27);
  EXPECT_EQ(static_cast<int>(KeyCode::Digit0), 48);
  EXPECT_EQ(static_cast<int>(KeyCode::Digit9), 57);
  EXPECT_EQ(static_cast<int>(KeyCode::Keypad0), 256);
  EXPECT_EQ(static_cast<int>(KeyCode::Keypad9), 265);
  EXPECT_EQ(static_cast<int>(KeyCode::RightShift), 303);
  EXPECT_EQ(static_cast<int>(KeyCode::LeftShift), 304);
  EXPECT_EQ(static_cast<int>(KeyCode::RightControl), 305);
  EXPECT_EQ(static_cast<int>(KeyCode::LeftControl), 306);
}

TEST(KeyCode, EveryCodeRoundTripsThroughItsName) {
  for (KeyCode code : KeyCodes::All()) {
    std::string_view name = KeyCodes::Name(code);
    ASSERT_FALSE(name.empty());
    // Two codes sharing a name would fail here, since a name can lead back to only one of them.
    EXPECT_EQ(KeyCodes::FromName(name), code) << name;
  }
  EXPECT_EQ(KeyCodes::All().front(), KeyCode::None);
}

TEST(KeyCode, NamesAreExact) {
  EXPECT_EQ(KeyCodes::FromName("W"), KeyCode::W);
  EXPECT_FALSE(KeyCodes::FromName("w").has_value());
  EXPECT_FALSE(KeyCodes::FromName("leftshift").has_value());
  EXPECT_FALSE(KeyCodes::FromName("").has_value());
  // 1 is not a key code, and an unknown number gives an empty name.
  EXPECT_EQ(KeyCodes::Name(static_cast<KeyCode>(1)), "");
}
