// The unit vectors of the navigation directions.

#include <gtest/gtest.h>

#include "app/input/NavDirection.h"

using engine::Vector2;

// Every named direction must give a unit step with up as positive y. None and the cast value 9
// must both give the zero vector, so an unexpected value moves nothing.
TEST(NavDirection, Normals) {
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Left), Vector2(-1, 0));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Right), Vector2(1, 0));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Up), Vector2(0, 1));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::Down), Vector2(0, -1));
  EXPECT_EQ(NavDirectionMethods::ToNormal(NavDirection::None), Vector2(0, 0));
  EXPECT_EQ(NavDirectionMethods::ToNormal(static_cast<NavDirection>(9)), Vector2(0, 0));
}
