// The ordered map across the size at which it starts and stops keeping a hash index.

#include <gtest/gtest.h>

#include <string>

#include "data/OrderedMap.h"

TEST(OrderedMapIndex, LookupsStayRightWhileGrowingAndShrinking) {
  StringMap map;
  for (int i = 0; i < 40; ++i) {
    map.Set("k" + std::to_string(i), std::to_string(i));
    for (int j = 0; j <= i; ++j) ASSERT_EQ(*map.Find("k" + std::to_string(j)), std::to_string(j)) << i << " " << j;
    ASSERT_FALSE(map.Contains("missing"));
  }
  EXPECT_EQ(map.Keys().front(), "k0");
  EXPECT_EQ(map.Keys().back(), "k39");
  map.Set("k5", "five");  // replacing keeps the place
  EXPECT_EQ(map.Keys()[5], "k5");
  for (int i = 0; i < 40; i += 2) {
    ASSERT_TRUE(map.Remove("k" + std::to_string(i)));
    ASSERT_FALSE(map.Contains("k" + std::to_string(i)));
    for (int j = 1; j < 40; j += 2) ASSERT_TRUE(map.Contains("k" + std::to_string(j))) << i << " " << j;
  }
  EXPECT_EQ(map.size(), 20u);
  for (int j = 1; j < 40; j += 2) map.Remove("k" + std::to_string(j));
  EXPECT_TRUE(map.empty());
  map.Set("again", "1");
  EXPECT_EQ(*map.Find("again"), "1");
}
