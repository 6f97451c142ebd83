#include <gtest/gtest.h>

#include <memory>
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

    // The same list kept in a store reads the same; copies and moves out of it own their text
    // and outlive the store, and a stored list that grows takes its text back first.
    auto store = std::make_unique<ChunkTextStore>();
    MCommandChunks kept;
    kept.AssignFrom(stored, *store);
    EXPECT_EQ(kept.ToVector(), chunks);
    EXPECT_TRUE(kept == stored);
    MCommandChunks copied = kept;
    MCommandChunks grown;
    grown.AssignFrom(stored, *store);
    grown.push_back("tail");
    MCommandChunks moved;
    moved.AssignFrom(stored, *store);
    MCommandChunks movedOut = std::move(moved);
    store.reset();
    EXPECT_EQ(copied.ToVector(), chunks);
    EXPECT_EQ(movedOut.ToVector(), chunks);
    std::vector<std::string> longer = chunks;
    longer.push_back("tail");
    EXPECT_EQ(grown.ToVector(), longer);
  }
}

// A copied command owns its caches: emptying or changing one leaves the other's.
TEST(MCommandChunksTest, CopiedCommandsKeepTheirOwnCaches) {
  MCommand cmd(MCommand::SAY, {"Howdy."});
  ASSERT_EQ(cmd.sayArg(), std::optional<std::string>("Howdy."));
  MCommand copy = cmd;
  cmd.ClearArgs();
  cmd.AddArg("Bye.");
  EXPECT_EQ(cmd.sayArg(), std::optional<std::string>("Bye."));
  EXPECT_EQ(copy.sayArg(), std::optional<std::string>("Howdy."));
  copy.UnresolveArgs();
  EXPECT_EQ(cmd.sayArg(), std::optional<std::string>("Bye."));
  copy = cmd;
  EXPECT_EQ(copy.sayArg(), std::optional<std::string>("Bye."));
}

}  // namespace
