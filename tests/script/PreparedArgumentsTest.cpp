// The forms that commands keep between executions (the split arguments, prepared expressions and
// texts without tokens) against the full reading of the same texts, run after run.

#include <gtest/gtest.h>

#include <set>

#include "engine/Random.h"
#include "script/MCommand.h"
#include "script/MExpression.h"
#include "script/ScriptTestFixture.h"

namespace {

// Commands here run against a context over the player that already has the dialog_state and
// __command_args namespaces, and the same command object is executed repeatedly to expose anything
// it wrongly keeps.
class PreparedArgumentsTest : public ScriptTest {
 protected:
  std::shared_ptr<MEvalContext> ctx;

  void SetUp() override {
    ScriptTest::SetUp();
    ctx = std::make_shared<MEvalContext>(&model.player);
    ctx->EnsureNamespace("dialog_state");
    ctx->EnsureNamespace("__command_args");
    MEvalContext::Push(ctx);
  }
  // Runs the command as the runner does: one execution, then its caches are emptied.
  static void Run(MCommand& cmd) { cmd.Execute(nullptr); }
};

TEST_F(PreparedArgumentsTest, PreparedExpressionsEvaluateAsTheTextDoesInEveryState) {
  // None of these texts holds a substitution token, so each can be prepared. Many are malformed on
  // purpose, since the prepared form has to reproduce the fallback results as well. rand(1) has
  // too few arguments and therefore gives 0 with a report instead of a random value that would
  // differ between the two readings.
  const char* texts[] = {
      "(1+2)*3",   "1+2*3",     "3 - -2",     "3--2",        "!-5",          "-!0",       "12abc",
      "",          "+",         "1+",         " 42 ",        "5/0",          "-7%3",      "2147483647+1",
      "x",         "!x",        "-x",         "x = 3",       "x >= 3 && y < 2", "x || y", "x<>y",
      "x !< 2",    "x + 1 % 4", "((x))",      "hasflag(x)",  "rand(1)",      "x&&",       "&& x",
      "a.b",       "dailyflags.d + x", "item:hat.value", "  x  \\t", "x\\n+1", "<pct>x",    "x * -1",
      "(x + 1) % 12", "(x - 5) * 2", "-(x)",   "!(x)",        "(x)y",         "2 * (x + (y - 1))", "(x) != 3",
      "(1)(2)",    ")x(",       "(x",         "x)",          "( x ) <= (y)", "(x)*(y-1)+(d)", "1 - (x - 9)",
      "(x)-1",     "(x)!=(y)",  "y(x)",       "(x).b",       "((x + 1) * (y + 2)) % 7",
  };
  // The states change the sign and truth of the properties, so a value fixed during preparation
  // would show up as a difference.
  struct State {
    int32_t x, y, d;
  } states[] = {{3, 1, 0}, {0, 5, 2}, {-4, 0, 9}};
  for (const State& s : states) {
    model.player.SetInt("x", s.x);
    model.player.SetInt("y", s.y);
    model.daily.SetInt("d", s.d);
    for (const char* text : texts) {
      std::shared_ptr<const MExpression::Prepared> prepared = MExpression::Prepare(text);
      // ASSERT, because the pointer is dereferenced below.
      ASSERT_NE(prepared, nullptr) << text;
      // The sink is emptied before each of the two evaluations, so the reports can be compared
      // message by message and not just the results.
      errors.clear();
      int32_t expected = MExpression::Evaluate(std::string(text));
      std::vector<std::string> expectedErrors = errors;
      errors.clear();
      EXPECT_EQ(MExpression::Evaluate(*prepared), expected) << text << " with x=" << s.x;
      EXPECT_EQ(errors, expectedErrors) << text;
    }
  }
}

TEST_F(PreparedArgumentsTest, TextsWithTokensAreNotPrepared) {
  // The result of a substitution can alter the structure of the expression, so a text with any of
  // the four kinds of token yields no prepared form.
  for (const char* text : {"@x@ > 1", "%names% = 1", "$numoptions$", "^a^uppercase^ = 1"})
    EXPECT_EQ(MExpression::Prepare(text), nullptr) << text;
  EXPECT_EQ(MCommand::StrMadlibStatic("Howdy @name@"), std::nullopt);
  // Blanks are trimmed at the ends only; the two in the middle stay.
  EXPECT_EQ(MCommand::StrMadlibStatic("  plain  text "), "plain  text");
  EXPECT_EQ(MCommand::StrMadlibStatic("100<pct> sure"), "100% sure");
}

TEST_F(PreparedArgumentsTest, EachExecutionReadsWhatDependsOnTheRunAfresh) {
  model.player.SetString("which", "first");
  model.player.SetInt("n", 1);
  // A single string holds both arguments. The first names the flag through a token and the second
  // is an expression, so a rerun of this one object must pick up both the new name and the new n:
  // 1*10 goes to first, then 2*10 to second.
  MCommand add(MCommand::ADDFLAG, {"@which@,n*10"});
  Run(add);
  EXPECT_EQ(model.player.GetInt("first", 0), 10);
  model.player.SetString("which", "second");
  model.player.SetInt("n", 2);
  Run(add);
  EXPECT_EQ(model.player.GetInt("second", 0), 20);
  EXPECT_EQ(model.player.GetInt("first", 0), 10);

  // A plain argument and a prepared expression, run after run.
  MCommand inc(MCommand::INCFLAG, {"counter,n + 1 % 4"});
  for (int run = 0; run < 3; ++run) Run(inc);
  EXPECT_EQ(model.player.GetInt("counter", 0), 9);

  // The say text follows the property it names.
  MCommand say(MCommand::SAY, {"<p>Howdy @which@"});
  EXPECT_EQ(say.StrArgSay(), "Howdy second");
  // The run empties the text resolved by the call above; the next StrArgSay then reads the changed
  // property.
  Run(say);
  model.player.SetString("which", "third");
  EXPECT_EQ(say.StrArgSay(), "Howdy third");
  say.UnresolveArgs();

  // Changed arguments are read again.
  MCommand grown(MCommand::ADDFLAG, {"grown"});
  Run(grown);
  // The first run has already split the old argument, so replacing it must also discard that
  // split; otherwise the 7 would not arrive.
  grown.ClearArgs();
  grown.AddArg("grown,7");
  Run(grown);
  EXPECT_EQ(model.player.GetInt("grown", 0), 7);
}

TEST_F(PreparedArgumentsTest, ArgumentFunctionsStillRunOnEveryExecution) {
  // The fixed seed makes the 40 picks repeatable, so the check for more than one distinct name
  // cannot fail by chance.
  engine::Random::InitState(7);
  MCommand pick(MCommand::ADDFLAG, {"pickone(a,b,c,d),1"});
  std::set<std::string> seen;
  for (int run = 0; run < 40; ++run) {
    // The resolved arguments are dropped before each read, which makes pickone draw again. A
    // missing argument would enter the set as an empty name and fail the last check.
    pick.UnresolveArgs();
    seen.insert(pick.StrArg(0).value_or(""));
  }
  EXPECT_GT(seen.size(), 1u);
  for (const std::string& name : seen) EXPECT_TRUE(name == "a" || name == "b" || name == "c" || name == "d") << name;
}

}  // namespace

namespace {

// A substitution read once gives what substituting the text gives, with the same reports, in
// every state: texts whose tokens are replaced by values holding delimiters, tokens that nest,
// open delimiters before and after tokens, escapes, blanks and the limit of substitutions.
TEST_F(PreparedArgumentsTest, PlannedSubstitutionsGiveWhatTheTextGives) {
  model.AddBucket("fruit", {"pear", "apple", "fig"});
  model.AddBucket("deep", {"%fruit% and @name@"});
  model.AddBucket("loop", {"x%loop%"});
  std::vector<std::string> texts = {
      "Howdy @name@, you have @meat@ Meat.", "The @nothing@ is here.", "@name@", "  @name@  ", "@a@b@",
      "%x@a@y%", "50% of @name@", "@name@ 50%", "^@name@^uppercase^", "^ 5 ^eval^ @meat@", "@open@ @",
      "@name@^ tail", "%fruit/1% %fruit/2%", "%deep%", "%loop%", "@at@ and @pct@", "a\\\"b\\\" @name@",
      "@name@<pct>", "$mood$ @name@", "@@", "@ @name@", "@name @meat@", "%fruit%@name@%fruit%",
      "@caret@ 1^2^", "x @name@ @caret@ @meat@", "@e@", "ünï @name@ çödé @meat@",
  };
  // Random texts from pieces that open, close and break tokens.
  engine::Random::InitState(7);
  const char* pieces[] = {"@", "%", "$", "^", "name", "meat", "at", "pct", "caret", "fruit", " ", ",", "/1",
                          "/uppercase", "x", "ü", "\\n", "<pct>", "."};
  for (int n = 0; n < 400; ++n) {
    std::string text;
    // Each text joins a random number of pieces. The array has 19 entries, indexes 0 to 18, so the
    // bound in this call has to be changed together with the array.
    for (int k = engine::Random::Range(1, 9); k > 0; --k) text += pieces[engine::Random::Range(0, 19)];
    texts.push_back(text);
  }
  // The values themselves contain delimiters. With the first state @at@ becomes @name@ and then
  // Drifter, whereas a lone @ or 50% can pair up with a delimiter in the surrounding text, which a
  // plan made from the text alone has to notice.
  struct State {
    const char *name, *meat, *at, *caret;
  } states[] = {{"Drifter", "120", "@name@", "^"}, {"50%", "@", "x@y", "a^b"}, {"", "%fruit%", "@", "^^^"}};
  for (const State& s : states) {
    model.player.SetString("name", s.name);
    model.player.SetString("meat", s.meat);
    model.player.SetString("at", s.at);
    model.player.SetString("pct", "<pct>");
    model.player.SetString("caret", s.caret);
    model.player.SetString("e", "\\\"q\\\"");
    for (const std::string& text : texts) {
      // One plan serves both runs, and the second run uses another seed, so a bucket line chosen
      // in the first must not be remembered.
      std::shared_ptr<const MCommand::MadlibPlan> plan = MCommand::PlanMadlib(text);
      for (int run = 0; run < 2; ++run) {
        errors.clear();
        engine::Random::InitState(11 + run);
        const std::string expected = MCommand::MadlibString(text);
        const std::vector<std::string> expectedErrors = errors;
        errors.clear();
        // The same seed is set again so that both readings draw the same bucket lines. Without it
        // the plan would continue the random sequence and differ for texts like %fruit%.
        engine::Random::InitState(11 + run);
        EXPECT_EQ(MCommand::MadlibString(*plan), expected) << "[" << text << "] with name " << s.name;
        EXPECT_EQ(errors, expectedErrors) << "[" << text << "]";
        // The counter is shared by all substitutions, so it must be back at zero even after %loop%
        // has hit the limit.
        EXPECT_EQ(MCommand::s_nMadlibDepth, 0);
      }
    }
  }
}

}  // namespace
