/*
 * Feeds texts to the script expression evaluator and compares the 32-bit results, then checks the
 * splitting helpers and the MRegEx state machine on their own. The ExpressionTest fixture pushes a
 * context over the model's player, so a bare name in an expression reads a player property that
 * the test has set beforehand. Several tests walk a table of text and expected value through Eval.
 * Tests of misuse also look at the errors the base fixture has collected, clearing them between
 * steps so that an earlier message cannot satisfy a later check. The MRegEx tests need no context
 * and use plain TEST.
 */
#include <gtest/gtest.h>

#include <climits>

#include "script/MCondition.h"
#include "script/MExpression.h"
#include "script/MRegEx.h"
#include "script/MScript.h"
#include "script/ScriptTestFixture.h"

namespace {

class ExpressionTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the player context then goes on top, which is where names
    // are looked up.
    ScriptTest::SetUp();
    MEvalContext::Push(&model.player);
  }
  int32_t Eval(const std::string& text) { return MExpression::Evaluate(text); }
};

struct Case {
  const char* text;
  int32_t expected;
};

TEST_F(ExpressionTest, ArithmeticHasEqualPrecedenceFromTheLeft) {
  // No operator binds tighter than another: 2+3*4 is (2+3)*4 = 20 and 10-2-3 is 5. A zero divisor
  // leaves the left operand, so 5/0 and 5%0 are both 5. Blanks can change the result, as 3--2
  // gives 5 but 3 - -2 gives 1. Trailing junk and a missing operand are tolerated: 12abc is 12 and
  // 1+ is 1.
  const Case cases[] = {
      {"(1+2)*3", 9},   {"1+2*3", 9},     {"2+3*4", 20},   {"10-2-3", 5},  {"7-2-1", 4},   {"8/2*2", 8},
      {"-3+5", 2},      {"3*-2", -6},     {"3--2", 5},     {"3 - -2", 1},  {"5/0", 5},     {"5%0", 5},
      {"7%3", 1},       {"-7%3", -1},     {"-7/2", -3},    {"12abc", 12},  {"", 0},        {"+", 0},
      {"((2))", 2},     {"(1+(2*3))", 7}, {"3*(-2)", -6},  {"5-(-2)", 7},  {" 42 ", 42},   {"1+", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, ArithmeticWrapsInThirtyTwoBits) {
  // Results wrap modulo 2^32: -2147483647-2 is one below INT32_MIN and comes out as INT32_MAX.
  // INT32_MIN divided by -1 does not fit in 32 bits and is undefined for a plain int32_t division,
  // so the evaluator has to treat that divisor apart; the quotient wraps back to INT32_MIN and the
  // remainder is 0.
  const Case cases[] = {
      {"2147483647+1", INT32_MIN},
      {"-2147483647-2", INT32_MAX},
      {"65536*65536", 0},
      {"-2147483648/-1", INT32_MIN},
      {"-2147483648%-1", 0},
      {"4294967297", 1},  // digits accumulate modulo 2^32
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, NotAndSignOfNumbersAndProperties) {
  model.player.SetInt("five", 5);
  // Literals and properties take the prefixes differently. For -!0 the result is 1, while -!zero
  // is -1: the unset property reads as 0, ! turns it into 1 and the sign is applied last. With !-5
  // the value stays -5.
  const Case cases[] = {
      {"!0", 1}, {"!5", 0}, {"-!0", 1}, {"!-5", -5}, {"!zero", 1}, {"-!zero", -1}, {"-five", -5}, {"!five", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, ComparisonsAndLogic) {
  model.player.SetInt("x", 3);
  // Both sides are computed before they are compared, so 1+2 = 3 holds. >< means unequal just as
  // <> does, and !< and !> negate the comparison. => is no comparator: x => 3 yields the number 3,
  // not a truth value.
  const Case cases[] = {
      {"x = 3", 1},   {"x == 3", 1},  {"x=4", 0},     {"2<3", 1},     {"3<3", 0},     {"3<=3", 1},
      {"4>3", 1},     {"4>=5", 0},    {"3<>4", 1},    {"3><3", 0},    {"3!=3", 0},    {"4!<3", 1},
      {"4!>3", 0},    {"x => 3", 3},  {"3 ! 3", 3},   {"1+2 = 3", 1}, {"1&&0", 0},    {"1||0", 1},
      {"0||1&&0", 0}, {"1&&0||1", 1}, {"1 & 1", 1},   {"x>2 && x<4", 1},              {"-1 < 0", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, LogicDoesNotShortCircuit) {
  int draws = 0;
  // The source counts its calls, which shows whether the right-hand side was evaluated even where
  // the left one already settles the result. Skipping it would change how many random numbers a
  // script consumes.
  engine::Random::SetSource([&] {
    ++draws;
    return 0.5;
  });
  EXPECT_EQ(Eval("0 && rand(1,3)"), 0);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(Eval("1 || rand(1,3)"), 1);
  EXPECT_EQ(draws, 2);
}

TEST_F(ExpressionTest, PropertiesReadThroughTheTopContext) {
  model.player.SetInt("gold", 12);
  model.daily.SetInt("visited", 1);
  EXPECT_EQ(Eval("gold"), 12);
  EXPECT_EQ(Eval("gold + 1"), 13);
  // A dotted prefix selects another record: dailyflags reads the daily one, while player names the
  // same record that a bare gold reads.
  EXPECT_EQ(Eval("dailyflags.visited"), 1);
  EXPECT_EQ(Eval("player.gold*2"), 24);
  EXPECT_EQ(Eval("unknown"), 0);
}

TEST_F(ExpressionTest, RandomFunctions) {
  // The bounds are given in reverse on purpose; the draw must still fall between 1 and 3.
  for (int i = 0; i < 50; ++i) {
    int32_t v = Eval("rand(3, 1)");
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
  }
  EXPECT_EQ(Eval("Rand(1,3)"), 0);  // names are case-sensitive
  EXPECT_EQ(Eval("itemroll(100)"), 1);
  EXPECT_EQ(Eval("itemroll(0)"), 0);
  // A draw just below 1 must select the upper bound. With INT32_MAX as that bound, computing the
  // size of the range as max + 1 in 32 bits would overflow.
  engine::Random::SetSource([] { return 0.999999; });
  EXPECT_EQ(Eval("rand(2147483646, 2147483647)"), 2147483647);
}

TEST_F(ExpressionTest, QueryFunctions) {
  model.items["hat"] = 2;
  model.skills["rope"] = 3;
  model.effects["drunk"] = 4;
  model.stores["saloon/beans"] = -1;
  model.gearSlots["head"] = true;
  model.achievements["first"] = true;
  model.player.SetInt("flag_a", 1);
  model.player.SetInt("flag_b", 1);
  model.player.SetInt("other", 1);
  model.player.SetInt("neg", -4);
  model.daily.SetInt("d1", 1);
  // The value 0 is deliberate: hasjournal(gold) still expects 1, so the presence of the key counts
  // and not its value.
  model.perma.SetInt("journal_gold", 0);
  model.perma.SetInt("p1", 1);
  // dialog_state is pointed at the daily record, which is why a string set there is found by
  // hasstate(mood).
  MEvalContext::instance()->AddNamespace("dialog_state", &model.daily);
  model.daily.SetString("mood", "ok");

  MScript script("sheriff");
  script.NewState("start");
  // nodeexists looks for states in the script context, so the script has to be in place, and stay
  // alive, while the table is evaluated.
  MEvalContext::instance()->scriptContext = &script;

  combat.fight = true;
  // Query functions return amounts where there are some: two hats give 2, and a store stock of -1
  // is passed on unchanged. hasflag evaluates its argument as an expression, so flag_a + flag_b
  // gives 2, and a negative value counts as 0. matchstring trims and ignores case. Calls combine
  // from the left like numbers: (2 + 3) * 2 = 10. An unknown name such as has_item gives 0.
  const Case cases[] = {
      {"hasitem(hat)", 2},
      {"hasitem(boot)", 0},
      {"hasskill(rope)", 3},
      {"haseffect(drunk)", 4},
      {"hasgear(head)", 1},
      {"hasgear(feet)", 0},
      {"hasnpcstoreitem(saloon,beans)", -1},
      {"hasachievement(first)", 1},
      {"hasachievement(second)", 0},
      {"hasflag(flag_a)", 1},
      {"hasflag(neg)", 0},
      {"hasflag(flag_a + flag_b)", 2},
      {"hasstate(mood)", 1},
      {"hasstate(temper)", 0},
      {"isset(other)", 1},
      {"hasproperty(nothing)", 0},
      {"matchstring( Abc , aBC)", 1},
      {"matchstring(abc,abd)", 0},
      {"nodeexists( start )", 1},
      {"nodeexists(end)", 0},
      {"divisible(6,3)", 1},
      {"divisible(7,3)", 0},
      {"divisible(0,0)", 1},
      {"divisible(5,0)", 0},
      {"divisible(-2147483648,-1)", 1},
      {"emptyspace()", 7},
      {"hasjournal(gold)", 1},
      {"hasjournal(silver)", 0},
      {"countflags(flag_)", 2},
      {"countdailyflags()", 3},
      {"countpermaflags(p)", 1},
      {"has_item(hat)", 0},
      {"hasitem(hat) + hasskill(rope) * 2", 10},
      {"(hasitem(hat) > 1) && hasgear(head)", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
  // Without arguments emptyspace asks for middle in both directions. back() can be used because
  // the later cases record no further combat call.
  EXPECT_EQ(combat.calls.back(), "EmptySpace middle middle");
}

TEST_F(ExpressionTest, WrongArgumentCountsAreReported) {
  model.items["hat"] = 2;
  EXPECT_EQ(Eval("hasitem()"), 0);
  EXPECT_TRUE(ErrorContains("in expression [hasitem()], function hasitem expects 1 argument, not 0"));
  EXPECT_EQ(Eval("rand(1)"), 0);
  EXPECT_TRUE(ErrorContains("function rand expects 2 arguments, not 1"));
  // Emptied so that the next check cannot be met by a message from the calls above.
  errors.clear();
  EXPECT_EQ(Eval("hasitem(hat,boot)"), 2);  // extra arguments are ignored after the report
  EXPECT_TRUE(ErrorContains("expects 1 argument, not 2"));
  errors.clear();
  // No argument count is enforced for emptyspace, so three arguments leave no report.
  EXPECT_EQ(Eval("emptyspace(left,top,extra)"), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ExpressionTest, ExpressionsAreSubstitutedFirst) {
  model.player.SetString("count", "4");
  model.AddBucket("numbers", {"6"});
  // The property is put into the text first, so the evaluator sees 4 * 2.
  EXPECT_EQ(Eval("@count@ * 2"), 8);
  EXPECT_EQ(Eval("%numbers/0% + 1"), 7);
  EXPECT_TRUE(MCondition("count = 4").Evaluate());
  EXPECT_EQ(MCondition("x").ToString(), "(x)");
}

TEST_F(ExpressionTest, FunctionArgumentsSplitOutsideParentheses) {
  using V = std::vector<std::string>;
  EXPECT_EQ(MExpression::ParseFunctionArgs(""), V{});
  EXPECT_EQ(MExpression::ParseFunctionArgs("a, b"), (V{"a", " b"}));
  EXPECT_EQ(MExpression::ParseFunctionArgs("f(a,b),c"), (V{"f(a,b)", "c"}));
  // A closing parenthesis without an opening one ends the list, and what follows is dropped.
  EXPECT_EQ(MExpression::ParseFunctionArgs("a)b,c"), (V{"a"}));
  EXPECT_EQ(MExpression::TrimmedSubstring("  ab cd ", 1, 4), "ab");
  // With -1 the piece runs to the end of the text: from index 3 that is "b cd " before trimming.
  EXPECT_EQ(MExpression::TrimmedSubstring("  ab cd ", 3, -1), "b cd");
}

TEST(MRegExTest, OrderedChoiceAndEmptyMoves) {
  // "a" then digits, then success at the end or on a blank.
  MRegEx re;
  // Transitions belong to the state added last. State 0 holds just the step on the letter a to
  // state 1; state 1 loops on digits and succeeds on a blank or the end. In a1x the x fits none of
  // state 1's transitions, so the match fails.
  re.AddState();
  re.AddTransition(u'a', MRegEx::NO_GROUP, 1);
  re.AddState();
  re.AddTransition(MRegEx::Digit, 0, 1);
  re.AddTransition(MRegEx::Whitespace, MRegEx::NO_GROUP, MRegEx::ID_SUCCEED);
  re.AddTransition(MRegEx::Eof, MRegEx::NO_GROUP, MRegEx::ID_SUCCEED);
  EXPECT_TRUE(re.FTryMatch("a12"));
  EXPECT_TRUE(re.FTryMatch("a1 rest is not read"));
  EXPECT_FALSE(re.FTryMatch("a1x"));
  EXPECT_FALSE(re.FTryMatch("b1"));
  EXPECT_FALSE(re.FTryMatch(""));

  MRegEx ops;
  ops.AddTransition(MRegEx::Operator, MRegEx::NO_GROUP, MRegEx::ID_SUCCEED);  // makes state 0 on demand
  for (char c : std::string("=><!|&*/+-%")) EXPECT_TRUE(ops.FTryMatch(std::string(1, c))) << c;
  EXPECT_FALSE(ops.FTryMatch("^"));
}

TEST(MRegExTest, UnicodeClassesAndHandlerPositions) {
  MRegEx re;
  re.AddState();
  re.AddTransition(MRegEx::LetterOrDigit, 1, 0);
  re.AddTransition(MRegEx::Eof, MRegEx::NO_GROUP, MRegEx::ID_SUCCEED);
  // Called for each matched character; it reads the matcher's current index at that moment, hence
  // the reference to the same MRegEx that runs the match.
  struct Collect final : MRegEx::HandleCharacter {
    const MRegEx& re;
    std::vector<size_t> positions;
    std::u32string chars;
    explicit Collect(const MRegEx& r) : re(r) {}
    void operator()(char32_t ch, int32_t) override {
      positions.push_back(re.iChCur);
      chars.push_back(ch);
    }
  } collect(re);
  EXPECT_TRUE(re.FTryMatch("añ٣", &collect));  // Latin letter, letter with tilde, Arabic-Indic digit
  EXPECT_EQ(collect.chars, U"añ٣");
  // Positions are byte offsets in the UTF-8 text, not character counts: the two-byte ñ starts at
  // 1, so the digit after it starts at 3. The end of the text adds no entry.
  EXPECT_EQ(collect.positions, (std::vector<size_t>{0, 1, 3}));
}

TEST_F(ExpressionTest, SplitsReportTheirParts) {
  std::string_view name, args, left, right;
  MExpression::OPERATOR op;
  ASSERT_TRUE(MExpression::FFindFunction("hasitem (hat, 2)", name, args));
  EXPECT_EQ(name, "hasitem");
  EXPECT_EQ(args, "hat, 2");
  // The split is at the first logical operator and the remainder stays whole, to be split again
  // later.
  ASSERT_TRUE(MExpression::FFindBoolean(" a || b && c", op, left, right));
  EXPECT_EQ(op, MExpression::Or);
  EXPECT_EQ(left, "a");
  EXPECT_EQ(right, "b && c");
  EXPECT_FALSE(MExpression::FFindBoolean("a | b", op, left, right));
  ASSERT_TRUE(MExpression::FFindComparator("a >= b", op, left, right));
  EXPECT_EQ(op, MExpression::GreaterEqual);
  EXPECT_FALSE(MExpression::FFindComparator("a = b = c", op, left, right));
  // Arithmetic is split at the last operator, which is what makes evaluation run from the left.
  // The minus directly after * is the sign of the right operand and not the split point.
  ASSERT_TRUE(MExpression::FFindArithmetic("1 + 2 *-3", op, left, right));
  EXPECT_EQ(op, MExpression::Multiply);
  EXPECT_EQ(left, "1 + 2");
  EXPECT_EQ(right, "-3");
  bool fNot, fNegate;
  // The name stops before the +, and the prefixes are returned as flags instead of being part of
  // the name.
  ASSERT_TRUE(MExpression::FFindProperty(" -!item:hat.qty+1", name, fNot, fNegate));
  EXPECT_EQ(name, "item:hat.qty");
  EXPECT_TRUE(fNot);
  EXPECT_TRUE(fNegate);
}

}  // namespace
