// The command table: every op of the language has exactly one entry, in op order; the world side
// has a step for exactly the ops the table gives it; and a command with an argument count its op
// does not accept gets the report it always got, on the model side and the world side alike,
// and is refused or goes on as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/CommandTable.h"
#include "script/RunnerTestFixture.h"
#include "world/commands/WorldCommands.h"

namespace {

TEST(CommandTable, EveryOpOfTheLanguageHasExactlyOneEntryInOpOrder) {
  std::vector<int> seen(MCommand::OP_COUNT, 0);
  for (const CommandEntry& entry : CommandTable::Entries()) {
    ASSERT_LT(static_cast<int>(entry.op), MCommand::OP_COUNT);
    ++seen[entry.op];
  }
  for (int op = 0; op < MCommand::OP_COUNT; ++op) {
    const auto o = static_cast<MCommand::Op>(op);
    EXPECT_EQ(seen[op], 1) << MCommand::OpName(o);
    EXPECT_EQ(CommandTable::Entry(o).op, o) << MCommand::OpName(o);
  }
  EXPECT_EQ(CommandTable::Entries().size(), static_cast<size_t>(MCommand::OP_COUNT));
}

TEST(CommandTable, TheWorldSideHasAStepForExactlyTheOpsTheTableGivesIt) {
  for (int op = 0; op < MCommand::OP_COUNT; ++op) {
    const auto o = static_cast<MCommand::Op>(op);
    EXPECT_EQ(WorldCommands::FPerforms(o), CommandTable::Entry(o).fWorld) << MCommand::OpName(o);
  }
  EXPECT_FALSE(WorldCommands::FPerforms(static_cast<MCommand::Op>(200)));
}

// Commands run through the model side with the world side as their callback, no area loaded.
class CommandCountsTest : public RunnerTest {
 protected:
  std::shared_ptr<MEvalContext> ctx;
  MCommand::Callback callback = [this](MCommand& cmd) { WorldCommands::FPerform(*ctx, cmd); };

  void SetUp() override {
    RunnerTest::SetUp();
    ctx = std::make_shared<MEvalContext>(&MPlayer::instance());
    ScriptContext::EnsureContextNamespaces(*ctx, nullptr, nullptr);
    MEvalContext::Push(ctx);
  }
};

constexpr const char* NO_AREA = "needs a WAA to be loaded, but one isn't.";

TEST_F(CommandCountsTest, AWrongCountGetsItsReportAndIsRefusedOrGoesOnAsBefore) {
  struct Case {
    const char* op;
    const char* chunk;  // "" for none
    std::vector<std::string> reports;
    bool result = true;
  };
  const std::vector<Case> cases = {
      // Model side: refused below the least count (a jump still ends the state).
      {"GOTO", "", {"requires 1 argument (the state to goto to), but didn't get it!"}, false},
      {"RUNSCRIPT", "", {"requires arguments (the script to run), didn't get any."}, false},
      {"IF", "", {"requires a condition, for checking."}},
      {"ADDFLAG", "", {"requires a flag name, and optionally a value (defaults to '1')."}},
      {"DELFLAG", "", {"requires a flag name, for deleting"}},
      {"DELPERMAFLAG", "", {"requires a flag name, for deleting."}},
      {"TRACKING", "", {"expects 1 or 2 arguments, got []"}},
      {"ADDNPCSTOREITEM", "general", {"expects at least a store name and an item name, but got general"}},
      {"NPCSTORE", "", {"expects a store name as an argument, but got nothing."}},
      // Model side: more than the most is reported and goes on, or is refused (Meat).
      {"TRACKING", "talks,1,2", {"expects 1 or 2 arguments, got [talks,1,2]"}},
      {"GIVEACHIEVEMENT", "first,second", {"requires an achievement name, got [first,second]"}},
      {"ADDMEAT",
       "5,1,2",
       {"requires one or two arguments, the amount of meat to add/remove and a flag to indicate whether the "
        "player's \"meatbonus\" should be applied."}},
      // World side: refused below the least count, before it looks for the area.
      {"ANIMATE", "crate", {"expects at least 2 arguments, got [crate]"}},
      {"IDLE", "", {"expects at least 1 arguments, got []"}},
      {"CHANGEELEMENTPROPERTY", "crate,key", {"expects at least 3 arguments, got [crate,key]"}},
      {"MOVEELEMENT", "crate,1", {"expects at least 3 arguments, got [crate,1]"}},
      {"SOUND", "", {"expected at least <soundname>, got no arguments"}},
      {"PLAYSOUNDS", "door_,1", {"expected at least <prefix>,<offset>,<firstsuffix>, got [door_,1]"}},
      {"DISABLEPLAYERINPUT", "", {"expects the milliseconds to block the player's keys, got no arguments"}},
      {"WINFIGHT", "", {"expects a state or script label, got no arguments"}},
      {"ADDCOMBATANT", "1", {"expects 2 arguments, got [1]"}},
      {"TELEPORTPLAYER", "10", {"expects <x>,<depth>[,<facing>], got [10]"}},
      {"WINSOUND", "", {"expects a sound name, got no arguments"}},
      {"SPEECHBUBBLE", "", {}},  // silent
      // World side: refused on any other count.
      {"PLAYEREXPRESSION", "smile", {"expects <expression>,<duration> and a player, got [smile]"}},
      {"PLAYEREXPRESSION", "smile,1,2", {"expects <expression>,<duration> and a player, got [smile,1,2]"}},
      // World side: reported, and it goes on with what it has.
      {"RESETANIMATION", "crate,deputy", {"expects one argument, got [crate,deputy]", NO_AREA}},
      {"MOVEELEMENT",
       "crate,1,2,3,walk,6",
       {"has more arguments than <element>,<x>,<depth>,<speed>,<animation>: [crate,1,2,3,walk,6]", NO_AREA}},
      {"WAAFORCE",
       "nowhere,1",
       {"has arguments [nowhere,1], should be [<waaid>] or [<waaid>, <x>, <y>]", "waaid [nowhere] wasn't found!"}},
  };
  for (const Case& c : cases) {
    errors.clear();
    MCommand cmd = *c.chunk ? MCommand(c.op, {std::string(c.chunk)}) : MCommand(c.op);
    const std::string prefix = "Command [" + cmd.ToString() + "] ";
    std::vector<std::string> expected;
    for (const std::string& r : c.reports) expected.push_back(prefix + r);
    EXPECT_EQ(cmd.Execute(&callback), c.result) << cmd.ToString();
    EXPECT_EQ(errors, expected) << cmd.ToString();
  }
  // Refused: no Meat was added.
  EXPECT_EQ(MPlayer::instance().meat(), 0);
}

// Every count the table declares is checked where the op runs: one fewer than the least count
// gives exactly the declared report, and the command does nothing that reports anything else.
TEST_F(CommandCountsTest, EveryDeclaredLeastCountIsCheckedWhereTheOpRuns) {
  int checked = 0;
  for (const CommandEntry& entry : CommandTable::Entries()) {
    const int least = entry.arity.Least();
    if (least == 0 || least > CommandArity::MANY_ARGS || entry.arity.refusal == CommandArity::Never) continue;
    std::string chunk;
    for (int k = 0; k < least - 1; ++k) chunk += k ? ",x" : "x";
    MCommand cmd = chunk.empty() ? MCommand(entry.op) : MCommand(entry.op, {chunk});
    std::vector<std::string> expected;
    if (entry.arity.text) {
      std::string text = entry.arity.text;
      if (size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, chunk);
      expected.push_back("Command [" + cmd.ToString() + "] " + text);
    }
    errors.clear();
    EXPECT_EQ(cmd.Execute(&callback), !entry.fEndsState) << cmd.ToString();
    EXPECT_EQ(errors, expected) << cmd.ToString();
    ++checked;
  }
  EXPECT_GT(checked, 60);
}

}  // namespace
