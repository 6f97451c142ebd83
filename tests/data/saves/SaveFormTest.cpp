// The JSON forms of the player, its items and the permanent flags, and what reading them restores.

#include <gtest/gtest.h>

#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SaveJson.h"
#include "data/player/Store.h"
#include "data/records/ItemDataTest.h"

using SaveJson::Json;

namespace {

// Fills a player with records of several kinds, turns it into JSON and checks the shape, then
// reads JSON back and checks what the player, its stores and the id counters hold. The round trip
// resets the player and the invid counter in between, so that what is found afterwards has to come
// from the text. Reading is also tried with short-form items, missing fields and broken objects.
// The last test holds the streaming writer to the dump of the same values.
constexpr const char* ITEMS = R"({"items": {
  "beans":   {"name": "Beans", "stackable": 1},
  "stetson": {"name": "Stetson", "category": "gear", "slot": "hat", "enchantments": {"moxie": 1}},
  "lasso":   {"name": "Lasso"}
}})";

class SaveForm : public ItemDataTest {
 protected:
  SaveForm() : ItemDataTest(ITEMS) {}

  // A player with something of every kind.
  static void FillPlayer() {
    MPlayer& p = player();
    p.AddProperty("name", "Ann Oakley");
    p.AddProperty("gender", 2);
    p.SetString("meat", "120");
    // The slot is created empty before the stetson is added: nothing here equips the hat, yet the
    // tests expect gear.hat to hold its invid, 2.
    p.SetString("gear.hat", "0");
    p.AddItem("beans", 7, TFN::Nil);
    p.AddItem("stetson", 1, TFN::Nil);
    p.AddEffect("sunburn");
    p.AddEffect("sunburn");
    p.AddSkill("moxie", 3);
    p.dailyflags->SetString("met_sheriff", "1");
    p.permaflags->SetString("collected_meat", "500");
    Store::AddStockItem("general", ModelManager::GetItem("lasso"), -1, 12);
    auto sold = ModelManager::GetItem("beans")->Clone();
    // The beans, the stetson and the lasso in the store take the ids 1 to 3. This one lies far
    // above them, so a load has to look into the stores to find the highest id.
    sold->invid(40);
    Store::StoreEnsure("general").AddItem(sold.get(), 2, -1);
    p.AccumulateTimePlayed(1234);
  }
};

}  // namespace

TEST_F(SaveForm, PlayerObjectHasItsFieldsInOrder) {
  FillPlayer();
  Json json = player().Serialize();
  // The keys are collected in iteration order, which makes the comparison check the order of the
  // fields as well as their names.
  std::vector<std::string> fields;
  for (auto it = json.begin(); it != json.end(); ++it) fields.push_back(it.key());
  EXPECT_EQ(fields, (std::vector<std::string>{"flags", "dailyflags", "items", "gear", "effects", "skills", "stores", "properties"}));
  EXPECT_EQ(json["flags"]["name"], "Ann Oakley");
  EXPECT_EQ(json["flags"]["meat"], "120");
  EXPECT_EQ(json["dailyflags"], Json({{"met_sheriff", "1"}}));
  EXPECT_EQ(json["gear"]["hat"], 2);
  EXPECT_EQ(json["effects"]["sunburn"], 2);
  EXPECT_EQ(json["skills"]["moxie"], 3);
  EXPECT_EQ(json["items"]["1"]["qty"], "7");
  EXPECT_EQ(json["items"]["2"]["enchantments"]["moxie"], "1");
  EXPECT_EQ(json["stores"]["general"]["id"], "general");
  EXPECT_EQ(json["stores"]["general"]["items"]["3"]["qty"], "-1");
  // These are the names given to AddProperty; meat was set with SetString and appears in flags but
  // not here.
  EXPECT_EQ(json["properties"], Json({"name", "gender"}));
  EXPECT_FALSE(json.contains("permaflags"));

  Json perma = player().SerializePermaflags();
  EXPECT_EQ(perma["collected_meat"], "500");
  EXPECT_FALSE(perma.contains("id"));
  EXPECT_FALSE(perma.contains("name"));
}

TEST_F(SaveForm, EverythingComesBackWithTheSameIdsAndCounters) {
  FillPlayer();
  Json json = player().Serialize();
  std::string text = json.dump();
  MPlayer::ResetInstance();
  MItem::SetNextInvid(1);
  // Set after the reset to a value other than the 500 of the saved player, so that 900 surviving
  // shows the load left these flags alone.
  player().permaflags->SetString("collected_meat", "900");
  ASSERT_TRUE(player().Deserialize(Json::parse(text)));
  EXPECT_EQ(player().Serialize(), json);
  EXPECT_EQ(player().permaflags->GetStr("collected_meat"), "900") << "a save does not carry the flags";
  EXPECT_EQ(player().CItem("beans"), 7);
  EXPECT_EQ(player().ItemGetGear("hat")->id, "stetson");
  // The 3 belongs to the skill of the same name and is not counted here; the 1 is the stetson's
  // enchantment.
  EXPECT_EQ(player().GetInt("moxie"), 1) << "the worn hat's enchantment applies again";
  EXPECT_EQ(player().timePlayed(), "00:20:34");
  EXPECT_EQ(Store::CItem("general", "lasso"), -1);
  EXPECT_EQ(Store::CItem("general", "beans"), 2);
  EXPECT_TRUE(player().hasNewItems());
  EXPECT_EQ(MItem::invidNew(), 41) << "past the sold item filed under 40";
}

TEST_F(SaveForm, CountersMovePastEveryLoadedId) {
  // The player's item is 41 and the store entry varies: 57 gives 58, 42 gives 43, and 3 leaves the
  // item the highest, giving 42. The expected values fall from case to case, so each load must set
  // the counter from its own ids and not merely raise it.
  const std::pair<const char*, int32_t> cases[] = {{"57", 58}, {"42", 43}, {"3", 42}};
  for (const auto& [storeField, expected] : cases) {
    std::string text = std::string(R"({"flags": {}, "dailyflags": {}, "gear": {}, "effects": {}, "skills": {},
      "items": {"41": {"id": "lasso", "timestamp": "9"}},
      "stores": {"s": {"id": "s", "items": {")") + storeField + R"(": {"id": "beans", "invid": ")" + storeField + R"("}}}}})";
    ASSERT_TRUE(player().Deserialize(Json::parse(text))) << storeField;
    EXPECT_EQ(MItem::invidNew(), expected) << storeField;
    // One past the item's timestamp 9, and 10 again in the later rounds, although a timestamp was
    // taken in the round before.
    EXPECT_EQ(MItem::timestampNew(), 10);
  }
}

TEST_F(SaveForm, ShortFormItemsAndMissingTimestamps) {
  // In the short form, parent names the model in place of id. Item 5 gives its fields as text, 8
  // has no quantity and so counts as 1, and 6 names a model that does not exist.
  Json player_ = Json::parse(R"({"flags": {}, "dailyflags": {}, "gear": {}, "effects": {}, "skills": {},
    "items": {"5": {"parent": "beans", "qty": "3", "new": "False"}, "6": {"parent": "nothing"},
              "8": {"parent": "lasso", "new": "yes"}},
    "stores": {"s": {"id": "s", "items": {"10": {"parent": "lasso"}, "11": {"parent": "beans", "qty": "4"},
                                        "x": {"parent": "lasso"}}}}})");
  ASSERT_TRUE(player().Deserialize(player_));
  ASSERT_EQ(player().items.size(), 2u) << "a parent that does not exist is dropped";
  MItem& beans = **player().items.Find(5);
  EXPECT_EQ(beans.quantity(), 3);
  EXPECT_FALSE(beans.isNew());
  EXPECT_EQ(beans.timestamp(), 5) << "no timestamp: the inventory id";
  EXPECT_TRUE((*player().items.Find(8))->isNew());
  EXPECT_EQ((*player().items.Find(8))->quantity(), 1);
  // Short-form store entries carry no inventory id: each keeps a place of its own.
  Store& store = *Store::StoreFind("s");
  // Two entries keep their keys 10 and 11 as ids; x is not a number and takes the first id past
  // the highest, 12.
  EXPECT_EQ(store.items.size(), 3u);
  EXPECT_EQ((*store.items.Find(10))->id, "lasso");
  EXPECT_EQ((*store.items.Find(11))->quantity(), 4);
  EXPECT_EQ(MItem::invidNew(), 13) << "12 went to the entry filed under a name that is no number";
}

TEST_F(SaveForm, PropertiesAreExactlyThoseOfTheSave) {
  player().AddProperty("oldprop", "1");
  player().dailyflags->SetString("name", "Daily");
  // The title stands beside flags rather than in it and becomes a property; the 5 in properties is
  // no name, but it does not make the load fail.
  ASSERT_TRUE(player().Deserialize(Json::parse(R"({"flags": {}, "dailyflags": {"name": "Daily"}, "items": {}, "gear": {},
    "effects": {}, "skills": {}, "title": "The \"Kid\"", "properties": ["name", 5]})")));
  EXPECT_EQ(player().GetString("name"), "0") << "a property without a value reads as 0";
  EXPECT_EQ(player().GetStr("title"), "The \"Kid\"");
  EXPECT_TRUE(player().propertyNames.Contains("title"));
  EXPECT_FALSE(player().propertyNames.Contains("oldprop"));
}

TEST_F(SaveForm, APlayerObjectThatCannotBeRestoredChangesNothing) {
  FillPlayer();
  Json before = player().Serialize();
  int32_t next = MItem::s_invidNext;
  // Each text has one fault, in this order: not an object, no flags, no skills, daily flags as a
  // list, an item key that is no number, an item without id, a gear slot that is no number, an
  // effect count beyond the integer range, and a top-level gear.hat that is no number. The absent
  // stores and properties are not faults, since loads above succeed without them.
  const char* broken[] = {
      R"([])",
      R"({"dailyflags": {}, "items": {}, "gear": {}, "effects": {}, "skills": {}})",
      R"({"flags": {}, "dailyflags": {}, "items": {}, "gear": {}, "effects": {}})",
      R"({"flags": {}, "dailyflags": [], "items": {}, "gear": {}, "effects": {}, "skills": {}})",
      R"({"flags": {}, "dailyflags": {}, "items": {"one": {"id": "lasso"}}, "gear": {}, "effects": {}, "skills": {}})",
      R"({"flags": {}, "dailyflags": {}, "items": {"1": {"name": "no id"}}, "gear": {}, "effects": {}, "skills": {}})",
      R"({"flags": {}, "dailyflags": {}, "items": {}, "gear": {"hat": "x"}, "effects": {}, "skills": {}})",
      R"({"flags": {}, "dailyflags": {}, "items": {}, "gear": {}, "effects": {"a": 1e99}, "skills": {}})",
      R"({"flags": {}, "dailyflags": {}, "items": {}, "gear": {}, "effects": {}, "skills": {}, "gear.hat": "x"})",
  };
  for (const char* text : broken) {
    std::string error;
    EXPECT_FALSE(player().Deserialize(Json::parse(text), &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(player().Serialize(), before) << text;
    EXPECT_EQ(MItem::s_invidNext, next);
  }
}

TEST_F(SaveForm, TextMapsFromJsonValues) {
  // Null, objects and lists are dropped, true becomes True with a capital, and the keys stay in
  // the order of the text: sorted, they would be f, i, s, t.
  StringMap map = SaveJson::MapFromObject(Json::parse(R"({"s": "x", "i": 2, "f": 2.5, "t": true, "n": null, "o": {}, "a": []})"));
  EXPECT_EQ(map.Keys(), (std::vector<std::string>{"s", "i", "f", "t"}));
  EXPECT_EQ(*map.Find("i"), "2");
  EXPECT_EQ(*map.Find("f"), "2.5");
  EXPECT_EQ(*map.Find("t"), "True");
}

TEST_F(SaveForm, PermanentFlagsReplaceAndPort) {
  player().DeserializePermaflags(Json::parse(R"({"rumble": "0", "keep": "text", "LAST_SAVED": "save-a-1"})"));
  EXPECT_EQ(player().permaflags->id, "permaflags");
  EXPECT_FALSE(player().permaflags->removeZeroes);
  EXPECT_EQ(player().permaflags->GetStr("rumble"), "0");
  EXPECT_FALSE(player().rumble());
  player().PortFlagFromPermaflags("keep");
  EXPECT_EQ(player().GetStr("keep"), "text");
  EXPECT_FALSE(player().permaflags->data.Contains("keep"));
  // The player's own value wins over the permanent one, which is removed all the same; keep, which
  // the player did not have, was moved over.
  player().SetString("LAST_SAVED", "mine");
  player().PortFlagFromPermaflags("LAST_SAVED");
  EXPECT_EQ(player().GetStr("LAST_SAVED"), "mine");
  EXPECT_FALSE(player().permaflags->data.Contains("LAST_SAVED"));
}

// The save's text is written straight from the records; it must be byte for byte what the dump of
// the same values gives, whatever the flags hold.
TEST_F(SaveForm, WrittenTextIsTheDumpOfTheValue) {
  struct Case {
    const char* name;
    bool filled;
    std::vector<std::pair<std::string, std::string>> flags;
  };
  // The control text is built with a length because a literal alone would end at its nul
  // character.
  const std::vector<Case> cases = {
      {"a new player, empty maps and lists", false, {}},
      {"something of every kind", true, {}},
      {"texts that need escapes", true,
       {{"quote\"key", "say \"howdy\""}, {"slash", "back\\slash/forward"}, {"lines", "one\ntwo\tthree\r"},
        {"control", std::string("bell\x07 and nul \0 here", 19)}, {"del", "\x7f"}}},
      {"UTF-8 and bytes that are not UTF-8", true,
       {{"caf\xc3\xa9", "na\xc3\xafve \xe2\x82\xac"}, {"broken", "cut \xe2\x82 and stray \xff"}, {"", "empty key"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MPlayer::ResetInstance();
    if (c.filled) FillPlayer();
    for (const auto& [key, value] : c.flags) {
      player().SetString(key, value);
      player().permaflags->SetString(key, value);
      player().dailyflags->SetString(key, value);
    }
    std::string text;
    SaveJson::PrettyWriter writer(text, 2, ' ');
    writer.BeginObject();
    writer.Key("PLAYER");
    player().WriteSerialized(writer);
    writer.Key("WAA_ID");
    writer.String("gulch_main_street,3,4");
    writer.EndObject();
    Json save = Json::object();
    save["PLAYER"] = player().Serialize();
    save["WAA_ID"] = "gulch_main_street,3,4";
    // The replace handler is needed for the bytes that are not UTF-8, on which the default handler
    // of dump throws; the writer must put in the same replacements.
    EXPECT_EQ(text, save.dump(2, ' ', false, Json::error_handler_t::replace));

    std::string flags;
    SaveJson::PrettyWriter flagsWriter(flags, 1, '\t');
    player().WritePermaflags(flagsWriter);
    EXPECT_EQ(flags, player().SerializePermaflags().dump(1, '\t', false, Json::error_handler_t::replace));
  }
}
