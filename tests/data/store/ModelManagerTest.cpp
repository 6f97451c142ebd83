// The record store: sections, value conversion, repeated ids, skipped values and the load counter.

#include <gtest/gtest.h>

#include "data/FakeScriptServices.h"
#include "data/store/DataJson.h"
#include "data/store/ModelManager.h"
#include "script/MScript.h"

namespace {

// The tests hand JSON text to ModelManager::Parse and read the records back through the static
// getters. Parse stores records as it meets them, raises DataParseError at the first bad one and
// raises loadCount only when it reaches the end; its second argument says whether an id already
// stored may be replaced. All of this state sits in one shared instance, so tests that run a table
// of cases reset it before each case.
class ModelManagerTest : public ::testing::Test {
 protected:
  FakeScriptServices script;
  // Looks the instance up on every call; a reference kept across ResetInstance could point at the
  // old store.
  ModelManager& store() { return ModelManager::Instance(); }
};

}  // namespace

// Numbers become text with at most seven significant digits: 16777217 turns into 1.677722E+07. The
// exponent form starts at 10000000 and below 0.0001, so 9999999 and 0.0001 are still written out,
// and negative zero loses its sign. Booleans are capitalised. A null, an array or an object gives
// no text at all.
TEST_F(ModelManagerTest, ValueConversion) {
  struct Case {
    const char* json;
    std::optional<std::string> text;
  } cases[] = {
      {"\"plain\"", "plain"},
      {"\"tab\\there \\\"q\\\" \\u00e9\"", "tab\there \"q\" \xC3\xA9"},
      {"2", "2"},
      {"2.5", "2.5"},
      {"-0.25", "-0.25"},
      {"25000000", "2.5E+07"},
      {"0.00001", "1E-05"},
      {"0.0001", "0.0001"},
      {"1234567", "1234567"},
      {"16777217", "1.677722E+07"},
      {"0.1", "0.1"},
      {"1e2", "100"},
      {"3.0", "3"},
      {"-0.0", "0"},
      {"120.5", "120.5"},
      {"1.5e-7", "1.5E-07"},
      {"9999999", "9999999"},
      {"-9999999", "-9999999"},
      {"10000000", "1E+07"},
      {"-25000000", "-2.5E+07"},
      {"18446744073709551615", "1.844674E+19"},
      {"true", "True"},
      {"false", "False"},
      {"null", std::nullopt},
      {"[1, 2]", std::nullopt},
      {"{\"a\": 1}", std::nullopt},
  };
  for (const auto& c : cases) {
    // Every case stores the same id with overwriting off, so without a reset the second one would
    // be rejected as repeated.
    ModelManager::ResetInstance();
    store().Parse(std::string("{\"items\": {\"it\": {\"v\": ") + c.json + "}}}", false);
    MItem* item = ModelManager::GetItem("it");
    ASSERT_NE(item, nullptr) << c.json;
    EXPECT_EQ(item->GetString("v"), c.text) << c.json;
  }
}

// The record's id is its key in the section. A field called "id" is ordinary data beside it:
// hat->id stays "hat" while GetStr("id") gives "other".
TEST_F(ModelManagerTest, FieldsKeepDocumentOrderAndStoredId) {
  store().Parse(R"({"items": {"hat": {"zeta": 1, "alpha": 2, "id": "other", "mid": 3}}})", false);
  MItem* hat = ModelManager::GetItem("hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->data.Keys(), (std::vector<std::string>{"zeta", "alpha", "id", "mid"}));
  EXPECT_EQ(hat->id, "hat");
  EXPECT_EQ(hat->GetStr("id"), "other");
  EXPECT_FALSE(hat->GetBool("stackable", false));
}

// Unlike a repeated record id, a repeated field is no error. Here "a" goes from 1 to 3.5 and "b"
// from text to true, yet the key order stays a, b, id.
TEST_F(ModelManagerTest, RepeatedFieldKeepsItsFirstPlaceAndTakesTheLaterValue) {
  // A small record and one past the size at which its map keeps a hash index.
  for (int extra : {0, 20}) {
    ModelManager::ResetInstance();
    std::string fields = R"("a": 1, "b": "two", "a": 3.5, "id": "x")";
    for (int i = 0; i < extra; ++i) fields += ", \"f" + std::to_string(i) + "\": " + std::to_string(i);
    // With 20 extra fields, these repeats arrive when the record already holds 23 keys, so they
    // must be matched to their first places through the hash index.
    fields += R"(, "b": true, "id": "y")";
    store().Parse(R"({"items": {"hat": {)" + fields + "}}}", false);
    MItem* hat = ModelManager::GetItem("hat");
    ASSERT_NE(hat, nullptr);
    std::vector<std::string> keys = {"a", "b", "id"};
    for (int i = 0; i < extra; ++i) keys.push_back("f" + std::to_string(i));
    EXPECT_EQ(hat->data.Keys(), keys) << extra;
    EXPECT_EQ(hat->GetStr("a"), "3.5");
    EXPECT_EQ(hat->GetStr("b"), "True");
    EXPECT_EQ(hat->GetStr("id"), "y");
    EXPECT_EQ(hat->id, "hat");
  }
}

TEST_F(ModelManagerTest, ScriptsStoredInAnyOrderAreAllFound) {
  // A reader that goes in section order, skips entries, goes backwards or fails part way stores
  // the same scripts all the same.
  std::string section;
  for (int i = 0; i < 40; ++i) section += (i ? ", \"s" : "\"s") + std::to_string(i) + "\": {}";
  const std::string text = "{\"scripts\": {" + section + "}}";
  struct Case {
    const char* name;
    std::vector<int> order;
  };
  std::vector<int> forward, backward, skipping, repeating;
  for (int i = 0; i < 40; ++i) forward.push_back(i);
  for (int i = 39; i >= 0; --i) backward.push_back(i);
  // The step changes between 1, 2 and 4, giving 0, 1, 3, 7, 8, 10, 14 and so on up to 38, so the
  // gaps are uneven.
  for (int i = 0; i < 40; i += 1 + i % 7) skipping.push_back(i);
  // The second 2 is the fifth call and raises the error, so 4 is never stored.
  repeating = {0, 1, 2, 3, 2, 4};
  const Case cases[] = {{"forward", forward}, {"backward", backward}, {"skipping", skipping}, {"repeating", repeating}};
  for (const Case& c : cases) {
    ModelManager::ResetInstance();
    // The fake's hook stands in for the section reader. It ignores the parsed element and stores
    // in the order of the case; a DataParseError from StoreScript passes out through Parse.
    script.readScriptSection = [&c](ModelManager& store, const simdjson::dom::element&) {
      for (int i : c.order) store.StoreScript("s" + std::to_string(i), std::make_shared<MScript>("s" + std::to_string(i)));
    };
    bool repeats = std::string(c.name) == "repeating";
    if (repeats) {
      EXPECT_THROW(store().Parse(text, false), DataParseError);
    } else {
      store().Parse(text, false);
    }
    // For "repeating" the four scripts stored before the error are also the first four of the
    // order, so the loop below can check both kinds of case by walking a prefix.
    size_t stored = repeats ? 4 : c.order.size();
    EXPECT_EQ(store().scripts.size(), stored) << c.name;
    for (size_t k = 0; k < stored; ++k) {
      std::string id = "s" + std::to_string(c.order[k]);
      ASSERT_NE(ModelManager::GetScript(id), nullptr) << c.name << " " << id;
      EXPECT_EQ(ModelManager::GetScript(id)->id, id);
    }
    // Out of a load too.
    store().StoreScript("late", std::make_shared<MScript>("late"));
    EXPECT_NE(ModelManager::GetScript("late"), nullptr) << c.name;
  }
  // The hook holds a reference to the loop's c, which no longer exists, so it must not stay
  // callable.
  script.readScriptSection = nullptr;
}

// Sections differ in how they take a value of the wrong kind: emitters and projectiles skip it,
// savestates accepts text and skips a number, and a bucket that is not an array becomes a record
// without lines. An unknown section is ignored. The "emitters" section fills the map called
// particles.
TEST_F(ModelManagerTest, EverySectionFillsItsMap) {
  store().Parse(R"({
    "actors": {"a": {"name": "A"}},
    "buckets": {"b": ["x", 2.5, true], "nolines": {"k": 1}},
    "combat_skills": {"c": {"name": "C"}},
    "effects": {"e": {"name": "E", "code": {"moxie": -1}}},
    "items": {"i": {"name": "I", "enchantments": {}}},
    "emitters": {"p": {"burst": "3"}, "skipped": "text"},
    "projectiles": {"pr": {"speed": 9}, "skipped": 4},
    "skills": {"s": {"name": "S"}},
    "waas": {"w": {"name": "W", "elements": {"el": {"x": 0}}}},
    "savestates": {"a": "text", "b": 3},
    "unknown": {"x": {}}
  })",
                false);
  EXPECT_EQ(store().loadCount, 1);
  EXPECT_NE(ModelManager::GetActor("a"), nullptr);
  ASSERT_NE(ModelManager::GetBucket("b"), nullptr);
  // Bucket lines do not follow the conversion used for fields: 2.5 becomes "2" here, where a field
  // would keep "2.5".
  EXPECT_EQ(ModelManager::GetBucket("b")->lines, (std::vector<std::string>{"x", "2", "True"}));
  EXPECT_TRUE(ModelManager::GetBucket("nolines")->lines.empty());
  EXPECT_EQ(store().combat_skills.size(), 1u);
  ASSERT_NE(ModelManager::GetEffect("e"), nullptr);
  // A nested code record is named after its owner, with [code] added.
  EXPECT_EQ(ModelManager::GetEffect("e")->code->id, "e[code]");
  ASSERT_NE(ModelManager::GetItem("i"), nullptr);
  ASSERT_NE(ModelManager::GetItem("i")->enchantments, nullptr);  // an empty object still makes the set
  EXPECT_EQ(ModelManager::GetItem("i")->enchantments->id, "enchantments");
  EXPECT_EQ(store().particles.size(), 1u);
  EXPECT_EQ(store().projectiles.size(), 1u);
  EXPECT_NE(ModelManager::GetSkill("s"), nullptr);
  ASSERT_NE(ModelManager::GetWaa("w"), nullptr);
  // The elements are taken out of the area's plain fields and kept in a map of their own.
  EXPECT_FALSE(ModelManager::GetWaa("w")->HasKey("elements"));
  EXPECT_EQ(ModelManager::GetWaa("w")->elements.size(), 1u);
  EXPECT_NE(ModelManager::GetSaveState("a"), nullptr);
  EXPECT_EQ(ModelManager::GetSaveState("b"), nullptr);
  EXPECT_TRUE(ModelManager::IsItem("i"));
  EXPECT_FALSE(ModelManager::IsEffect("i"));
  EXPECT_EQ(ModelManager::GetNamespace("item", "i"), ModelManager::GetItem("i"));
  EXPECT_EQ(ModelManager::GetNamespace("skill", "s"), ModelManager::GetSkill("s"));
  // The effect exists, as checked above, but this lookup does not find it under "effect".
  EXPECT_EQ(ModelManager::GetNamespace("effect", "e"), nullptr);
}

// An id has to be unique only within its own section.
TEST_F(ModelManagerTest, SameIdInDifferentKindsGivesOneRecordEach) {
  store().Parse(R"({"items": {"x": {}}, "skills": {"x": {}}})", false);
  EXPECT_NE(ModelManager::GetItem("x"), nullptr);
  EXPECT_NE(ModelManager::GetSkill("x"), nullptr);
}

// Where a record is bad, the items stored before it remain: in the first case "a" stays and "c" is
// never reached. The truncated text keeps nothing, although its "a" is complete, because the whole
// text must parse before any record is stored. In every case the failed parse leaves loadCount at
// 0.
TEST_F(ModelManagerTest, ErrorsStopTheParseAndKeepEarlierRecords) {
  struct Case {
    const char* json;
    const char* message;
    std::vector<std::string> itemsKept;
  } cases[] = {
      {R"({"items": {"a": {}, "b": "text", "c": {}}})", "The value of [b] in section [items] is not an object", {"a"}},
      {R"({"actors": {"a": 5}, "items": {"i": {}}})", "The value of [a] in section [actors] is not an object", {}},
      {R"({"items": {"a": {"n": 1}, "b": {}, "a": {"n": 2}}})", "Repeated id [a] in section [items]", {"a", "b"}},
      {R"({"items": {"a": {}}, "waas": {"w": {"elements": {"e": 3}}}})", "Element [e] of area [w] is not an object", {"a"}},
      {R"({"items": {"a": {}}, "skills": {"s": {"levels": 4}}})", "The levels of skill [s] are neither an array nor an object", {"a"}},
      {R"({"items": {"a": {}} )", "Invalid JSON", {}},
      {R"([1, 2])", "not a JSON object", {}},
  };
  for (const auto& c : cases) {
    ModelManager::ResetInstance();
    try {
      store().Parse(c.json, false);
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const DataParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(store().items.Keys(), c.itemsKept) << c.json;
    EXPECT_EQ(store().loadCount, 0) << c.json;
    EXPECT_FALSE(store().m_fOverwriteOk);
  }
}

// With overwriting allowed the repeated id is no error, but the later value is not the one that
// wins: n is 1, not 2. This is the reverse of a repeated field inside a record.
TEST_F(ModelManagerTest, RepeatedKeyReadsTheFirstValueBothTimes) {
  store().Parse(R"({"items": {"a": {"n": 1}, "a": {"n": 2}}})", true);
  EXPECT_EQ(ModelManager::GetItem("a")->GetInt("n"), 1);
  EXPECT_EQ(store().items.size(), 1u);
}

TEST_F(ModelManagerTest, OverwriteAcrossFiles) {
  store().Parse(R"({"items": {"a": {"n": 1}}})", false);
  EXPECT_THROW(store().Parse(R"({"items": {"a": {"n": 2}}})", false), DataParseError);
  // The rejected parse has not touched the stored record.
  EXPECT_EQ(ModelManager::GetItem("a")->GetInt("n"), 1);
  store().Parse(R"({"items": {"a": {"n": 3}}})", true);
  EXPECT_EQ(ModelManager::GetItem("a")->GetInt("n"), 3);
  // Two of the three parses succeeded; the one that threw is not counted.
  EXPECT_EQ(store().loadCount, 2);
  // The permission given to one parse ends with it, so the next must ask again.
  EXPECT_FALSE(store().m_fOverwriteOk);
}

// A second parse adds to the store without dropping the first one's buckets. Only Clear empties
// it, and the counter still remembers both loads.
TEST_F(ModelManagerTest, ClearKeepsLoadCount) {
  store().Parse(R"({"buckets": {"b": []}})", false);
  store().Parse(R"({"items": {"i": {}}})", false);
  EXPECT_EQ(store().loadCount, 2);
  EXPECT_EQ(store().items.size(), 1u);
  EXPECT_EQ(store().buckets.size(), 1u);
  store().Clear();
  EXPECT_EQ(ModelManager::GetBucket("b"), nullptr);
  EXPECT_EQ(ModelManager::GetItem("i"), nullptr);
  EXPECT_EQ(store().loadCount, 2);
}

// An area's own textures come before those of its elements, and areas follow in document order, so
// "r" is last. The comma list is split without dropping empty pieces: "g1,,g2" gives three names,
// the middle one empty. The field "other" adds nothing, nor does an element without assets.
TEST_F(ModelManagerTest, SpriteNamesOfAreas) {
  store().Parse(R"({"waas": {
    "w": {"groundtexture": "g1,,g2", "horizon": "h", "other": "x",
          "elements": {"e1": {"asset": "a1", "usedasset": "u1"}, "e2": {"x": 1}}},
    "v": {"rightwall": "r"}}})",
                false);
  EXPECT_EQ(store().spriteNames(), (std::vector<std::string>{"g1", "", "g2", "h", "a1", "u1", "r"}));
}

// The save text is escaped twice. Reading the JSON removes one level and still leaves a backslash
// before each quote; savedata must have lost those too. The name is built from the two name
// fields, even with a space before the colon, and falls back to a fixed text when they are
// missing.
TEST_F(ModelManagerTest, SaveStateNamesFromTheSaveText) {
  store().Parse(R"({"savestates": {
    "full": "{\\\"firstname\\\": \\\"Ada\\\", \\\"lastname\\\" : \\\"Cole\\\"}",
    "bare": "{}"}})",
                false);
  MSaveState* full = ModelManager::GetSaveState("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->savedata, R"({"firstname": "Ada", "lastname" : "Cole"})");
  EXPECT_EQ(full->name(), "Ada Cole");
  EXPECT_EQ(ModelManager::GetSaveState("bare")->name(), "Firstname Lastname");
}
