// Data records: typed accessors, number text, comma arrays, buckets and the record functions.

#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <gtest/gtest.h>

#include "data/util/ExtensionMethods.h"
#include "data/records/MBucket.h"
#include "data/records/MCombatSkill.h"
#include "data/records/MData.h"
#include "data/FakeScriptServices.h"
#include "data/text/NumberText.h"
#include "engine/Random.h"

namespace {

// Gives each case a fresh record holding only its id, so no key is left over from an earlier case.
// The record tests mostly store a value as text and read it through a typed accessor, or the other
// way round, because a record keeps its values as strings. Later tests cover buckets and the
// ordered map beneath the records.
MData Record() { return MData(MData::ITEM, "hat"); }

// The element refers to memory owned by the parser, so the parser must outlive it and must not
// parse again while the element is in use. A failed parse throws from value().
simdjson::dom::element Parse(simdjson::dom::parser& parser, const std::string& json) {
  return parser.parse(json).value();
}

}  // namespace

TEST(MData, ConstructionAlwaysHoldsId) {
  MData plain(MData::ITEM, "hat");
  EXPECT_EQ(plain.GetStr("id"), "hat");

  StringMap map{{"id", "other"}, {"name", "Hat"}};
  MData adopted(MData::ITEM, "hat", std::move(map));
  EXPECT_EQ(adopted.id, "hat");
  EXPECT_EQ(adopted.GetStr("id"), "other");  // a different stored id stays in the map
  // The text uses the id member, not the different id stored in the map.
  EXPECT_EQ(adopted.ToString(), "ITEM(hat,Hat)");
}

TEST(MData, ZeroRemoval) {
  MData normal = Record();
  normal.SetInt("k", 5);
  // With the default setting, storing zero or false deletes the key, so a later read sees it as
  // missing and returns the caller's default.
  normal.SetInt("k", 0);
  EXPECT_FALSE(normal.HasKey("k"));
  normal.SetBool("b", false);
  EXPECT_FALSE(normal.HasKey("b"));

  MData keeper = Record();
  // With removal switched off, zero stays as text, and false is written as 0 rather than as a
  // word.
  keeper.removeZeroes = false;
  keeper.SetInt("k", 0);
  EXPECT_EQ(keeper.GetStr("k"), "0");
  keeper.SetBool("b", false);
  EXPECT_EQ(keeper.GetStr("b"), "0");
}

TEST(MData, IntegerParsing) {
  // The default -1 marks a failed parse. Blanks around the number are accepted but not inside it
  // or after the sign, and trailing letters fail the whole text. 2147483648 is one above the
  // largest int32_t and gives the default instead of wrapping.
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {" 42 ", 42},         {"-12", -12},        {"+7", 7},           {"4 2", -1},
      {"", -1},             {"1.5", -1},         {"True", -1},        {"12abc", -1},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", -1}, {"\t3\n", 3},
      {"- 5", -1},          {"--5", -1},
  };
  for (const auto& c : cases) {
    MData r = Record();
    r.SetString("k", c.text);
    EXPECT_EQ(r.GetInt("k", -1), c.expected) << '"' << c.text << '"';
  }
  MData r = Record();
  EXPECT_EQ(r.GetInt("missing", 9), 9);
}

TEST(MData, TruthValues) {
  MData r = Record();
  // Every integer other than zero counts as true, including negative ones.
  for (auto [text, expected] : {std::pair{"2", true}, {"-1", true}, {"0", false}, {"1", true}}) {
    r.SetString("k", text);
    EXPECT_EQ(r.GetBool("k", false), expected) << text;
  }
  r.SetString("k", "True");  // not an integer: the default
  EXPECT_TRUE(r.GetBool("k", true));
  EXPECT_FALSE(r.GetBool("k", false));
}

TEST(MData, FloatParsing) {
  // Commas are accepted as group separators, so 1,000.5 reads as 1000.5, and a digit may be
  // missing on one side of the point. An exponent without digits fails.
  struct Case {
    const char* text;
    float expected;
  } cases[] = {{"1e2", 100.0f}, {" 0.5 ", 0.5f}, {"-2.25", -2.25f}, {"1,000.5", 1000.5f},
               {".5", 0.5f},    {"3.", 3.0f},    {"abc", -1.0f},    {"1e", -1.0f}, {"", -1.0f},
               // Too small for single precision still parses, as zero; too large does not parse.
               {"1e-46", 0.0f}, {"-1e-46", 0.0f}, {"1e-5000", 0.0f}, {"1e39", -1.0f}};
  for (const auto& c : cases) {
    MData r = Record();
    r.SetString("k", c.text);
    EXPECT_FLOAT_EQ(r.GetFloat("k", -1.0f), c.expected) << '"' << c.text << '"';
  }
  MData r = Record();
  EXPECT_FLOAT_EQ(r.GetFloat("missing", 4.0f), 4.0f);
}

TEST(MData, FloatText) {
  // At most seven significant digits are written, so 123456789 becomes 1.234568E+08. Plain
  // notation holds up to 1234567 and down to 0.0001, and beyond that the exponent form takes over.
  // The last case shows that large whole numbers lose digits: 16777216 would read back as
  // 16777220.
  struct Case {
    float value;
    const char* text;
  } cases[] = {{1.0f, "1"},         {0.5f, "0.5"},          {0.25f, "0.25"},     {0.1f, "0.1"},
               {-3.75f, "-3.75"},   {1234567.0f, "1234567"}, {10000000.0f, "1E+07"}, {123456789.0f, "1.234568E+08"},
               {0.0001f, "0.0001"}, {0.00001f, "1E-05"},    {0.0f, "0"},         {1.0f / 3.0f, "0.3333333"},
               {16777216.0f, "1.677722E+07"}};
  for (const auto& c : cases) {
    MData r = Record();
    r.SetFloat("k", c.value);
    EXPECT_EQ(r.GetStr("k"), c.text);
  }
}

TEST(MData, CommaArrays) {
  MData r = Record();
  // The comma inside the first element is stored with a backslash, which is what lets GetArray
  // return two elements and not three.
  r.SetArray("k", {"x,y", "z"});
  EXPECT_EQ(r.GetStr("k"), "x\\,y,z");
  EXPECT_EQ(r.GetArray("k"), (std::vector<std::string>{"x,y", "z"}));

  using V = std::vector<std::string>;
  // Only unescaped commas split. Elements are trimmed, and the second argument decides whether
  // empty ones are dropped.
  EXPECT_EQ(MData::SplitArray("a, b\\,c,,d", true), (V{"a", "b,c", "d"}));
  EXPECT_EQ(MData::SplitArray("a,,b", false), (V{"a", "", "b"}));
  EXPECT_EQ(MData::SplitArray("a,,b", true), (V{"a", "b"}));
  r.SetString("k", "a,\\n,b");  // an escaped line feed trims to nothing and is dropped
  EXPECT_EQ(r.GetArray("k"), (V{"a", "b"}));
  EXPECT_EQ(MData::JoinArray({}), "");

  MData fresh = Record();
  fresh.AddToArray("list", "  one ");
  EXPECT_EQ(fresh.GetArray("list"), (V{"one"}));
  // The added text is one element even though it holds a comma, so it has to be escaped before it
  // is appended.
  fresh.AddToArray("list", "two,three");
  EXPECT_EQ(fresh.GetArray("list"), (V{"one", "two,three"}));
}

TEST(MData, TextEscapes) {
  // A doubled backslash before t still ends as a tab, a carriage return escape vanishes, and three
  // backslashes before r leave a single backslash.
  EXPECT_EQ(MData::UnescapeWhitespace("a\\nb\\\\tc\\rd\\\\\\re"), "a\nb\tcd\\e");
  EXPECT_EQ(MData::TrimMore("  \\n hi \\t "), "hi");
  // The bytes are the UTF-8 forms of U+00A0 and U+3000. The hex escape ends before the w because
  // that is no hex digit.
  EXPECT_EQ(MData::TrimMore("\xC2\xA0wide\xE3\x80\x80"), "wide");  // Unicode spaces trim too
  EXPECT_EQ(MData::UnescapeQuote("say \\\"hi\\\""), "say \"hi\"");
  EXPECT_EQ(MData::EscapeQuote("say \"hi\""), "say \\\"hi\\\"");
  EXPECT_EQ(MData::EscapeComma("a,b"), "a\\,b");
  EXPECT_EQ(MData::UnescapeComma("a\\,b"), "a,b");
}

TEST(MData, ClearAndToString) {
  StringMap map{{"name", "Hat"}, {"cost", "5"}};
  MData r(MData::ITEM, "hat", std::move(map));
  // Clearing empties the map, the stored id included, but the id member survives and still appears
  // in ToString.
  r.Clear();
  EXPECT_FALSE(r.HasKey("id"));
  EXPECT_EQ(r.name(), "noname");
  EXPECT_EQ(r.ToString(), "ITEM(hat,noname)");
}

TEST(MData, DumpAndKeys) {
  StringMap map{{"name", "Hat"}, {"cost", "5"}, {"__", "x"}, {"slot", "hat"}};
  MData r(MData::ITEM, "hat", std::move(map));
  // Entries come in insertion order. The id is last because the constructor adds it to a map that
  // came without one.
  EXPECT_EQ(r.Dump(), "ITEM(hat,Hat)\nname: Hat\ncost: 5\n__: x\nslot: hat\nid: hat");
  // The data keys leave out id, name and the key starting with underscores.
  EXPECT_EQ(r.GetDataKeys(), (std::vector<std::string>{"cost", "slot"}));
  // The argument is a key prefix, so the empty one matches all five entries.
  EXPECT_EQ(r.CstrCountFlags(""), 5);
  EXPECT_EQ(r.CstrCountFlags("c"), 1);
  r.RemoveKeysWithPrefix("s");
  EXPECT_FALSE(r.HasKey("slot"));
  // The first call returns the value and deletes the key, so the second gets the default.
  EXPECT_EQ(r.GetAndRemoveString("cost", "none"), "5");
  EXPECT_EQ(r.GetAndRemoveString("cost", "none"), "none");
}

TEST(MData, CopyNoOverwriteFillsOnlyMissingOrEmpty) {
  MData target(MData::ITEM, "a", StringMap{{"x", "1"}, {"y", ""}});
  MData source(MData::ITEM, "b", StringMap{{"x", "2"}, {"y", "3"}, {"z", "4"}});
  // An empty value counts as missing, so y is filled from the source while x and the id keep their
  // own values.
  target.CopyNoOverwrite(source);
  EXPECT_EQ(target.GetStr("x"), "1");
  EXPECT_EQ(target.GetStr("y"), "3");
  EXPECT_EQ(target.GetStr("z"), "4");
  EXPECT_EQ(target.GetStr("id"), "a");
}

TEST(MData, AddToIntWrapsAround) {
  MData r = Record();
  r.SetInt("k", INT32_MAX);
  // The sum must wrap to the smallest value. Plain signed addition does not guarantee that in C++,
  // so keep this in mind when changing AddToInt.
  r.AddToInt("k", 1);
  EXPECT_EQ(r.GetInt("k"), INT32_MIN);
}

TEST(MData, MadlibbedIntGoesThroughTheTextSubstitution) {
  FakeScriptServices script;
  MData r = Record();
  r.SetString("k", "[x]");
  EXPECT_EQ(r.GetMadlibbedInt("k", 3), 3);  // no substitution yet: not an integer
  script.madlib = [](const std::string& s) { return s == "[x]" ? std::string("12") : s; };
  EXPECT_EQ(r.GetMadlibbedInt("k", 3), 12);
  // A substitution that yields empty text also ends in the default.
  script.madlib = [](const std::string&) { return std::string(); };
  EXPECT_EQ(r.GetMadlibbedInt("k", 3), 3);
}

TEST(MBucket, LinesFromEveryJsonKind) {
  simdjson::dom::parser parser;
  // Fractions round to the nearest integer with halves going to the even one: 2.5 gives 2, 3.5
  // gives 4 and -2.5 gives -2. Booleans are capitalised, and nested values become compact JSON
  // text.
  MBucket bucket("b", Parse(parser, R"(["text", 2.5, 3.5, -2.5, 7, true, false, {"a":1}, [1, 2], null])"));
  EXPECT_EQ(bucket.lines, (std::vector<std::string>{"text", "2", "4", "-2", "7", "True", "False", R"({"a":1})", "[1,2]",
                                                    "null"}));
  EXPECT_EQ(bucket.category, MData::BUCKET);
}

TEST(MBucket, NonArrayHasNoLinesAndMarkers) {
  simdjson::dom::parser parser;
  // Only a JSON array supplies lines. Anything else makes an empty bucket, whose accessors answer
  // with a readable marker instead of throwing.
  for (const char* json : {R"({"a":"b"})", R"("line")", "12"}) {
    MBucket bucket("empty", Parse(parser, json));
    EXPECT_TRUE(bucket.lines.empty()) << json;
    EXPECT_EQ(bucket.StrRandom(), "[BUCKET empty IS EMPTY]");
    EXPECT_EQ(bucket.StrIndex(0), "[BUCKET empty index out of range: 0]");
  }
  MBucket two("two", std::vector<std::string>{"a", "b"});
  EXPECT_EQ(two.StrIndex(1), "b");
  EXPECT_EQ(two.StrIndex(-1), "[BUCKET two index out of range: -1]");
  EXPECT_EQ(two.StrIndex(2), "[BUCKET two index out of range: 2]");
}

TEST(MBucket, RandomLineUsesTheUniformSource) {
  MBucket bucket("b", std::vector<std::string>{"a", "b", "c"});
  // With three lines, 0.99 times 3 is 2.97, which picks index 2, the last line.
  engine::Random::SetSource([] { return 0.99; });
  EXPECT_EQ(bucket.StrRandom(), "c");
  engine::Random::SetSource([] { return 0.0; });
  EXPECT_EQ(bucket.StrRandom(), "a");
}

TEST(ExtensionMethods, CloneAndSerializeKeepOrder) {
  StringMap map{{"z", "1"}, {"a", "2"}};
  StringMap copy = ExtensionMethods::Clone(map);
  copy.Set("z", "changed");
  EXPECT_EQ(*map.Find("z"), "1");
  // The output follows insertion, z before a, so the JSON object must not sort its keys.
  EXPECT_EQ(ExtensionMethods::Serialize(map).dump(), R"({"z":"1","a":"2"})");
  MCombatSkill skill("shoot", StringMap{{"name", "Shoot"}});
  EXPECT_EQ(skill.category, MData::COMBAT_SKILL);
}

TEST(OrderedMap, KeepsInsertionOrderAndRemoves) {
  StringMap map;
  map.Set("b", "1");
  map.Set("a", "2");
  map.Set("b", "3");  // replacing keeps the slot
  EXPECT_EQ(map.Keys(), (std::vector<std::string>{"b", "a"}));
  map.Set("c", "4");
  // Removing the first entry moves the others, and the lookups below check that both are still
  // found.
  EXPECT_TRUE(map.Remove("b"));
  EXPECT_FALSE(map.Remove("b"));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(*map.Find("a"), "2");
  EXPECT_EQ(*map.Find("c"), "4");
  EXPECT_EQ(map.Find("b"), nullptr);
}
