// The map rules that need no screen: the root area of an area id.

#include <gtest/gtest.h>

#include "data/store/ModelManager.h"
#include "menus/map/MapScroll.h"

namespace {

TEST(MapRoot, AnAreaFindsItsMapNodeThroughItsParentOrItsIdsRoot) {
  ModelManager::Instance().Parse(R"({"waas": {"town_store": {"parentwaa": "town"}, "odd_place": {"parentwaa": "mine"},
                                            "plain_hut": {}}})",
                                 false);
  struct Case {
    const char* id;
    const char* root;
  };
  for (const Case& c : {Case{"", ""}, Case{"town", "town"}, Case{"town_store", "town"}, Case{"odd_place", "mine"},
                        Case{"plain_hut", "plain"}, Case{"nowhere_else_x", "nowhere"}})
    EXPECT_EQ(MapScroll::StrRootWaa(c.id), c.root) << c.id;
}

}  // namespace
