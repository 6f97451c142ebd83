// Game data that once took the game down: huge item counts and loops of adds, counters at their
// limit, blocks chained as deep as a state is long, a random list filled by a self-jumping loop,
// and an acquisition script that adds its own item. Each is reported (or bounded) and the game
// goes on.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "script/MCommand.h"
#include "script/RunnerTestFixture.h"
#include "script/ScriptParser.h"

namespace {

class ContentFaultsTest : public RunnerTest {
 protected:
  static constexpr const char* ITEMS =
      R"("items":{"hat":{"name":"Hat","onacquire":"acquired"},"beans":{"name":"Beans","stackable":1}})";

  void Run(const std::string& script) {
    ScriptContext ctx(script, &player(), nullptr, nullptr, false);
    ctx.Run();
  }
  int Held(const std::string& id) {
    int total = 0;
    for (const auto& [invid, item] : player().items)
      if (item && item->id == id) total += item->quantity();
    return total;
  }
  // A state of n copies of op followed by one flag increment, as JSON.
  static std::string Chain(const char* op, int n) {
    std::string text = "[";
    for (int i = 0; i < n; ++i) text += std::string("[\"") + op + "\",\"1\"],";
    return text + R"(["INCFLAG","reached"]])";
  }
};

TEST_F(ContentFaultsTest, ItemCountsBeyondTheLimitsAreReportedAndAddNothing) {
  Load(std::string("{") + ITEMS + R"(,"scripts":{"acquired":{"start":[["INCFLAG","acquisitions"]]},
      "huge":{"start":[["ADDITEM","hat,99999999999"]]},
      "wrapped":{"start":[["ADDITEM","hat,4294967297"]]},
      "million":{"start":[["ADDITEM","hat,1000000"]]},
      "many":{"start":[["ADDITEM","hat,1000"]]},
      "looped":{"again":[["ADDITEM","hat,1000"],["GOTO","again"]]},
      "stacks":{"start":[["ADDITEM","beans,2147483647"],["ADDITEM","beans,2147483647"]]},
      "negative":{"start":[["REMOVEITEM","beans,-99999999999"]]}}})");
  struct Case {
    const char* script;
    const char* error;
  } refused[] = {
      {"huge", "needs a 'count' that fits in 32 bits, got [99999999999]"},
      {"wrapped", "needs a 'count' that fits in 32 bits, got [4294967297]"},
      {"million", "can add at most 1000 of [hat] at once, since it doesn't stack; got 1000000"},
      {"negative", "needs a 'count' that fits in 32 bits, got [-99999999999]"},
  };
  for (const Case& c : refused) {
    errors.clear();
    Run(c.script);
    EXPECT_TRUE(ErrorContains(c.error)) << c.script;
    EXPECT_EQ(Held("hat"), 0) << c.script;
  }
  EXPECT_EQ(player().GetInt("acquisitions"), 0);

  // The limit itself is allowed: one entry and one acquisition script per unit.
  Run("many");
  EXPECT_EQ(Held("hat"), 1000);
  EXPECT_EQ(player().GetInt("acquisitions"), 1000);

  // A loop of adds stops where the inventory would pass its bound.
  errors.clear();
  Run("looped");
  EXPECT_EQ(Held("hat"), MCommand::MAX_INVENTORY_ENTRIES);
  EXPECT_TRUE(ErrorContains("can't add 1000 of [hat]: the inventory would hold more than 5000 entries"));

  // A stack stops at the largest count instead of overflowing.
  Run("stacks");
  EXPECT_EQ(Held("beans"), INT32_MAX);
}

TEST_F(ContentFaultsTest, BlockChainsDeeperThanTheLimitAreDroppedAtLoad) {
  const int limit = ScriptParser::MAX_BLOCK_DEPTH;
  Load(R"({"scripts":{"ifs":{"start":)" + Chain("IF", 50000) + R"(},
      "queues":{"start":)" + Chain("QUEUE", 100000) + R"(},
      "asides":{"start":)" + Chain("ASIDE", 20000) + R"(},
      "limit":{"start":)" + Chain("IF", limit) + R"(},
      "over":{"start":)" + Chain("IF", limit + 1) + R"(}}})");
  EXPECT_TRUE(LogContains("Script [ifs] state [start]: blocks nest deeper than 100; 49900 commands inside them are dropped"));
  EXPECT_TRUE(LogContains("Script [queues] state [start]"));
  EXPECT_TRUE(LogContains("Script [asides] state [start]"));
  EXPECT_TRUE(LogContains("Script [over] state [start]: blocks nest deeper than 100; 1 commands inside them are dropped"));
  EXPECT_FALSE(LogContains("Script [limit]"));

  // A chain at the limit runs to its end; a deeper one runs what is left and goes on.
  Run("limit");
  EXPECT_EQ(player().GetInt("reached"), 1);
  Run("ifs");
  Run("over");
  EXPECT_EQ(player().GetInt("reached"), 1) << "the innermost command was dropped with its block";

  // Clearing the store destroys every script, as each load does.
  ModelManager::Instance().Clear();
  EXPECT_EQ(ModelManager::GetScript("queues"), nullptr);
}

TEST_F(ContentFaultsTest, ARandomListFilledByASelfJumpKeepsEveryValue) {
  std::string values;
  for (int i = 0; i < 20; ++i) values += (i ? "," : "") + std::string("v") + std::to_string(i);
  // 999 jumps, each pushing 20 values, then one value popped.
  Load(R"({"scripts":{"fill":{"loop":[["PUSHRANDOM",")" + values + R"("],["INCFLAG","passes"],
      ["IF","passes < 1000"],["GOTO","loop"],
      ["IF","dialog_state.sizeofrandom == 20000"],["INCFLAG","full"],
      ["ADDSTATE","picked,poprandom"],["IF","dialog_state.sizeofrandom == 19999"],["INCFLAG","popped"]]},
      "trims":{"start":[["PUSHRANDOM"," a , ,b"],["IF","dialog_state.sizeofrandom == 3"],["INCFLAG","counted"],
      ["ADDSTATE","x,poprandom"],["ADDSTATE","y,poprandom"],["ADDSTATE","z,poprandom"],
      ["IF","dialog_state.sizeofrandom == 0"],["INCFLAG","emptied"]]}}})");
  Run("fill");
  EXPECT_FALSE(ErrorContains("looped 1000 times"));
  EXPECT_EQ(player().GetInt("passes"), 1000);
  EXPECT_EQ(player().GetInt("full"), 1);
  EXPECT_EQ(player().GetInt("popped"), 1);

  // Values are trimmed and blank ones left out, as the comma list gave them back, though the
  // size after a push counts every value pushed.
  Run("trims");
  EXPECT_EQ(player().GetInt("counted"), 1);
  EXPECT_EQ(player().GetInt("emptied"), 1) << "two values and the 'none' of an empty list";
}

}  // namespace

namespace {

TEST_F(ContentFaultsTest, AnAcquisitionScriptThatAddsItsOwnItemStopsAtTheNestingLimit) {
  Load(R"({"items":{"mirror":{"name":"Mirror","onacquire":"again"}},
      "scripts":{"again":{"start":[["INCFLAG","mirrors"],["ADDITEM","mirror"]]},
                 "first":{"start":[["ADDITEM","mirror"]]}}})");
  Run("first");
  EXPECT_EQ(player().GetInt("mirrors"), ScriptContext::MAX_SCRIPT_NESTING - 1) << "the first script is one of them";
  EXPECT_TRUE(LogContains("scripts nest deeper than"));
}

}  // namespace
