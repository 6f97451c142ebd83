/*
 * Exercises the script language where the record store, the player and the expression evaluator
 * meet it through ScriptServices. The fixture installs a language for the length of each test,
 * small JSON texts are parsed into ModelManager, and the results are read back through
 * expressions, typed keys and text substitution. Store, player and context stack are reached
 * through static calls and not held by the fixture, so names without a prefix resolve against
 * whichever context was pushed last.
 */
#include <gtest/gtest.h>

#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/MScript.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

namespace {

class ScriptLanguageTest : public ::testing::Test {
 protected:
  ScriptLanguage language;
  // Must stay declared after language, whose address it takes: members are built in order and
  // destroyed in reverse, so the scope ends before the language it points to.
  engine::ServiceScope<ScriptServices> scope{&language};
};

TEST_F(ScriptLanguageTest, TheStoreReadsScriptsThroughTheScriptLanguage) {
  ModelManager::Instance().Parse(
      R"({"scripts":{"door":{"title":"Door","knock":[["SAY","Who's there?"],["IF","1"],["EXIT"]]}},
          "buckets":{"greeting":["Howdy","Hi"]}})",
      false);
  MScript* door = ModelManager::GetScript("door");
  ASSERT_NE(door, nullptr);
  ASSERT_NE(door->firstState, nullptr);
  EXPECT_EQ(door->firstState->id, "knock");
  // Two and not three, because the command after an IF becomes its block: the state holds SAY and
  // IF, and EXIT sits inside the IF.
  EXPECT_EQ(door->firstState->commands.size(), 2u);
  EXPECT_EQ(door->GetStr("title"), "Door");
  // A repeated script id with overwriting off fails like any other repeated record.
  EXPECT_ANY_THROW(ModelManager::Instance().Parse(R"({"scripts":{"door":{"a":[]}}})", false));
  EXPECT_NO_THROW(ModelManager::Instance().Parse(R"({"scripts":{"door":{"b":[]}}})", true));
  EXPECT_EQ(ModelManager::GetScript("door")->firstState->id, "b");

  // Substitution reads the store's buckets.
  EXPECT_EQ(MCommand::MadlibString("%greeting/1%, partner"), "Hi, partner");
}

TEST_F(ScriptLanguageTest, RecordsEvaluateConditionsThroughTheEvaluator) {
  EXPECT_EQ(ScriptServices::Instance().Evaluate("(1+2)*3"), 9);
  ModelManager::Instance().Parse(
      R"({"waas":{"town":{"elements":{"sign_a":{"condition":"1 = 2"},"sign_b":{"condition":"2 > 1"}}}}})", false);
  MWaa* town = ModelManager::GetWaa("town");
  ASSERT_NE(town, nullptr);
  // Both ids match the prefix, but the condition of sign_a, 1 = 2, is false, so the search passes
  // it over.
  MWaa::MElement* sign = town->ElementConditionedInStartingWithId("sign_");
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->id, "sign_b");
}

TEST_F(ScriptLanguageTest, TypedKeysReachStoreRecords) {
  ModelManager::Instance().Parse(R"({"items":{"hat":{"name":"Big Hat","enchantments":{"muscle":"2"}}}})", false);
  MData scratch(MData::FLAGS, "scratch");
  MEvalContext::Push(&scratch);
  EXPECT_EQ(MEvalContext::GetString("item:hat.name"), "Big Hat");
  EXPECT_EQ(MEvalContext::GetInt("item:hat.enchantments.muscle"), 2);
  EXPECT_EQ(MCommand::MadlibString("@item:hat.name/uppercase@"), "BIG HAT");
  EXPECT_EQ(MExpression::Evaluate("item:hat.enchantments.muscle + 1"), 3);
}

TEST_F(ScriptLanguageTest, ThePlayerRecordAndItsFlags) {
  MPlayer& player = MPlayer::instance();
  player.SetString("name", "Tex");
  player.dailyflags->SetInt("seen", 1);
  player.permaflags->SetInt("journal_mine", 1);
  player.skills.Set("rope", 2);
  player.effects.Set("drunk", 3);
  EXPECT_EQ(MEvalContext::GetString("player.name"), "Tex");
  MEvalContext::PushPlayer();
  EXPECT_EQ(MEvalContext::GetInt("dailyflags.seen"), 1);
  // The functions return amounts, not just true or false: skill 2 + effect 3 + journal 1 = 6. The
  // journal entry is the permaflag journal_mine.
  EXPECT_EQ(MExpression::Evaluate("hasskill(rope) + haseffect(drunk) + hasjournal(mine)"), 6);
  // The argument is part of a flag name, so "se" counts "seen".
  EXPECT_EQ(MExpression::Evaluate("countdailyflags(se)"), 1);
  EXPECT_EQ(MCommand::MadlibString("@name/uppercase@"), "TEX");

  // Overwriting is off, so the store must not already hold a hat or this parse throws.
  ModelManager::Instance().Parse(R"({"items":{"hat":{"name":"Hat","slot":"head","qty":1}}})", false);
  int32_t invid = player.AddItem("hat", 1, TFN::False);
  EXPECT_EQ(MExpression::Evaluate("hasitem(hat)"), player.CItem("hat"));
  EXPECT_GE(MExpression::Evaluate("hasitem(hat)"), 1);
  // Owning the hat is not wearing it; the gear slot is still empty here.
  EXPECT_EQ(MExpression::Evaluate("hasgear(head)"), 0);
  player.SetString("gear.head", std::to_string(invid));  // makes the slot and wears the hat
  EXPECT_EQ(MExpression::Evaluate("hasgear(head)"), 1);
  EXPECT_EQ(MCommand::MadlibString("@gear.head.name@"), "Hat");
  EXPECT_EQ(MExpression::Evaluate("hasnpcstoreitem(nostore,hat)"), 0);
}

TEST_F(ScriptLanguageTest, RecordContextsGoOnTheStack) {
  MData record(MData::FLAGS, "r");
  record.SetInt("n", 5);
  ScriptServices& script = ScriptServices::Instance();
  std::shared_ptr<MEvalContext> ctx = script.MakeEvalContext(record);
  script.PushEvalContext(ctx);
  EXPECT_EQ(MEvalContext::GetInt("n"), 5);
  script.PopEvalContextIfTop(ctx);
  EXPECT_EQ(MEvalContext::instance(), nullptr);
  script.PopEvalContextIfTop(ctx);  // not on top: nothing happens
}

}  // namespace
