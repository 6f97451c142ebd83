// The ordered map across the size at which it starts and stops keeping a hash index.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/util/OrderedMap.h"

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

TEST(OrderedMapIndex, LongChurnAgreesWithAPlainMap) {
  // Many removals and insertions leave removed places in the index: lookups and appends stay
  // right, whether the table was reserved or grew, and whether values are moved in or made in
  // their place.
  for (int pass = 0; pass < 4; ++pass) {
    const bool reserved = pass % 2 == 1;
    const bool inPlace = pass >= 2;
    StringMap map;
    if (reserved) map.reserve(200);
    std::map<std::string, std::string> reference;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int step = 0; step < 20000; ++step) {
      std::string key = "key" + std::to_string(next() % 300);
      switch (next() % 3) {
        case 0: {
          std::string value = std::to_string(step);
          bool added = inPlace ? map.TryEmplace(key, value) : map.TryAppend(key, value);
          ASSERT_EQ(added, reference.emplace(key, std::to_string(step)).second) << key;
          break;
        }
        case 1:
          ASSERT_EQ(map.Remove(key), reference.erase(key) == 1) << key;
          break;
        default:
          if (inPlace) map.SetFrom(key, "s" + std::to_string(step));
          else map.Set(key, "s" + std::to_string(step));
          reference[key] = "s" + std::to_string(step);
      }
      ASSERT_EQ(map.size(), reference.size());
    }
    for (const auto& [key, value] : reference) ASSERT_EQ(map.Find(key) ? *map.Find(key) : "none", value) << key;
    for (const auto& [key, value] : map) ASSERT_EQ(reference.at(key), value);
  }
}
