// The filter table both inventory screens share: the match score of an item against a filter
// (case ignored, '|' lists matched by whole entries), the best filter of a list, the key texts,
// and which lines of the table become filters.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/records/MBucket.h"
#include "data/store/ModelManager.h"
#include "menus/inventory/InventoryFilter.h"

using InventoryDefs::FilterDesc;
using Opt = std::optional<std::string>;

namespace {

// Stands for a category or slot that is absent, which is not the same as an empty string: the
// table below has a case for each.
const Opt none = std::nullopt;

// A score of 0 means no match, 1 means the filter accepts the item without naming a slot, and 2
// means the filter's slot matched. A category named by the filter must match as well, or the score
// falls to 0 even when the slot fits.
TEST(InventoryFilterMatch, ScoresFollowTheCategoryThenTheSlot) {
  struct Case {
    const char* what;
    Opt category, slot, filterCategory, filterSlot;
    int score;
  };
  // Each row gives the item's category and slot first, then the filter's. Only the filter's slot
  // is a '|' list: "hat" is found in "tophat|hat" as the second entry, while "tophat" alone gives
  // 0.
  const Case cases[] = {
      {"a slot list matches its entries without case", "gear", "HAT", none, "hat|boots", 2},
      {"a part of an entry is no entry", "gear", "at", none, "hat|boots", 0},
      {"the last entry of a list", "gear", "boots", none, "hat|boots", 2},
      {"the search goes on past a longer entry", "gear", "hat", none, "tophat|hat", 2},
      {"an entry that only ends with the slot", "gear", "hat", none, "tophat", 0},
      {"an entry that only starts with the slot", "gear", "hat", none, "hats|boots", 0},
      {"a category filter without slot, case ignored", "Weapon", "pistol", "weapon", none, 1},
      {"a category filter refuses an item without category", none, "pistol", "weapon", none, 0},
      {"another category", "food", none, "gear", none, 0},
      {"no category and no slot accepts an item with a slot", "food", "hat", none, none, 1},
      {"no category and no slot accepts an item with neither", none, none, none, none, 1},
      {"a slot filter refuses an item without slot", "gear", none, none, "hat", 0},
      {"a slot filter refuses an empty slot", "gear", "", none, "hat|", 0},
      {"category and slot both match", "gear", "hat", "GEAR", "hat", 2},
      {"the slot matches but the category does not", "food", "hat", "gear", "hat", 0},
  };
  for (const Case& c : cases) {
    // The static score, the yes-or-no form and the member call on a built filter must agree for
    // every row, so a change to one of them has to hold for all three.
    EXPECT_EQ(FilterDesc::NMatch(c.category, c.slot, c.filterCategory, c.filterSlot), c.score) << c.what;
    EXPECT_EQ(FilterDesc::FIsMatch(c.category, c.slot, c.filterCategory, c.filterSlot), c.score > 0) << c.what;
    FilterDesc fd{c.filterCategory, c.filterSlot, "t", "i", nullptr};
    EXPECT_EQ(fd.NMatch(c.category, c.slot), c.score) << c.what;
  }
}

TEST(InventoryFilterMatch, TheBestFilterIsTheFirstWithTheHighestScore) {
  std::vector<FilterDesc> filters{{"gear", none, "Gear", "", nullptr},  // scores 1
                                  {none, "hat", "Hats", "", nullptr},   // scores 2
                                  {"gear", "hat", "Hats too", "", nullptr}};  // scores 2 as well
  // The three filters score 1, 2 and 2 here, and the tie goes to the earlier one, index 1. With
  // "shirt" they score 1, 0 and 0, so the plain gear filter at index 0 wins.
  EXPECT_EQ(InventoryDefs::IBestFilter(filters, "gear", "hat"), 1);
  EXPECT_EQ(InventoryDefs::IBestFilter(filters, "gear", "shirt"), 0);
  EXPECT_EQ(InventoryDefs::IBestFilter(filters, "food", "boots"), -1) << "every score 0 gives none";
  EXPECT_EQ(InventoryDefs::IBestFilter({}, "gear", "hat"), -1);
}

// In a key text "any" stands for an absent category or slot, and reading it back turns it into
// none again. Fields after the second are ignored, and an absent key gives none for both.
TEST(InventoryFilterKeys, KeyTextsAndBack) {
  EXPECT_EQ(FilterDesc::StrFromCategoryAndSlot(none, "hat"), "any,hat");
  EXPECT_EQ(FilterDesc::StrFromCategoryAndSlot("gear", none), "gear,any");
  EXPECT_EQ(FilterDesc::StrFromCategoryAndSlot(none, none), "any,any");
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the commas
  // inside the braces.
  EXPECT_EQ((FilterDesc{"gear", "hat|boots", "", "", nullptr}.ToString()), "gear,hat|boots");

  struct Case {
    Opt key;
    Opt category, slot;
  };
  const Case cases[] = {
      {"weapon", "weapon", none}, {"any,hat", none, "hat"}, {"gear,any", "gear", none},
      {"gear,hat,extra", "gear", "hat"}, {none, none, none}, {"any,any", none, none},
  };
  for (const Case& c : cases) {
    // Both start with leftover text, so the test fails if GetCategoryAndSlot leaves either one
    // unset, even for an absent key.
    Opt category = "stale", slot = "stale";
    FilterDesc::GetCategoryAndSlot(c.key, category, slot);
    EXPECT_EQ(category, c.category) << c.key.value_or("<none>");
    EXPECT_EQ(slot, c.slot) << c.key.value_or("<none>");
  }
}

TEST(InventoryFilterTable, LinesOfFourFieldsBecomeFiltersInOrder) {
  // An empty last field still counts, so "any,any,Everything," has four fields and is kept. The
  // lines with two and five fields are dropped, which leaves three of the five, in their old
  // order.
  std::vector<FilterDesc> filters = InventoryDefs::LoadFilters(
      {"any,any,Everything,", "gear,hat|boots,Heads and feet,", "broken,line", "too,many,fields,here,x", "food,any,Grub,"});
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].ToString(), "any,any");
  EXPECT_EQ(filters[0].title, "Everything");
  EXPECT_EQ(filters[1].category, Opt("gear"));
  EXPECT_EQ(filters[1].slot, Opt("hat|boots"));
  EXPECT_EQ(filters[1].title, "Heads and feet");
  EXPECT_EQ(filters[2].ToString(), "food,any");
}

TEST(InventoryFilterTable, WithoutTheBucketOneFilterAcceptsEverything) {
  // The bucket is removed first because the model store is shared, and the fallback line appears
  // only when the bucket is absent.
  ModelManager::Instance().buckets.Remove(InventoryDefs::FILTER_BUCKET);
  EXPECT_EQ(InventoryDefs::FilterLines(), std::vector<std::string>{"any,any,DEFAULT,icon_asterisk"});
  ModelManager::Instance().buckets.Set(InventoryDefs::FILTER_BUCKET,
                                       std::make_unique<MBucket>(InventoryDefs::FILTER_BUCKET, std::vector<std::string>{"gear,any,Gear,x"}));
  // Once the bucket exists its lines are returned alone, without the fallback added.
  EXPECT_EQ(InventoryDefs::FilterLines(), std::vector<std::string>{"gear,any,Gear,x"});
}

}  // namespace
