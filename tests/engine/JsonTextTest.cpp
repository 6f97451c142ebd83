// The shared JSON reader: where it places a break (lines, columns in characters, a skipped mark),
// what it says when it cannot name a place, and that a rejected text leaves the target alone.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/JsonText.h"

using engine::JsonText::Problem;

TEST(JsonText, PlacesTheBreakByLineAndCharacter) {
  struct Case {
    std::string text;
    std::string described;
  } cases[] = {
      // Columns count characters, not bytes: "é" and the horse are one each.
      {"{\"caf\xC3\xA9\": x}", "at line 1, column 10: syntax error while parsing value - invalid literal; last read: '\"caf\xC3\xA9\": x'"},
      {"[\"\xF0\x9F\x90\x8E\",\n  ,]", "at line 2, column 3: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"},
      // A skipped byte-order mark is not a column.
      {"\xEF\xBB\xBF{} {}", "at line 1, column 4: unexpected text after the JSON value"},
      {std::string("{}\r\n\0", 5), "at line 2, column 1: unexpected NUL byte"},
      // A mark anywhere but at the start is not skipped.
      {"{}\xEF\xBB\xBF", "at line 1, column 3: unexpected text after the JSON value"},
      // A number the reader cannot hold has no place in the parser's report.
      {"[1e400]", "at an unknown position: number overflow parsing '1e400'"},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json out = {{"kept", 1}};
    Problem problem;
    EXPECT_FALSE(engine::JsonText::Parse(c.text, out, problem)) << c.text;
    EXPECT_EQ(problem.Describe(), c.described) << c.text;
    EXPECT_EQ(out, (nlohmann::ordered_json{{"kept", 1}})) << "a rejected text changes nothing";
    std::optional<Problem> found = engine::JsonText::FindProblem(c.text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Describe(), c.described);
  }
  EXPECT_FALSE(engine::JsonText::FindProblem("\xEF\xBB\xBF [1, {\"a\": \"\\u0000\"}] \n"));
}
