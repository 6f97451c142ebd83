/*
 * Checks how script JSON becomes MScript objects with states and nested command blocks, and how
 * those commands print, copy and clear. The fixture parses a text or the fixture file, hands the
 * scripts section to ScriptParser, and keeps each script its callback delivers for the tests to
 * look up by id. Block nesting is the main subject: the flat list of commands in a state is folded
 * so that IF, ELSE, QUEUE and ASIDE take the command that follows. The later tests build commands
 * and scripts directly, without the parser.
 */
#include <simdjson.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "script/ScriptParser.h"

namespace {

class ScriptParserTest : public ::testing::Test {
 protected:
  simdjson::dom::parser parser;
  std::vector<std::shared_ptr<MScript>> stored;
  // Plain pointers into the scripts that stored owns; they are valid only while stored keeps them.
  std::map<std::string, MScript*> byName;

  void ParseText(const std::string& text) {
    simdjson::dom::element doc;
    ASSERT_EQ(parser.parse(text).get(doc), simdjson::SUCCESS);
    ScriptParser::ParseScripts(doc["scripts"].value_unsafe(), [this](std::shared_ptr<MScript> s) {
      // Has to come before the move, which leaves s empty.
      byName[s->id] = s.get();
      stored.push_back(std::move(s));
    });
  }
  void ParseFixture() {
    simdjson::padded_string json;
    ASSERT_EQ(simdjson::padded_string::load(GULCH_FIXTURES_DIR "/script/scripts.json").get(json), simdjson::SUCCESS);
    ParseText(std::string(json));
  }
};

TEST_F(ScriptParserTest, ScriptsStatesAndValues) {
  ParseFixture();
  ASSERT_EQ(stored.size(), 2u);  // "broken" is not an object
  MScript& sheriff = *byName.at("sheriff");
  EXPECT_EQ(sheriff.category, MData::SCRIPT);
  EXPECT_EQ(sheriff.GetStr("name"), "Sheriff Dobbs");
  EXPECT_EQ(sheriff.GetStr("weight"), "2.5");
  EXPECT_EQ(sheriff.GetStr("grumpy"), "True");
  EXPECT_FALSE(sheriff.HasKey("ignored"));
  // Array members become states and are not kept as values, so a state name is no key of the
  // script.
  EXPECT_FALSE(sheriff.HasKey("talk"));
  ASSERT_EQ(sheriff.states.size(), 2u);
  ASSERT_NE(sheriff.firstState, nullptr);
  EXPECT_EQ(sheriff.firstState->id, "talk");  // the first array member, whatever its name
  EXPECT_TRUE(sheriff.FHasState("start"));
  EXPECT_EQ(sheriff.StateForName("nope"), nullptr);

  MScript& tiny = *byName.at("tiny");
  ASSERT_EQ(tiny.states.size(), 1u);
  EXPECT_EQ(tiny.firstState->id, "only");
  EXPECT_EQ(tiny.GetStr("label"), "x");
}

TEST_F(ScriptParserTest, NestedIfAndElseGoToTheRightBlocks) {
  ParseFixture();
  const auto& cmds = byName.at("sheriff")->StateForName("talk")->commands;
  // SAY, IF(outer), SAY(Anyway), OPTION, QUEUE, EXIT
  ASSERT_EQ(cmds.size(), 6u);
  EXPECT_EQ(cmds[0].op, MCommand::SAY);
  const MCommand& outer = cmds[1];
  ASSERT_EQ(outer.op, MCommand::IF);
  ASSERT_EQ(outer.blockSize(), 1);
  const MCommand& inner = (*outer.m_aryCmdBlock)[0];
  EXPECT_EQ(inner.op, MCommand::IF);
  ASSERT_EQ(inner.blockSize(), 1);
  EXPECT_EQ((*inner.m_aryCmdBlock)[0].m_aryStrArg[0], "Nice badge.");
  // No ELSE leaves the else block unset, which differs from a block that is present but empty.
  EXPECT_FALSE(inner.m_aryCmdElseBlock.has_value());
  // "Anyway." closes the inner IF and lands in the state; the ELSE belongs to the outer IF.
  EXPECT_EQ(cmds[2].m_aryStrArg[0], "Anyway.");
  ASSERT_TRUE(outer.m_aryCmdElseBlock.has_value());
  EXPECT_EQ((*outer.m_aryCmdElseBlock)[0].m_aryStrArg[0], "No badge?");

  // QUEUE takes one command, an IF that brings its own blocks.
  const MCommand& queue = cmds[4];
  ASSERT_EQ(queue.op, MCommand::QUEUE);
  ASSERT_EQ(queue.blockSize(), 1);
  const MCommand& queuedIf = (*queue.m_aryCmdBlock)[0];
  EXPECT_EQ(queuedIf.ToString(), "IF(x){ ANIMATE(wave) } else {  ANIMATE(frown) }");
  EXPECT_EQ(cmds[5].op, MCommand::EXIT);  // the entry with a number as op ends the state
}

TEST_F(ScriptParserTest, ArgumentsAndOpNames) {
  ParseFixture();
  const auto& talk = byName.at("sheriff")->StateForName("talk")->commands;
  const MCommand& option = talk[3];
  EXPECT_EQ(option.op, MCommand::OPTION);
  EXPECT_EQ(option.m_aryStrArg.ToVector(), (std::vector<std::string>{"1.25", "1", "100"}));
  EXPECT_EQ(option.OpString(), "OPTION(1.25) 1 100");

  const auto& start = byName.at("sheriff")->StateForName("start")->commands;
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].op, MCommand::SAY);
  // With no command left to take, the IF is kept and its block stays empty.
  EXPECT_EQ(start[1].op, MCommand::IF);  // a state ending with IF: no block
  EXPECT_EQ(start[1].blockSize(), 0);

  const auto& only = byName.at("tiny")->firstState->commands;
  // An op name that is not recognised keeps its place in the list as INVALID instead of being
  // dropped.
  ASSERT_EQ(only.size(), 3u);
  EXPECT_EQ(only[0].op, MCommand::SAY);
  EXPECT_EQ(only[1].op, MCommand::INVALID);
  EXPECT_EQ(only[2].op, MCommand::INVALID);
}

TEST_F(ScriptParserTest, IfElseThenFollowingCommand) {
  ParseText(R"({"scripts":{"s":{"a":[["IF","c"],["SAY","x"],["ELSE"],["SAY","y"],["SAY","z"],["ELSE"],["ASIDE"],["SAY","w"]]}}})");
  const auto& cmds = byName.at("s")->firstState->commands;
  // Eight entries fold into four commands: IF takes x and, through ELSE, y; z stands alone; the
  // second ELSE has no IF right before it; ASIDE takes w.
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].ToString(), "IF(c){ SAY(x) } else {  SAY(y) }");
  EXPECT_EQ(cmds[1].ToString(), "SAY(z)");
  EXPECT_EQ(cmds[2].op, MCommand::ELSE);  // a stray ELSE stays in the state
  EXPECT_EQ(cmds[3].ToString(), "ASIDE{ SAY(w) }");
  EXPECT_EQ(cmds[0].DumpIndented(""), "IF(c)\n\tSAY(x)\nelse\n\tSAY(y)\n");
}

// A script read from a file keeps its commands in one pool; what is copied out of it (a queued
// copy, a state's list) owns its commands and outlives the script.
TEST_F(ScriptParserTest, CopiesOutliveTheScriptTheyCameFrom) {
  // Within the first state "a", IF takes QUEUE, which in turn takes x. That whole state is then
  // replaced by the second "a", where ASIDE takes the IF that takes w.
  ParseText(R"({"scripts":{"s":{"a":[["IF","c"],["QUEUE"],["SAY","x"],["ELSE"],["SAY","y"],["SAY","z"]],)"
            R"("a":[["SAY","again"],["ASIDE"],["IF","d"],["SAY","w"]],"b":[["EXIT"]]}}})");
  MScript& script = *byName.at("s");
  ASSERT_EQ(script.states.size(), 2u);  // the repeated state replaced the first in place
  const MScript::State* a = script.StateForName("a");
  // Replacing in place keeps the address, so firstState still points at a live state.
  ASSERT_EQ(a, script.firstState);
  ASSERT_EQ(a->commands.size(), 2u);
  EXPECT_EQ(a->commands[1].ToString(), "ASIDE{ IF(d){ SAY(w) } }");

  // The three ways out of the pool are tried here: copying the list, copying one command and
  // moving one command.
  const CommandList listCopy = a->commands;
  MCommand aside = a->commands[1];
  MCommand moved = std::move(const_cast<MCommand&>(a->commands[1]));
  MScript::State* b = script.NewState("b");  // declared again: emptied, then built by code
  b->AddCommand(MCommand(MCommand::SAY, {"built"}));
  b->AddCommand(MCommand(MCommand::EXIT));
  EXPECT_EQ(b->commands.size(), 2u);
  // Releases the script, so script, a and b must not be used below this point; the three copies
  // have to stand on their own.
  stored.clear();
  byName.clear();
  EXPECT_EQ(listCopy[0].ToString(), "SAY(again)");
  EXPECT_EQ(listCopy[1].ToString(), "ASIDE{ IF(d){ SAY(w) } }");
  EXPECT_EQ(aside.ToString(), "ASIDE{ IF(d){ SAY(w) } }");
  EXPECT_EQ(moved.ToString(), "ASIDE{ IF(d){ SAY(w) } }");
  // A copy can also still grow after its source is gone: the IF plus this SAY makes two.
  aside.AddCommand(MCommand(MCommand::SAY, {"more"}));
  EXPECT_EQ(aside.blockSize(), 2);
}

TEST_F(ScriptParserTest, SectionThatIsNoObjectReadsNothing) {
  ParseText(R"({"scripts":[1,2]})");
  EXPECT_TRUE(stored.empty());
}

TEST(MCommandTest, StringToOp) {
  struct Case {
    const char* text;
    MCommand::Op op;
  } cases[] = {
      {"SAY", MCommand::SAY},       {"say", MCommand::SAY},         {"  Say\\t", MCommand::SAY},
      {"0", MCommand::NOP},         {"151", MCommand::LOSESOUND},   {"losesound", MCommand::LOSESOUND},
      {"swampsprite", MCommand::SWAMPSPRITE},                        {"bogus", MCommand::INVALID},
      {"", MCommand::INVALID},      {"256", MCommand::INVALID},     {"-1", MCommand::INVALID},
      {"SA", MCommand::INVALID},    {"SAYS", MCommand::INVALID},    {"S\xc3\x81Y", MCommand::INVALID},
      {"removecombatantproperty", MCommand::REMOVECOMBATANTPROPERTY},
      {"REMOVECOMBATANTPROPERTYX", MCommand::INVALID},
  };
  // Text is trimmed and matched without regard to case, and a decimal number is taken as the op's
  // value. The third case ends in a backslash and the letter t, not a tab, and still matches.
  // Partial names, longer names, negative numbers and 256 give INVALID.
  for (const Case& c : cases) EXPECT_EQ(MCommand::StringToOp(c.text), c.op) << c.text;
  // The explicit length keeps the NUL in the view; built from the literal alone, the view would
  // end before it and match SAY.
  EXPECT_EQ(MCommand::StringToOp(std::string_view("SAY\0", 4)), MCommand::INVALID);
  // Every name, in either case, finds its own op.
  for (int i = 0; i < MCommand::OP_COUNT; ++i) {
    const auto op = static_cast<MCommand::Op>(i);
    std::string lower = MCommand::OpName(op);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(MCommand::StringToOp(MCommand::OpName(op)), op);
    EXPECT_EQ(MCommand::StringToOp(lower), op);
  }
  EXPECT_EQ(static_cast<int>(MCommand::StringToOp("200")), 200);
  EXPECT_EQ(MCommand::OpName(MCommand::GIVEACHIEVEMENT), "GIVEACHIEVEMENT");
  // Scripts may give an op by number, so these values are fixed: inserting an op in the middle of
  // the enum would shift the later ones and change what such scripts run.
  EXPECT_EQ(static_cast<int>(MCommand::GIVEACHIEVEMENT), 52);
  EXPECT_EQ(static_cast<int>(MCommand::QUEUE), 126);
  EXPECT_EQ(static_cast<int>(MCommand::REMOVEELEMENTDECAL), 149);
}

TEST(MCommandTest, BlocksAndClear) {
  MCommand cmd(MCommand::IF, {" a ", "b"});
  EXPECT_EQ(cmd.argChunk(), "a");
  cmd.AddCommand(MCommand("say", {"hi"}));
  EXPECT_EQ(cmd.blockSize(), 1);
  EXPECT_NE(cmd.CmdBlock(0), nullptr);
  EXPECT_EQ(cmd.CmdBlock(1), nullptr);
  // With two arguments, argChunk reads the first, trimmed, and sayArg reads the second.
  ASSERT_EQ(cmd.sayArg(), std::optional<std::string>("b"));
  cmd.Clear();
  EXPECT_EQ(cmd.op, MCommand::NOP);
  EXPECT_EQ(cmd.blockSize(), 0);
  EXPECT_FALSE(cmd.argChunk().has_value());
  EXPECT_FALSE(cmd.sayArg().has_value());
}

TEST(MScriptTest, NewStateAndDump) {
  MScript script("s", {{"name", "Sam"}});
  MScript::State* a = script.NewState("a");
  a->AddCommand(MCommand(MCommand::SAY, {"\"" + std::string(40, 'x') + "\""}));
  script.NewState("b");
  EXPECT_EQ(script.firstState, a);
  // Declaring the entry state again empties it in place; it stays the entry state.
  EXPECT_EQ(script.NewState("a"), a);
  EXPECT_TRUE(a->commands.empty());
  a->AddCommand(MCommand(MCommand::SAY, {"\"" + std::string(40, 'x') + "\""}));
  EXPECT_NE(script.Dump().find("\n\t(a\n\t\tSAY(\"xxxx"), std::string::npos);
  std::string brief = script.DumpBrief();
  // The brief dump cuts the 40 letters to 25 and adds dots inside the closing quote, while the
  // full dump above starts with the same text on its own indented line.
  EXPECT_NE(brief.find("SAY(\"" + std::string(25, 'x') + "...\""), std::string::npos) << brief;
  EXPECT_EQ(script.GetCanonicalName(), "Sam");
  EXPECT_EQ(MScript::GetCanonicalName("s", "fallback"), "fallback");
  script.Clear();
  EXPECT_TRUE(script.states.empty());
  // Clear must reset the entry pointer along with the states, or it would point at a destroyed
  // state.
  EXPECT_EQ(script.firstState, nullptr);
}

}  // namespace
