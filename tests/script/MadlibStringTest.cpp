/*
 * Checks the substitution of tokens in script texts: % for bucket lines, @ for properties, $ for
 * dialog states and ^ for text passed through modifiers. The fixture pushes a context over the
 * player with dialogState as its dialog_state namespace, so a test sets values there or in the
 * model's buckets and then expands a text through M. Further tests cover the limits on
 * self-reference, the shared depth counter that must return to zero, bucket index parsing, and two
 * users of bucket text: record values and command texts.
 */
#include <gtest/gtest.h>

#include "script/MCommand.h"
#include "script/MCommandText.h"
#include "script/ScriptTestFixture.h"

namespace {

class MadlibTest : public ScriptTest {
 protected:
  std::shared_ptr<MEvalContext> ctx;
  MData dialogState{MData::FLAGS, "dialog_state"};

  void SetUp() override {
    ScriptTest::SetUp();
    ctx = std::make_shared<MEvalContext>(&model.player);
    // The namespace refers to the fixture's own member, so a test can fill dialogState after the
    // context has been pushed.
    ctx->AddNamespace("dialog_state", &dialogState);
    MEvalContext::Push(ctx);
    model.AddBucket("fruit", {"pear", "apple", "fig"});
    model.AddBucket("one", {"only line"});
  }
  std::string M(const std::string& text) { return MCommand::MadlibString(text); }
};

struct Case {
  const char* text;
  const char* expected;
};

TEST_F(MadlibTest, BucketTokens) {
  // Lookup failures become visible text and are not reported, which the check after the loop
  // confirms. The modifiers run on that text too, hence UNKNOWN BUCKET [NOTHING]. Indexes start at
  // 0, so 5 is outside the three fruit lines. <pct> writes a literal percent sign.
  const Case cases[] = {
      {"%fruit/0%", "pear"},
      {"%fruit/2%", "fig"},
      {"%fruit/5%", "[BUCKET fruit index out of range: 5]"},
      {"%one%", "only line"},
      {"%one/uppercase%", "ONLY LINE"},  // not a number: a modifier, and the line is random
      {"%fruit/1/uppercase%", "APPLE"},
      {"%fruit/1/aan%", "an apple"},
      {"%%", "Unknown bucket []"},
      {"%nothing/uppercase%", "UNKNOWN BUCKET [NOTHING]"},
      {"I ate a %fruit/0% and a %fruit/2%.", "I ate a pear and a fig."},
      {"50% off", "50% off"},
      {"100<pct>", "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(M(c.text), c.expected) << c.text;
  EXPECT_TRUE(errors.empty());
}

TEST_F(MadlibTest, UnmatchedDelimiterIsReportedAndKept) {
  EXPECT_EQ(M("all of it, 100%"), "all of it, 100%");
  EXPECT_TRUE(ErrorContains("Madlib string [all of it, 100%] doesn't seem to have matching bucket/property/state delimiters!"));
}

TEST_F(MadlibTest, PropertyAndStateTokens) {
  model.player.SetString("name", "Tex");
  model.player.SetString("blank", "");
  // After C++ escaping the stored value still contains backslashes before the quotes and the n;
  // the expansion below turns them into real quotes and a line break.
  model.player.SetString("quoted", "say \\\"hi\\\"\\n");
  model.player.SetString("fruitref", "%fruit/0%");
  model.daily.SetInt("days", 3);
  dialogState.SetString("mood", "grumpy");
  // Unlike the message for an unknown bucket, the placeholder for a missing property is not
  // modified: it shows the whole token content, including /uppercase.
  const Case cases[] = {
      {"@name@", "Tex"},
      {"@name/uppercase@", "TEX"},
      {"[@blank@]", "[]"},  // an empty value is a value, not a missing one
      {"@missing@", "[property missing]"},
      {"@missing/uppercase@", "[property missing/uppercase]"},
      {"@dailyflags.days@ days", "3 days"},
      {"@player.name@", "Tex"},
      {"@fruitref/uppercase@", "PEAR"},  // values are substituted before modifiers
      {"$mood$", "grumpy"},
      {"$mood/capitalize$", "Grumpy"},
      {"$temper$", "[state temper]"},
      {"@name@'s @name@", "Tex's Tex"},
  };
  for (const Case& c : cases) EXPECT_EQ(M(c.text), c.expected) << c.text;
  EXPECT_EQ(M("@quoted@"), "say \"hi\"\n");
}

TEST_F(MadlibTest, PassThroughModifiersApplyInOrder) {
  // Modifiers run from left to right, each on the previous result: uppercase then aan gives "a
  // PEAR", the reverse gives "A PEAR". Unknown and empty modifiers are skipped, and a translation
  // the model does not have leaves the text alone. The spelling capitalze is accepted as a
  // modifier name, so scripts can depend on it.
  const Case cases[] = {
      {"^pear^uppercase,aan^", "a PEAR"},
      {"^pear^aan,uppercase^", "A PEAR"},
      {"^apple^aan^", "an apple"},
      {"^^aan^", "[/aan was used on an empty string]"},
      {"^big hat^titlecase^", "Big Hat"},
      {"^Big Hat^lowercase^", "big hat"},
      {"^Tex^lcfirst^", "tex"},
      {"^tex^capitalze^", "Tex"},
      {"^1+2^eval^", "3"},
      {"^2*3^evaluate,aan^", "a 6"},
      {"^ham^translate_pig^", "hamay"},
      {"^ham^translate_klingon^", "ham"},
      {"^ham^nonsense,,uppercase^", "HAM"},
      {"^no modifiers^", "^no modifiers^"},  // two carets: no token
      {"^élan^uppercase^", "ÉLAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(M(c.text), c.expected) << c.text;
  EXPECT_EQ(MCommand::StrModifyText("pear/uppercase,aan"), "a PEAR");
}

TEST_F(MadlibTest, InnerTokensFirst) {
  model.player.SetString("which", "2");
  // The property is replaced first, which turns the token into %fruit/2%.
  EXPECT_EQ(M("%fruit/@which@%"), "fig");
  EXPECT_EQ(M("^%fruit/0%^uppercase^"), "PEAR");
}

TEST_F(MadlibTest, SelfReferenceStopsAtTheLimit) {
  model.AddBucket("loop", {"%loop%"});
  EXPECT_EQ(M("%loop%"), "[MADLIB RECURSION ERROR]");
  model.AddBucket("grow", {"x%grow%"});
  std::string grown = M("%grow%");
  EXPECT_TRUE(grown.ends_with("[MADLIB RECURSION ERROR]"));
  // Each substitution leaves one x in front of the next token, so the length shows where the limit
  // lies: 99 letters remain ahead of the error text.
  EXPECT_EQ(grown.size(), std::string("[MADLIB RECURSION ERROR]").size() + 99);
}

TEST_F(MadlibTest, NestedSubstitutionKeepsTheOuterCount) {
  // Each line runs a nested substitution through "eval" before referring to itself again. Were the
  // nested call to reset the shared count, the outer loop would never reach its limit.
  model.AddBucket("evalloop", {"^ 1^eval^%evalloop%"});
  std::string result = M("%evalloop%");
  EXPECT_TRUE(result.ends_with("[MADLIB RECURSION ERROR]")) << result;
  EXPECT_EQ(MCommand::s_nMadlibDepth, 0);
}

TEST_F(MadlibTest, SubstitutionsNestedThroughModifiersStop) {
  // A translation that substitutes a text asking for the same translation again.
  struct LoopingModel final : FakeScriptModel {
    std::optional<std::string> Translate(const std::string& text, const std::string&) override {
      return MCommand::MadlibString("^" + text + "^translate_loop^");
    }
  } looping;
  // looping lives on this test's stack, so the fixture's model is put back before the end. The
  // checks in between are EXPECT and not ASSERT, so a failure still reaches that last line.
  ScriptModel::Set(&looping);
  EXPECT_EQ(M("^ham^translate_loop^"), "[MADLIB RECURSION ERROR]");
  EXPECT_EQ(M("%%"), "Unknown bucket []");  // the counts are back to normal afterwards
  ScriptModel::Set(&model);
}

TEST_F(MadlibTest, PlainTextAndEscapes) {
  EXPECT_EQ(M("plain text"), "plain text");
  // Trimming comes after the escapes are resolved; otherwise the line break made from \n would
  // remain at the end.
  EXPECT_EQ(M("  padded\\n "), "padded");
  EXPECT_EQ(M("line\\nbreak"), "line\nbreak");
  EXPECT_EQ(M(""), "");
}

TEST_F(MadlibTest, BucketIndexReading) {
  int32_t index = 0;
  // A number may have leading blanks and one minus sign and must end at a blank or the end of the
  // text. That is why " 4 rest" is index 4 while 1x is rejected and can be taken as a modifier.
  EXPECT_TRUE(MCommand::FTryParseBucketIndexing("12", index));
  EXPECT_EQ(index, 12);
  EXPECT_TRUE(MCommand::FTryParseBucketIndexing("-3", index));
  EXPECT_EQ(index, -3);
  EXPECT_TRUE(MCommand::FTryParseBucketIndexing(" 4 rest", index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(MCommand::FTryParseBucketIndexing("", index));
  EXPECT_FALSE(MCommand::FTryParseBucketIndexing("x1", index));
  EXPECT_FALSE(MCommand::FTryParseBucketIndexing("1x", index));
  EXPECT_FALSE(MCommand::FTryParseBucketIndexing("--1", index));
}

TEST_F(MadlibTest, RecordsExpandThroughTheScriptLanguage) {
  model.AddBucket("num", {"41"});
  MData record(MData::ITEM, "hat");
  record.SetString("value", "%num/0%");
  EXPECT_EQ(record.GetMadlibbedInt("value", -1), 41);
  // This expands to X, which is not a number, so the caller's default of -1 is returned.
  record.SetString("bad", "^x^uppercase^");
  EXPECT_EQ(record.GetMadlibbedInt("bad", -1), -1);
}

TEST_F(MadlibTest, CommandTexts) {
  // Lines split at the first colon, so the text for url keeps its second one. A later line for the
  // same key replaces the earlier one. Lines with an empty key, an empty text or no colon define
  // nothing. A number passed along is appended to the key: k with 2 finds k2.
  model.AddBucket("commandtext", {"greet:Howdy", ":skip", "end:", "nocolon", "greet:Howdy again", "url:see: here", "k2:two"});
  EXPECT_EQ(MCommandText::StrTextForCommand("greet"), "Howdy again");
  EXPECT_EQ(MCommandText::StrTextForCommand("url"), "see: here");
  EXPECT_EQ(MCommandText::StrTextForCommand("k", 2), "two");
  EXPECT_EQ(MCommandText::StrTextForCommand("end"), std::nullopt);
  EXPECT_EQ(MCommandText::StrTextForCommand(""), std::nullopt);
  model.AddBucket("commandtext", {"greet:Hello"});
  EXPECT_EQ(MCommandText::StrTextForCommand("greet"), "Howdy again");  // same load: the map stays
  // The load count is what makes the map stale. It is then rebuilt and not merged, so url is gone
  // afterwards.
  model.loadCount++;
  EXPECT_EQ(MCommandText::StrTextForCommand("greet"), "Hello");
  EXPECT_EQ(MCommandText::StrTextForCommand("url"), std::nullopt);
}

}  // namespace
