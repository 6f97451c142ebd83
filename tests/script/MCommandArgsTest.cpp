/*
 * Checks how a command turns its raw chunk text into arguments: splitting at commas, substituting
 * @key@ text, evaluating expressions, and freezing values into queued copies. The fixture pushes a
 * context over the player record, so a name such as gold inside an argument is read from what a
 * test set on model.player. Commands are built with Cmd and read through their accessors, without
 * being executed. Steps within a test depend on their order, because a command remembers resolved
 * values and reported errors pile up until they are cleared.
 */
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "script/MCommand.h"
#include "script/ScriptTestFixture.h"

namespace {

class MCommandArgsTest : public ScriptTest {
 protected:
  std::shared_ptr<MEvalContext> ctx;

  void SetUp() override {
    ScriptTest::SetUp();
    ctx = std::make_shared<MEvalContext>(&model.player);
    ctx->EnsureNamespace("dialog_state");
    ctx->EnsureNamespace("__command_args");
    // A queued GOTO gets this name put in front of its target: "next" becomes "s1,next" in
    // QueuedCopiesFreezeBySignature.
    ctx->strScriptContext = "s1";
    MEvalContext::Push(ctx);
  }
  // Each element is one raw chunk, and commas inside it are left for the command to split:
  // {"next,1", "Go on"} is two chunks, the first holding two arguments.
  static MCommand Cmd(MCommand::Op op, std::vector<std::string> chunks) { return MCommand(op, chunks); }
};

// Pieces are not trimmed, and an empty piece after the final comma is dropped: "a,b," gives two
// pieces and "," gives one empty piece, while "" gives none.
TEST_F(MCommandArgsTest, SplittingKeepsEmptyPiecesAndRespectsParentheses) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"hasitem(a,b),c", {"hasitem(a,b)", "c"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {" a , b", {" a ", " b"}},
      {"f(g(1,2),3),x", {"f(g(1,2),3)", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MCommand::SplitArgs(c.text), c.pieces) << c.text;
}

TEST_F(MCommandArgsTest, SayTextAndArgumentsByChunkCount) {
  MCommand say = Cmd(MCommand::SAY, {"<p>Howdy<p>partner, friend"});
  EXPECT_EQ(say.argCount(), 0);
  // The leading <p> vanishes and the inner one becomes a line break. The comma is plain text here,
  // which is why argCount is 0 above.
  EXPECT_EQ(say.StrArgSay(), "Howdy\npartner, friend");

  // With two chunks the first supplies the arguments and the last the spoken text.
  MCommand option = Cmd(MCommand::OPTION, {"next,1", "Go on"});
  EXPECT_EQ(option.argCount(), 2);
  EXPECT_EQ(option.StrArgSay(), "Go on");
  EXPECT_EQ(option.StrArg(0), "next");

  MCommand empty = Cmd(MCommand::SAY, {});
  EXPECT_EQ(empty.argCount(), 0);
  EXPECT_EQ(empty.StrArgSay("default"), "default");
}

TEST_F(MCommandArgsTest, AccessorsSubstituteEvaluateAndReportBadIndexes) {
  model.player.SetInt("gold", 7);
  MCommand cmd = Cmd(MCommand::ADDFLAG, {"@gold@,gold*2,abc,1.25"});
  EXPECT_EQ(cmd.StrArg(0), "7");
  EXPECT_EQ(cmd.StrArgRaw(0), "@gold@");
  // gold is 7, so gold*2 evaluates to 14; FArg is true for the same argument because it isn't
  // zero.
  EXPECT_EQ(cmd.NArg(1), 14);
  EXPECT_TRUE(cmd.FArg(1));
  EXPECT_FLOAT_EQ(cmd.GArg(3), 1.25f);
  // The Rest accessors join everything from the given index on and leave expressions as text, so
  // gold*2 isn't evaluated.
  EXPECT_EQ(cmd.StrArgRest(1), "gold*2,abc,1.25");
  EXPECT_EQ(cmd.StrArgRestRaw(0), "@gold@,gold*2,abc,1.25");
  EXPECT_EQ(cmd.StrArgRestSay(2), "abc,1.25");
  EXPECT_EQ(cmd.StrArgRestSay(9), "");

  EXPECT_FLOAT_EQ(cmd.GArg(2), 0.0f);
  EXPECT_TRUE(ErrorContains("tried to read argument [abc] as a number, didn't work"));
  // Four arguments have indexes 0 to 3, so 4 is the first bad one. Text accessors answer with no
  // value, numeric ones with 0.
  EXPECT_EQ(cmd.StrArg(4), std::nullopt);
  EXPECT_EQ(cmd.NArg(-1), 0);
  EXPECT_TRUE(ErrorContains("tried to get argument 4 from [ADDFLAG(@gold@,gold*2,abc,1.25)], which has 4 arguments"));
  // A number read from a missing argument reports both the index and the failed read.
  errors.clear();
  EXPECT_EQ(cmd.GArg(7), 0.0f);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("tried to get argument 7 from"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("tried to read argument [] as a number, didn't work"), std::string::npos) << errors[1];

  // Values are cached within one execution and read afresh after the caches are emptied.
  model.player.SetInt("gold", 8);
  // The 14 was resolved while gold was 7. Only after UnresolveArgs does the new value count: 8*2 =
  // 16.
  EXPECT_EQ(cmd.NArg(1), 14);
  cmd.UnresolveArgs();
  EXPECT_EQ(cmd.NArg(1), 16);
}

TEST_F(MCommandArgsTest, DurationsAreSecondsWithADecimalPointElseMilliseconds) {
  struct Case {
    const char* text;
    float seconds;
  } cases[] = {{"1.5", 1.5f}, {"1500", 1.5f}, {"2", 0.002f}, {"0.5", 0.5f}, {"250+250", 0.5f}, {"100", 0.1f}};
  // Exactly equal, so that DELAY 1500 and DELAY 1.5 end on the same frame.
  for (const Case& c : cases) {
    MCommand cmd = Cmd(MCommand::DELAY, {c.text});
    // Without a decimal point the value is evaluated and divided by 1000: "250+250" is 500 ms,
    // thus 0.5 s.
    EXPECT_EQ(cmd.DtArg(0), c.seconds) << c.text;
  }
  EXPECT_EQ(Cmd(MCommand::DELAY, {}).DtArg(0), 0.0f);
}

TEST_F(MCommandArgsTest, PartAndOffset) {
  std::optional<std::string> part;
  engine::Vec3 offset;
  MCommand named = Cmd(MCommand::ADDELEMENTPROP, {"hat,3,4"});
  ASSERT_TRUE(named.FTryParsePartAndOffset(0, part, offset));
  EXPECT_EQ(part, "hat");
  EXPECT_EQ(offset.x, 3);
  EXPECT_EQ(offset.y, 4);
  EXPECT_EQ(offset.z, 0);

  MCommand numbers = Cmd(MCommand::ADDELEMENTPROP, {"5,6"});
  ASSERT_TRUE(numbers.FTryParsePartAndOffset(0, part, offset));
  // part still held "hat" from the call before, so this also shows that a parse without a part
  // name clears it.
  EXPECT_EQ(part, std::nullopt);
  EXPECT_EQ(offset.x, 5);
  EXPECT_EQ(offset.y, 6);

  MCommand bad = Cmd(MCommand::ADDELEMENTPROP, {"hat,left"});
  // A bad number is reported and read as 0, yet the parse succeeds; it fails below because index 2
  // is past both arguments.
  EXPECT_TRUE(bad.FTryParsePartAndOffset(0, part, offset));
  EXPECT_EQ(part, "hat");
  EXPECT_EQ(offset.x, 0);
  EXPECT_TRUE(ErrorContains("parameter 1 should be an integer, but is [left]."));
  EXPECT_FALSE(bad.FTryParsePartAndOffset(2, part, offset));
}

TEST_F(MCommandArgsTest, ArgumentFunctions) {
  // A source of 0 makes every 1/k draw succeed: the last candidate wins.
  engine::Random::SetSource([] { return 0.0; });
  // Commas in b(1,2) don't separate candidates, and text after the closing parenthesis is dropped.
  EXPECT_EQ(MCommand::SplitArgs("pickone(a,b(1,2),c)tail"), std::vector<std::string>{"c"});
  // The last candidate wins, so b shows that the final comma adds no empty candidate.
  EXPECT_EQ(MCommand::SplitArgs("pickone(a,b,)"), std::vector<std::string>{"b"});
  EXPECT_EQ(MCommand::StrProcessPickOne("pickone()"), "");
  EXPECT_EQ(MCommand::StrProcessPickOne("pickone"), "pickone");
  EXPECT_EQ(MCommand::StrProcessPickOne("pickone(x (1,2))"), "x (1,2)");

  EXPECT_EQ(MCommand::StrProcessPopRandom("poprandom"), "none");
  EXPECT_EQ(MCommand::StrProcessPopRandom(" poprandom ( ) "), "none");
  // With something between the parentheses this isn't a pop, and the text comes back unchanged.
  EXPECT_EQ(MCommand::StrProcessPopRandom("poprandom(x)"), "poprandom(x)");
  ASSERT_NE(MEvalContext::RandomQueue(), nullptr);
  *MEvalContext::RandomQueue() = {"one", "two", "three"};
  EXPECT_EQ(MCommand::StrProcessPopRandom("poprandom()"), "one");
  // Draw 0 takes the first entry, and the last one moves into its place: {one, two, three} becomes
  // {three, two}.
  EXPECT_EQ(*MEvalContext::RandomQueue(), (std::vector<std::string>{"three", "two"}));
  EXPECT_EQ(MEvalContext::GetInt(MCommand::KEY_SIZEOFRANDOM_FULL), 2);

  EXPECT_EQ(MCommand::StrProcessTranslate("translate( pig ,hello)"), "helloay");
  EXPECT_EQ(MCommand::StrProcessTranslate("translate(pig hello)"), "translate(pig hello)");
}

TEST_F(MCommandArgsTest, QueuedCopiesFreezeBySignature) {
  model.player.SetInt("meat_due", 40);
  MCommand gotoCmd = Cmd(MCommand::GOTO, {"next"});
  EXPECT_EQ(gotoCmd.CmdQueuify().argChunk(), "s1,next");

  MCommand meat = Cmd(MCommand::ADDMEAT, {"meat_due,1"});
  MCommand xp = Cmd(MCommand::ADDXP, {"meat_due"});
  // Whether an argument is evaluated on queueing depends on the op: ADDMEAT freezes its amount at
  // 40, ADDXP keeps the name meat_due.
  MCommand frozenMeat = meat.CmdQueuify();
  MCommand frozenXp = xp.CmdQueuify();
  EXPECT_TRUE(frozenMeat.isQueuified);
  EXPECT_EQ(frozenMeat.argChunk(), "40,1");
  EXPECT_EQ(frozenXp.argChunk(), "meat_due");

  model.player.SetInt("n", 3);
  EXPECT_EQ(Cmd(MCommand::PLAYSOUNDS, {"@n@,@n@,@n@,@n@,@n@"}).CmdQueuify().argChunk(), "3,3,3,3,3");
  // The item name stays text while both numbers are evaluated with n = 3: n gives 3 and n-3 gives
  // 0.
  EXPECT_EQ(Cmd(MCommand::ADDITEM, {"hat,n,n-3"}).CmdQueuify().argChunk(), "hat,3,0");
  EXPECT_EQ(Cmd(MCommand::OPTION, {"s@n@,x", "Say @n@"}).CmdQueuify().m_aryStrArg.ToVector(),
            (std::vector<std::string>{"s3,x", "Say 3"}));

  // Durations keep their decimals when frozen; millisecond counts are evaluated.
  EXPECT_EQ(Cmd(MCommand::SCREENSHAKE, {"20,0.5,vert"}).CmdQueuify().argChunk(), "20,0.5,vert");
  EXPECT_EQ(Cmd(MCommand::SCREENSHAKE, {"20,n*100,vert"}).CmdQueuify().argChunk(), "20,300,vert");
  EXPECT_EQ(Cmd(MCommand::PLAYEREXPRESSION, {"smile,1.5"}).CmdQueuify().argChunk(), "smile,1.5");

  // Blocks are frozen too.
  MCommand iff = Cmd(MCommand::IF, {"n"});
  iff.AddCommand(Cmd(MCommand::GOTO, {"a@n@"}));
  iff.AddCommandElse(Cmd(MCommand::ADDMEAT, {"n"}));
  MCommand frozenIf = iff.CmdQueuify();
  // The condition stays unevaluated, although the commands in both blocks already have n replaced
  // by 3.
  EXPECT_EQ(frozenIf.argChunk(), "n");
  EXPECT_EQ((*frozenIf.m_aryCmdBlock)[0].argChunk(), "s1,a3");
  EXPECT_EQ((*frozenIf.m_aryCmdElseBlock)[0].argChunk(), "3");
}

}  // namespace
