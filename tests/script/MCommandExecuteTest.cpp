/*
 * Runs script commands against a player record and checks what changed on the player or in the
 * context, what Execute returned, and which commands reached the callback. SetUp loads a small
 * data set and pushes a context over the player, through which arguments are evaluated and state
 * is stored. Run builds a command from an op and one chunk and executes it with the shared
 * callback, which appends the command's text to passed. State carries over from step to step
 * within a test, so many expected values build on earlier commands.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/Tracking.h"
#include "data/records/MItem.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "data/player/Store.h"
#include "script/RunnerTestFixture.h"

namespace {

// Runs single commands in an evaluation context over the player record and collects what the
// command set passes on to the callback.
class MCommandExecuteTest : public RunnerTest {
 protected:
  std::shared_ptr<MEvalContext> ctx;
  std::vector<std::string> passed;
  // Keeps the text and not the command, because the command built in Run is a local that is gone
  // when Run returns.
  MCommand::Callback callback = [this](MCommand& cmd) {
    passed.push_back(cmd.ToString());
  };

  void SetUp() override {
    RunnerTest::SetUp();
    // Later tests lean on these numbers: well_fed adds 1 to muscle, and level 2 costs 10 for
    // muscle but 12 for grit, which decides what automatic levelling picks. Names left out, such
    // as rabies and gold_bar, serve as unknown ones.
    Load(R"({
      "effects":{"well_fed":{"name":"well fed","code":{"muscle":1}}},
      "items":{"beans":{"name":"Beans","category":"food","stackable":1,"buyvalue":3},
               "hat":{"name":"Dusty Hat","category":"gear","slot":"hat","buyvalue":9}},
      "skills":{"muscle":{"name":"Muscle","levels":[{"level":"1","cost":0},{"level":"2","cost":10},{"level":"3","cost":25}]},
                "grit":{"name":"Grit","levels":[{"level":"1","cost":0},{"level":"2","cost":12}]}}})");
    ctx = std::make_shared<MEvalContext>(&player());
    ScriptContext::EnsureContextNamespaces(*ctx, nullptr, nullptr);
    MEvalContext::Push(ctx);
  }

  // An empty chunk builds a command with no chunks at all, so "" in the tables means "no
  // arguments" and not one empty argument. The result is that of Execute, where false ends the
  // surrounding block.
  bool Run(MCommand::Op op, const std::string& chunk = "") {
    MCommand cmd = chunk.empty() ? MCommand(op) : MCommand(op, {chunk});
    return cmd.Execute(&callback);
  }
};

TEST_F(MCommandExecuteTest, FlagsIncrementsAndNamespaces) {
  // A missing flag counts as 0 and the default step is 1, so the runs give 1, then 2, and the step
  // of -2 brings it back to 0.
  Run(MCommand::INCFLAG, "count");
  EXPECT_EQ(player().GetInt("count"), 1);
  Run(MCommand::INCFLAG, "count");
  EXPECT_EQ(player().GetInt("count"), 2);
  Run(MCommand::INCFLAG, "count,-2");
  EXPECT_FALSE(player().HasKey("count"));  // the player record drops zeroes

  Run(MCommand::ADDFLAG, "sum,(2+3)*4");
  EXPECT_EQ(player().GetInt("sum"), 20);
  Run(MCommand::DELFLAG, "sum");
  EXPECT_FALSE(player().HasKey("sum"));

  Run(MCommand::ADDDAILYFLAG, "fed_mule");
  EXPECT_EQ(player().dailyflags->GetInt("fed_mule"), 1);
  Run(MCommand::INCPERMAFLAG, "deaths,3");
  EXPECT_EQ(player().permaflags->GetInt("deaths"), 3);
  Run(MCommand::DELPERMAFLAG, "deaths");
  EXPECT_FALSE(player().permaflags->HasKey("deaths"));

  // A state value is text unless it starts with "=": "=2*3" is evaluated and stored as "6", while
  // "@name@" below is only substituted.
  Run(MCommand::ADDSTATE, "mood,=2*3");
  EXPECT_EQ(MEvalContext::GetString("dialog_state.mood"), "6");
  player().SetString("name", "Dot");
  Run(MCommand::ADDSTATE, "who,@name@");
  EXPECT_EQ(MEvalContext::GetString("dialog_state.who"), "Dot");
  Run(MCommand::INCSTATE, "mood");
  EXPECT_EQ(MEvalContext::GetInt("dialog_state.mood"), 7);

  // Everything after the first comma is the value, so the comma in "Sheriff, Acting" survives.
  Run(MCommand::ADDPROPERTY, "title,Sheriff, Acting");
  EXPECT_EQ(player().GetStr("title"), "Sheriff, Acting");
  EXPECT_TRUE(player().propertyNames.Contains("title"));
  // All the ops above finish their work inside Execute and pass nothing to the callback.
  EXPECT_TRUE(passed.empty());
}

TEST_F(MCommandExecuteTest, DailyAndPermanentFlagOpsReachTheirOwnRecords) {
  // Ops that share a case with a tested sibling: each must pick its own record and mode.
  struct Case {
    MCommand::Op op;
    const char* chunk;
    const char* record;  // "player", "daily" or "perma"
    const char* key;
    int expected;  // 0: the key is gone
  } cases[] = {
      {MCommand::INCDAILYFLAG, "rides", "daily", "rides", 1},
      {MCommand::INCDAILYFLAG, "rides,4", "daily", "rides", 5},
      {MCommand::ADDDAILYFLAG, "rides,2", "daily", "rides", 2},
      {MCommand::DELDAILYFLAG, "rides", "daily", "rides", 0},
      {MCommand::ADDPERMAFLAG, "hats,7", "perma", "hats", 7},
      {MCommand::ADDPERMAFLAG, "hats,1+1", "perma", "hats", 2},
      {MCommand::INCPERMAFLAG, "hats", "perma", "hats", 3},
  };
  // Rows run in order on the same records. rides goes 1, then 1+4 = 5, then ADD replaces it with
  // 2; hats goes 7, then 2, then 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(MCommand::OpName(c.op) + std::string("(") + c.chunk + ")");
    Run(c.op, c.chunk);
    MData& record = std::string(c.record) == "daily" ? *player().dailyflags : *player().permaflags;
    if (c.expected == 0) {
      EXPECT_FALSE(record.HasKey(c.key));
    } else {
      EXPECT_EQ(record.GetInt(c.key), c.expected);
    }
    // Looks in the player's own map directly, so a value written there by mistake can't be
    // confused with one in the daily or permanent record.
    EXPECT_FALSE(player().data.Contains(c.key)) << "never on the player's own map";
  }
  EXPECT_FALSE(player().dailyflags->HasKey("hats"));
  EXPECT_FALSE(player().permaflags->HasKey("rides"));

  player().dailyflags->SetInt("a", 1);
  player().dailyflags->SetInt("b", 2);
  Run(MCommand::REMOVEDAILYFLAGS);
  EXPECT_FALSE(player().dailyflags->HasKey("a"));
  EXPECT_FALSE(player().dailyflags->HasKey("b"));
  // The 3 is left over from the last row of the table and shows that only the daily record was
  // emptied.
  EXPECT_EQ(player().permaflags->GetInt("hats"), 3) << "the permanent flags stay";
  EXPECT_TRUE(passed.empty());
}

TEST_F(MCommandExecuteTest, RemoveAllEffectsAndEveryExperienceOp) {
  Run(MCommand::ADDEFFECT, "well_fed");
  Run(MCommand::ADDEFFECT, "well_fed");
  // Set directly on the map, because ADDEFFECT rejects names that aren't in the data. Removing all
  // effects has to clear such an entry too.
  player().effects.Set("dusty", 1);
  Run(MCommand::REMOVEALLEFFECTS);
  EXPECT_TRUE(player().effects.empty());

  // The five experience ops all add to the one experience total and pass the command on.
  int total = 0;
  int amount = 1;
  for (MCommand::Op op : {MCommand::ADDXP, MCommand::ADDMUSXP, MCommand::ADDMYSXP, MCommand::ADDMYSTXP, MCommand::ADDMOXXP}) {
    SCOPED_TRACE(MCommand::OpName(op));
    passed.clear();
    // The amount is an expression, so each op adds twice its turn number: 2, 4, 6, 8, 10, for
    // totals of 2, 6, 12, 20, 30.
    Run(op, std::to_string(amount) + "*2");
    total += amount * 2;
    EXPECT_EQ(player().xp(), total);
    EXPECT_EQ(passed.size(), 1u);
    ++amount;
  }
}

TEST_F(MCommandExecuteTest, IncrementAddsToTheStoredValueWithoutAdjustments) {
  player().SetInt("muscle", 2);
  player().AddEffect("well_fed");
  ASSERT_EQ(player().GetInt("muscle"), 3);  // read with the effect's +1
  Run(MCommand::INCFLAG, "muscle,1");
  // The stored value goes from 2 to 3. Adding to the value as read, 3 with the effect, would store
  // 4 and count the effect's bonus for good.
  EXPECT_EQ(player().data.Find("muscle") ? *player().data.Find("muscle") : "", "3");
  EXPECT_EQ(player().GetInt("muscle"), 4);
}

TEST_F(MCommandExecuteTest, MissingAndBadArgumentsReportAndDoNothing) {
  struct Case {
    MCommand::Op op;
    const char* chunk;
    const char* error;
  } cases[] = {
      {MCommand::ADDFLAG, "", "requires a flag name, and optionally a value (defaults to '1')."},
      {MCommand::DELFLAG, "", "requires a flag name, for deleting"},
      {MCommand::DELPERMAFLAG, "", "requires a flag name, for deleting."},
      {MCommand::ADDEFFECT, "", "requires an effect name"},
      {MCommand::ADDEFFECT, "rabies", "got effect name [rabies], which isn't in the data!"},
      {MCommand::REMOVEEFFECT, "rabies", "got effect name [rabies], which isn't in the data!"},
      {MCommand::ADDITEM, "", "needs at least an item ID, got no arguments."},
      {MCommand::ADDITEM, "beans,0", "needs a positive 'count' argument, got 0 [0]"},
      {MCommand::ADDITEM, "gold_bar", "got [gold_bar] for an item name, but that item isn't in the data."},
      {MCommand::REMOVEITEM, "", "requires arguments, such as [removeitem(item)] or [removeitem(item,count)]"},
      {MCommand::ADDSKILL, "", "requires arguments, either [addskill(skill)] or [addskill(skill,level)]."},
      {MCommand::ADDXP, "", "requires one argument, the amount of XP to give."},
      {MCommand::ADDMEAT, "", "requires one or two arguments"},
      {MCommand::PUSHRANDOM, "", "requires a value to add to the random queue"},
      {MCommand::MAPUNLOCK, "", "expects a flag name and a location name, but got no arguments!"},
      {MCommand::ADDJOURNAL, "", "expects a journal entry id, but got nothing!"},
      {MCommand::NPCSTORE, "", "expects a store name as an argument, but got nothing."},
      {MCommand::ADDNPCSTOREITEM, "cinder", "expects at least a store name and an item name, but got cinder"},
      {MCommand::ADDNPCSTOREITEM, "cinder,gold_bar", "refers to item [gold_bar], which wasn't found in the data."},
      {MCommand::GOTO, "", "requires 1 argument (the state to goto to), but didn't get it!"},
      {MCommand::RUNSCRIPT, "", "requires arguments (the script to run), didn't get any."},
      {MCommand::IF, "", "requires a condition, for checking."},
      {MCommand::ELSE, "", "should not have reached Execute, this is an internal error!"},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a message left by an earlier row can't satisfy this one.
    errors.clear();
    Run(c.op, c.chunk);
    EXPECT_TRUE(ErrorContains(c.error)) << MCommand::OpName(c.op) << "(" << c.chunk << ")";
  }
  // Across all rows, a command that reported an error neither reached the callback nor left an
  // item or effect behind.
  EXPECT_TRUE(passed.empty());
  EXPECT_TRUE(player().items.empty());
  EXPECT_TRUE(player().effects.empty());
}

TEST_F(MCommandExecuteTest, ReturnValuesAndControlFlow) {
  EXPECT_FALSE(Run(MCommand::STOP));
  EXPECT_FALSE(Run(MCommand::GOTO, "next"));
  // GOTO doesn't jump by itself: it leaves its target in this buffer and returns false, so the
  // caller has to fetch it. Reading also removes it, which keeps an old target from being followed
  // later.
  EXPECT_EQ(MEvalContext::GetAndRemoveString(MCommand::KEY_GOTO_BUFFER), "next");
  EXPECT_FALSE(Run(MCommand::EXIT, "store"));
  EXPECT_EQ(MEvalContext::GetString(MCommand::KEY_EXIT_ARGUMENT), "store");
  EXPECT_TRUE(Run(MCommand::NOP));
  EXPECT_TRUE(Run(MCommand::LOG, "hello"));
  EXPECT_TRUE(Run(MCommand::DELAY, "500"));
  EXPECT_TRUE(passed.empty());

  // An IF returns the result of the block it ran. Without x the else block says "no" and STOP
  // makes it false before "never" is reached; with x set the other block runs to its end and gives
  // true.
  MCommand iff(MCommand::IF, {"hasflag(x)"});
  iff.AddCommand(MCommand(MCommand::SAY, {"yes"}));
  iff.AddCommandElse(MCommand(MCommand::SAY, {"no"}));
  iff.AddCommandElse(MCommand(MCommand::STOP));
  iff.AddCommandElse(MCommand(MCommand::SAY, {"never"}));
  EXPECT_FALSE(iff.Execute(&callback));
  player().SetInt("x", 1);
  EXPECT_TRUE(iff.Execute(&callback));
  EXPECT_EQ(passed, (std::vector<std::string>{"SAY(no)", "SAY(yes)"}));

  // Display and world ops go on to the callback; ops above the table do nothing.
  passed.clear();
  EXPECT_TRUE(Run(MCommand::ANIMATE, "door,open"));
  EXPECT_TRUE(Run(MCommand::INITFIGHT));
  // An op number outside the table counts as done: the result is true and the callback isn't
  // called, as the list below shows.
  EXPECT_TRUE(MCommand(static_cast<MCommand::Op>(200)).Execute(&callback));
  EXPECT_EQ(passed, (std::vector<std::string>{"ANIMATE(door,open)", "INITFIGHT"}));
}

TEST_F(MCommandExecuteTest, MeatWithBonus) {
  // The bonus is a percentage and applies only to a gain whose second argument isn't zero: 10 plus
  // 1.5 ends as 12, but "10" and "10,0" add just 10. A loss gets no bonus, so 30 - 10 = 20, and
  // the total stops at 0 when 50 is taken from 30. In the last row 2,000,000,000 plus 300,000,000
  // exceeds INT32_MAX and is cut to it.
  player().SetInt(MPlayer::KEY_MEAT_BONUS, 15);
  struct Case {
    const char* chunk;
    int32_t start;
    int32_t expected;
  } cases[] = {
      {"10,1", 0, 12},
      {"10", 0, 10},
      {"10,0", 0, 10},
      {"-10,1", 30, 20},
      {"-50", 30, 0},
      // 2,000,000,000 × 15 does not fit 32 bits: the bonus is taken wide, the total clamped.
      {"2000000000,1", 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    // Sets the starting total afresh, so that no row depends on the result of the one before.
    player().SetInt("meat", c.start);
    passed.clear();
    Run(MCommand::ADDMEAT, c.chunk);
    EXPECT_EQ(player().meat(), c.expected) << c.chunk;
    EXPECT_EQ(passed.size(), 1u) << c.chunk;
  }
}

TEST_F(MCommandExecuteTest, JournalEntriesAndMapLocationsCallBackOnce) {
  Run(MCommand::ADDJOURNAL, "dry_well");
  // The second run finds the entry already known and isn't passed on, so the player isn't told
  // twice. The map location below behaves the same way.
  Run(MCommand::ADDJOURNAL, "dry_well");
  EXPECT_EQ(player().permaflags->GetInt("journal_dry_well"), 1);
  Run(MCommand::MAPUNLOCK, "bonebrush_canyon");
  Run(MCommand::MAPUNLOCK, "bonebrush_canyon");
  EXPECT_EQ(passed, (std::vector<std::string>{"ADDJOURNAL(dry_well)", "MAPUNLOCK(bonebrush_canyon)"}));
}

TEST_F(MCommandExecuteTest, ItemsEffectsSkillsAndStores) {
  Run(MCommand::ADDITEM, "beans,3");
  EXPECT_EQ(player().CItem("beans"), 3);
  EXPECT_NE(MCommand::invidLastAdded, 0);
  Run(MCommand::REMOVEITEM, "beans,2");
  EXPECT_EQ(player().CItem("beans"), 1);
  Run(MCommand::ADDITEM, "hat,1,1");
  EXPECT_EQ(player().CItem("hat"), 1);

  Run(MCommand::ADDEFFECT, "well_fed");
  Run(MCommand::ADDEFFECT, "well_fed");
  // Adding an effect again raises its count, here to 2, but REMOVEEFFECT drops the whole entry and
  // not just one of the two.
  EXPECT_EQ(*player().effects.Find("well_fed"), 2);
  Run(MCommand::REMOVEEFFECT, "well_fed");
  EXPECT_EQ(player().effects.Find("well_fed"), nullptr);

  Run(MCommand::ADDSKILL, "grit,2");
  EXPECT_EQ(player().NSkillLevel("grit"), 2);
  // The window hears of a lost skill while the player still has it.
  int levelWhenPassed = -1;
  MCommand::Callback watch = [&](MCommand&) { levelWhenPassed = player().NSkillLevel("grit"); };
  MCommand(MCommand::REMOVESKILL, {"grit"}).Execute(&watch);
  EXPECT_EQ(levelWhenPassed, 2);
  EXPECT_EQ(player().NSkillLevel("grit"), 0);

  // Makes cinder the current store; the item commands after it name the store again as their first
  // argument. The stock goes from 4 to 3.
  Run(MCommand::NPCSTORE, "cinder,100,20");
  ASSERT_NE(Store::current(), nullptr);
  EXPECT_EQ(Store::current()->id, "cinder");
  Run(MCommand::ADDNPCSTOREITEM, "cinder,beans,4");
  EXPECT_EQ(Store::CItem("cinder", "beans"), 4);
  Run(MCommand::REMOVENPCSTOREITEM, "cinder,beans,1");
  EXPECT_EQ(Store::CItem("cinder", "beans"), 3);

  // Each argument becomes its own queue entry. The size kept in the context must follow the queue,
  // so clearing has to set it to 0 as well as empty the list.
  Run(MCommand::PUSHRANDOM, "a,b");
  EXPECT_EQ(MEvalContext::GetInt(MCommand::KEY_SIZEOFRANDOM_FULL), 2);
  Run(MCommand::CLEARRANDOM);
  EXPECT_EQ(MEvalContext::GetInt(MCommand::KEY_SIZEOFRANDOM_FULL), 0);
  EXPECT_TRUE(MEvalContext::RandomQueue()->empty());
}

TEST_F(MCommandExecuteTest, StatisticsAndAchievementsReportOddCountsAndStillRun) {
  // Three arguments are one too many, but the command goes ahead after reporting it.
  Run(MCommand::TRACKING, "rode,1,2");
  EXPECT_TRUE(ErrorContains("expects 1 or 2 arguments, got [rode,1,2]"));
  EXPECT_NE(Tracking::s_tracking, nullptr);  // reported, and still passed to the statistics
  Run(MCommand::GIVEACHIEVEMENT, "a,b");
  EXPECT_TRUE(ErrorContains("requires an achievement name, got [a,b]"));
  EXPECT_TRUE(passed.empty());
  // Tracking::s_tracking is static and would outlive this test, hence the resets at its end.
  engine::Resets::RunAll();
}

TEST_F(MCommandExecuteTest, AutomaticLevellingRaisesOneSkillOrSavesForIt) {
  // Both skills start at level 1, so the choice is between muscle 2 at 10 and grit 2 at 12.
  player().autoLevel(true);
  player().AddSkill("muscle", 1);
  player().AddSkill("grit", 1);
  Run(MCommand::ADDXP, "5");  // the cheapest next level is muscle 2 at 10: saving for it
  // The numbers after the skill are the level aimed at, the experience before and after, and the
  // cost: from 0 to 5 of the 10 needed.
  EXPECT_EQ(passed.back(), "PROGRESSSKILL(muscle,2,0,5,10)");
  EXPECT_EQ(player().GetStr(MPlayer::KEY_AUTO_LEVEL_SKILL), "muscle");
  Run(MCommand::ADDXP, "8");
  // 5 + 8 = 13 pays the 10 and leaves 3, hence "5,3,10". That is too little for grit, so one gain
  // raises one skill here.
  EXPECT_EQ(passed.back(), "LEVELSKILL(muscle,2,5,3,10)");
  EXPECT_EQ(player().NSkillLevel("muscle"), 2);
  EXPECT_EQ(player().NSkillLevel("grit"), 1);
  EXPECT_EQ(player().xp(), 3);
  // Once the level is bought there is no skill being saved for, and the remembered total moves to
  // 3 as the starting point for the next gain.
  EXPECT_FALSE(player().HasKey(MPlayer::KEY_AUTO_LEVEL_SKILL));
  EXPECT_EQ(player().GetInt(MPlayer::KEY_AUTO_LEVEL_LAST_XP), 3);
}

}  // namespace
