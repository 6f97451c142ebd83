#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/MCommand.h"

namespace {

// Chunks of every count and length come back as they went in, empty ones and long ones included.
TEST(MCommandChunksTest, ChunksComeBackAsTheyWentIn) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"a"},
      {"", "", ""},
      {"short", std::string(300, 'x'), ""},
      {"1", "2", "3", "4", "5", "6"},
      {std::string("nul\0inside", 10), "b"},
  };
  for (const auto& chunks : cases) {
    MCommandChunks stored;
    for (const std::string& chunk : chunks) stored.push_back(chunk);
    EXPECT_EQ(stored.size(), chunks.size());
    EXPECT_EQ(stored.ToVector(), chunks);
    MCommandChunks copy = stored;
    EXPECT_TRUE(copy == stored);
    copy.push_back("");
    EXPECT_FALSE(copy == stored);
  }
}

// A copied command owns its caches: emptying one leaves the other's.
TEST(MCommandChunksTest, CopiedCommandsKeepTheirOwnCaches) {
  MCommand cmd(MCommand::SAY, {"Howdy."});
  cmd.m_strSayArg = "cached";
  MCommand copy = cmd;
  cmd.UnresolveArgs();
  EXPECT_FALSE(cmd.m_strSayArg.has_value());
  ASSERT_TRUE(copy.m_strSayArg.has_value());
  EXPECT_EQ(*copy.m_strSayArg, "cached");
  copy = cmd;
  EXPECT_FALSE(copy.m_strSayArg.has_value());
  EXPECT_EQ(copy.sayArg(), std::optional<std::string>("Howdy."));
}

}  // namespace
