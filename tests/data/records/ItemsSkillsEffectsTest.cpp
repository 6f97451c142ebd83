// Items, skills, effects and enchantments: values, levels, costs, enchantment lines and descriptions.

#include <gtest/gtest.h>

#include <algorithm>

#include "data/FakeScriptServices.h"
#include "data/records/DescMethods.h"
#include "data/records/EnchantmentsLookup.h"
#include "data/player/MPlayer.h"
#include "data/records/MSlotDescription.h"
#include "data/store/ModelManager.h"
#include "data/util/TFN.h"
#include "engine/Log.h"

namespace {

class RecordsTest : public ::testing::Test {
 protected:
  FakeScriptServices script;
  // Adds records to those already loaded, so a test can load the shared buckets first and its own
  // items or skills after them.
  static void Load(const char* json) { ModelManager::Instance().Parse(json, false); }
  static const char* Buckets() {
    // Each line is a key, a comma and a text. In enchantment texts * stands for the value, + for
    // its sign, and > before * drops the sign. Both tables also hold lines with no comma or no
    // text, to show that the readers get past them.
    return R"({"buckets": {
      "enchantments": ["muscle, Muscle +*", "moxie, Moxie +*", "armor, Damage reduced by >*", "odd, +>*",
                       "hidden,", "nocomma", "flag, Feels lucky"],
      "itemtypes": ["hat,Goes on your head.", "pants,", "bad", "hat,A hat.", "shirt, Has sleeves."]}})";
  }
};

// Format writes into the string passed to it, and this wrapper returns that string so that a case
// fits on one line. The count multiplies numeric values, as for several stacks of an effect.
std::string Lines(MStatAdjustments& set, int count) {
  std::string text;
  set.Format(text, count);
  return text;
}

MStatAdjustments Set(std::initializer_list<std::pair<std::string, std::string>> fields) {
  StringMap map;
  for (const auto& [k, v] : fields) map.Set(k, v);
  return MStatAdjustments("enchantments", std::move(map));
}

}  // namespace

TEST_F(RecordsTest, ItemValues) {
  Load(R"({"items": {"a": {"sellvalue": 12}, "b": {"sellvalue": 12, "buyvalue": 50}, "c": {}}})");
  MItem* a = ModelManager::GetItem("a");
  // Without a buy value the price is ten times the sell value: 12 * 10 = 120. Item b has its own
  // 50, which wins.
  EXPECT_EQ(a->buyValue(), 120);
  EXPECT_EQ(ModelManager::GetItem("b")->buyValue(), 50);
  // Setting 0 means "no own price", so the derived 120 comes back rather than a free item.
  a->buyValue(0);
  EXPECT_EQ(a->buyValue(), 120);
  MItem* c = ModelManager::GetItem("c");
  EXPECT_EQ(c->quantity(), 1);
  // A quantity of 0 cannot be stored: it reads as the default of 1. Code that uses up the last of
  // an item has to remove the item instead.
  c->quantity(0);
  EXPECT_EQ(c->quantity(), 1);
  c->quantity(3);
  EXPECT_EQ(c->quantity(), 3);
  EXPECT_EQ(c->invid(), MItem::INVID_INVALID);
  EXPECT_EQ(c->timestamp(), MItem::TIMESTAMP_INVALID);
  EXPECT_FALSE(c->isStackable());
  EXPECT_EQ(c->slot(), std::nullopt);
}

TEST_F(RecordsTest, ItemCountersAndClones) {
  MItem::SetNextInvid(7);
  // The counter gives out its current value and then moves on, so the number set is the first one
  // returned.
  EXPECT_EQ(MItem::invidNew(), 7);
  EXPECT_EQ(MItem::invidNew(), 8);
  MItem::SetNextTimestamp(1);
  EXPECT_EQ(MItem::timestampNew(), 1);
  Load(R"({"items": {"hat": {"name": "Hat", "enchantments": {"moxie": 1}}}})");
  auto clone = ModelManager::GetItem("hat")->Clone();
  clone->SetString("name", "Other");
  // The clone must have an enchantment set of its own. If the two shared one, this write would
  // also change the stored hat from 1 to 5.
  clone->enchantments->SetInt("moxie", 5);
  EXPECT_EQ(ModelManager::GetItem("hat")->name(), "Hat");
  EXPECT_EQ(ModelManager::GetItem("hat")->enchantments->GetInt("moxie"), 1);

  MItem bare("bare", StringMap{});
  std::string rest;
  // The item has no enchantments yet, and resolving a path into them creates the set, so the
  // caller has something to write to. What remains of the path, "muscle", is handed back through
  // rest.
  MData* sub = bare.ResolveSubData("enchantments.muscle", rest);
  ASSERT_NE(bare.enchantments, nullptr);
  EXPECT_EQ(sub, bare.enchantments.get());
  EXPECT_EQ(rest, "muscle");
  EXPECT_EQ(bare.ResolveSubData("name", rest), &bare);
}

TEST_F(RecordsTest, AlphaSort) {
  // The literal for É is split after its two UTF-8 bytes because the c that follows is a hex digit
  // and would otherwise be read as part of the escape.
  std::vector<std::string> names = {"<b>Zebra</b>", "", "Hats", "\"Bob\"", "apple", "Hat", "\xC3\x89" "clair", "zoo"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return MItem::NCmpAlphaSortNames(a, b) < 0; });
  // Tags and quotes are skipped, so Zebra sorts under Z and Bob under B. É sorts as E, case is
  // ignored, a shorter name comes before a longer one that starts with it, and the empty name goes
  // last.
  EXPECT_EQ(names, (std::vector<std::string>{"apple", "\"Bob\"", "\xC3\x89" "clair", "Hat", "Hats", "<b>Zebra</b>", "zoo", ""}));
  EXPECT_EQ(MItem::NCmpAlphaSortNames("", ""), 0);
  EXPECT_EQ(MItem::NCmpAlphaSortNames("HAT", "hat"), 0);
  // Gives the index of the first displayed character. The tag in "<b>Zebra</b>" takes 3
  // characters, so the result is 3. A tag that is never closed is not skipped, and a name with
  // nothing left to display gives 0.
  struct Skip {
    const char* name;
    size_t at;
  } skips[] = {{"<b>Zebra</b>", 3}, {"\"Bob\"", 1}, {">x", 1}, {"<b", 0}, {"<b><i>\"", 0}, {"", 0}, {"\"<x", 1}};
  for (const auto& s : skips) EXPECT_EQ(MItem::IchSkipNonDisplayed(s.name), s.at) << s.name;
}

TEST_F(RecordsTest, EnchantmentLines) {
  Load(Buckets());
  // The cases cover the placeholders first: -5 under > shows as 5, and in the odd line the plus
  // sign stays in front of 4. Then -1 with a count of 3 gives -3, while a word such as "lots" is
  // inserted as it is and not multiplied. An unknown key shows its own name, and an empty text
  // gives no line.
  struct Case {
    std::pair<std::string, std::string> field;
    int count;
    const char* text;
  } cases[] = {
      {{"muscle", "3"}, 1, "<link=ench:muscle>Muscle +3</link>"},
      {{"muscle", "-2"}, 1, "<link=ench:muscle>Muscle -2</link>"},
      {{"armor", "-5"}, 1, "<link=ench:armor>Damage reduced by 5</link>"},
      {{"odd", "-4"}, 1, "<link=ench:odd>+4</link>"},
      {{"moxie", "-1"}, 3, "<link=ench:moxie>Moxie -3</link>"},
      {{"moxie", "lots"}, 2, "<link=ench:moxie>Moxie +lots</link>"},
      {{"unknown", "2"}, 1, "<link=ench:unknown>unknown</link>"},
      {{"flag", "1"}, 1, "<link=ench:flag>Feels lucky</link>"},
      {{"hidden", "9"}, 1, ""},
  };
  for (const auto& c : cases) {
    MStatAdjustments set = Set({c.field});
    EXPECT_EQ(Lines(set, c.count), c.text) << c.field.first;
  }
  // Line breaks go only between lines that are shown. The hidden entry and the name field
  // therefore leave no blank line behind.
  MStatAdjustments several = Set({{"muscle", "1"}, {"hidden", "1"}, {"moxie", "2"}, {"name", "x"}});
  EXPECT_EQ(Lines(several, 1), "<link=ench:muscle>Muscle +1</link>\n<link=ench:moxie>Moxie +2</link>");
}

TEST_F(RecordsTest, RepeatedEnchantmentKeyKeepsFirstLineAndGoesOn) {
  std::vector<std::string> logged;
  // The sink captures the local list by reference, so the previous sink must be put back before
  // the test ends. The checks before that point are EXPECTs, which let the test carry on to the
  // restore.
  auto previous = engine::Log::SetSink([&](engine::LogLevel, std::string_view text) { logged.emplace_back(text); });
  Load(R"({"buckets": {"enchantments": ["muscle, Muscle +*", "muscle, Brawn +*", "moxie, Moxie +*"]}})");
  // The first line for a key wins here, whereas in the slot descriptions a later line replaces an
  // earlier one.
  EXPECT_EQ(EnchantmentsLookup::StrDescFromEnchantment("muscle"), "Muscle +*");
  EXPECT_EQ(EnchantmentsLookup::StrDescFromEnchantment("moxie"), "Moxie +*");  // later lines still count
  EXPECT_EQ(EnchantmentsLookup::StrDescFromEnchantment("grit"), std::nullopt);
  engine::Log::SetSink(previous);
  // The repeated key is reported exactly once, although three lookups were made.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("muscle"), std::string::npos);
  // Clearing the records must also drop the lookup built from them, or it would go on answering
  // from old lines.
  ModelManager::Instance().Clear();
  EXPECT_EQ(EnchantmentsLookup::StrDescFromEnchantment("muscle"), std::nullopt);
}

TEST_F(RecordsTest, SlotDescriptions) {
  Load(Buckets());
  EXPECT_EQ(MSlotDescription::StrDescribeSlot("hat"), "A hat.");  // a later line replaces
  EXPECT_EQ(MSlotDescription::StrDescribeSlot("shirt"), " Has sleeves.");  // not trimmed
  // A line with an empty text and a line without a comma both count as having no description, as
  // does an item without a slot.
  EXPECT_EQ(MSlotDescription::StrDescribeSlot("pants"), std::nullopt);
  EXPECT_EQ(MSlotDescription::StrDescribeSlot("bad"), std::nullopt);
  EXPECT_EQ(MSlotDescription::StrDescribeSlot(std::nullopt), std::nullopt);
  Load(R"({"buckets": {"other": []}})");  // a new load without the bucket would rebuild
  ModelManager::Instance().Clear();
  // This load brings no buckets at all, so any answer for the hat could only come from a table
  // left over from before the clear.
  Load(R"({"items": {}})");
  EXPECT_EQ(MSlotDescription::StrDescribeSlot("hat"), std::nullopt);
}

TEST_F(RecordsTest, ItemDescriptions) {
  Load(Buckets());
  // The hat fills every section of a description. The rock has only a low damage value, which is
  // not enough for a damage line.
  Load(R"({"items": {"hat": {"name": "Hat", "slot": "hat", "description": "Dusty.", "sellvalue": 5,
    "damagelow": 2, "damagehigh": 4, "bluetext": "Own blue", "enchantments": {"muscle": 2}},
    "rock": {"damagelow": 1}}})");
  MItem* hat = ModelManager::GetItem("hat");
  const std::string ench = "<b><color=blue><link=ench:muscle>Muscle +2</link></color></b>";
  const std::string blue = "<b><color=blue>Own blue</color></b>";
  // The sections are name, description, slot text, enchantments, blue text and damage, with a
  // blank line between them. The sell value is absent because the tutorial flag is not set yet.
  EXPECT_EQ(hat->StrFullDescription(),
            "<b>Hat</b>\n\nDusty.\n\nA hat.\n\n" + ench + "\n\n" + blue + "\n\n<b>Damage: 2-4</b>");
  // From here on the player's record allows the sell value line, so the same hat gets one more
  // section.
  MPlayer::instance().SetInt("finishedtutorial", 1);
  EXPECT_EQ(hat->StrFullDescriptionNoName(),
            "Dusty.\n\nA hat.\n\n" + ench + "\n\n" + blue + "\n\n<b>Damage: 2-4</b>\n\n<b>Sell Value: 5 Meat</b>");
  // The store version leaves out the name and moves the description to the end, behind the facts
  // that matter for buying.
  EXPECT_EQ(hat->StrFullDescriptionStore(),
            "A hat.\n\n" + ench + "\n\n" + blue + "\n\n<b>Damage: 2-4</b>\n\n<b>Sell Value: 5 Meat</b>\n\nDusty.");
  EXPECT_EQ(hat->StrFullDescriptionStoreNoSellValue(), "A hat.\n\n" + ench + "\n\n" + blue + "\n\n<b>Damage: 2-4</b>\n\nDusty.");
  // Blue text in the enchantment set takes precedence over the item's own.
  hat->enchantments->SetString("bluetext", "Set blue");
  EXPECT_EQ(hat->StrBlueText(), "Set blue");
  // A missing name still produces its pair of bold tags, while the other empty sections vanish
  // together with their blank lines.
  EXPECT_EQ(ModelManager::GetItem("rock")->StrFullDescription(), "<b></b>");
  // The single pair of brackets around the result shows that the replacement runs once over the
  // finished text and not once per section.
  script.madlib = [](const std::string& s) { return "[" + s + "]"; };
  EXPECT_EQ(ModelManager::GetItem("rock")->StrFullDescription(), "[<b></b>]");
  // The order of the arguments matters: the test is whether the first set of flags contains the
  // second. The value 3 contains Name, but Name alone does not contain all of 3.
  EXPECT_TRUE(DescMethods::F(static_cast<MItem::DescFlags>(3), MItem::Name));
  EXPECT_FALSE(DescMethods::F(MItem::Name, static_cast<MItem::DescFlags>(3)));
}

TEST_F(RecordsTest, SkillLevelsByPositionAndCosts) {
  // The levels of the first skill are a list and those of the second an object, and both forms
  // must load. The second entry of the list has no level field and is left out, so four entries
  // give three levels.
  Load(R"({"skills": {
    "s": {"name": "Skill", "xptype": "moxie", "levels": [
      {"level": "1", "cost": 10, "enchantments": {"moxie": 1, "name": "Rookie", "nopreview": 1}},
      {"cost": 20},
      {"level": "3", "cost": 30},
      {"level": 4}]},
    "byobj": {"levels": {"a": {"level": "1", "cost": 5}, "b": {"level": "2"}}},
    "Muscle": {}}})");
  MSkill* s = ModelManager::GetSkill("s");
  ASSERT_EQ(s->levels.size(), 3u);
  // Levels are numbered from 1 by their position after loading, not by their level field. The
  // entry marked "3" is second once the one with cost 20 is gone. Positions 0 and 4 are outside
  // the list and give null.
  EXPECT_EQ(s->Level(2)->GetInt("cost"), 30);
  EXPECT_EQ(s->Level(3)->id, "");  // a level field that is not a string gives no id text
  EXPECT_EQ(s->Level(0), nullptr);
  EXPECT_EQ(s->Level(4), nullptr);
  // The flag is set only in the enchantments of level 1, yet it can be read from the skill itself.
  EXPECT_TRUE(s->GetBool("nopreview"));
  EXPECT_EQ(ModelManager::GetSkill("byobj")->levels.size(), 2u);
  // The record has no fields, so the skill is recognised as a stat by its id.
  EXPECT_TRUE(ModelManager::GetSkill("Muscle")->isStat());
  EXPECT_FALSE(s->isStat());

  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(s->XpToUpgrade(1), 20);  // outside the player's class: double
  player.SetString("class_stat", "moxie");
  // The skill's xptype now matches the player's class stat, so the plain cost of 10 applies
  // instead of 10 * 2 = 20. A level that does not exist costs 0.
  EXPECT_EQ(s->XpToUpgrade(1), 10);
  EXPECT_EQ(s->XpToUpgrade(0), 0);
  EXPECT_EQ(s->XpToUpgrade(9), 0);
  EXPECT_EQ(ModelManager::GetSkill("byobj")->XpToUpgrade(2), 0);  // no cost, doubled: 0
  player.SetString("class_stat", "");
  // Undoubled, a missing cost comes through as the smallest integer, which is the marker for "no
  // value" and not a real price.
  EXPECT_EQ(ModelManager::GetSkill("byobj")->XpToUpgrade(2), INT32_MIN);

  EXPECT_EQ(s->GetDelta("moxie", 1), 1);
  // Level 2 has no enchantments, so its delta is 0.
  EXPECT_EQ(s->GetDelta("moxie", 2), 0);
  // A string is looked for in the level's enchantments first and then in the skill, which is why
  // level 1 is called Rookie and level 2 falls back to Skill.
  EXPECT_EQ(s->GetStringAtLevel(1, "name", std::nullopt), "Rookie");
  EXPECT_EQ(s->GetStringAtLevel(2, "name", std::nullopt), "Skill");
  EXPECT_EQ(s->GetIntAtLevel(3, "cost", -1), -1);  // the level's own map is not read
  // An invalid level gives a visible message instead of an empty result. A valid level that merely
  // lacks blue text gives nullopt, so the two cases stay distinct.
  EXPECT_EQ(s->StrEnchantments(7), "<invalid level: 7>");
  EXPECT_EQ(s->StrBlueText(-1), "<invalid level: -1>");
  EXPECT_EQ(s->StrBlueText(2), std::nullopt);
}

TEST_F(RecordsTest, SkillTooltips) {
  Load(Buckets());
  Load(R"({"skills": {
    "plain": {"name": "Grit", "description": "Tough.", "levels": [
      {"level": "1", "enchantments": {"muscle": 2, "bluetext": "Blue!"}}]},
    "secret": {"name": "Secret", "levels": [{"level": "1", "enchantments": {"nopreview": 1, "muscle": 1, "bluetext": "Shh"}}]}}})");
  MSkill* plain = ModelManager::GetSkill("plain");
  // The blue text appears twice: the loaded bucket has no line for the key bluetext, so the
  // enchantment list shows it by its bare name, and then its value gets a paragraph of its own.
  EXPECT_EQ(plain->StrTooltipAtLevel(1, true),
            "<b>Grit</b>\nLevel 1\n\nTough.\n\n<b><color=blue><link=ench:muscle>Muscle +2</link>\n"
            "<link=ench:bluetext>bluetext</link></color></b>\n\n<b><color=blue>Blue!</color></b>");
  std::string secret = ModelManager::GetSkill("secret")->StrTooltipAtLevel(1, false);
  // Only the name and the blue text are left; neither the level nor the muscle bonus is given
  // away.
  EXPECT_EQ(secret, "<b>Secret</b>\n\n<b><color=blue>Shh</color></b>");
}

TEST_F(RecordsTest, EffectDescriptions) {
  Load(Buckets());
  Load(R"({"effects": {"scared": {"name": "scared", "description": "Rattled.", "code": {"moxie": -1}},
                       "plain": {"name": "plain"}}})");
  MEffect* scared = ModelManager::GetEffect("scared");
  // The delta is the value for one stack, whereas the description below multiplies it by the
  // count: -1 * 3 = -3.
  EXPECT_EQ(scared->GetDelta("moxie"), -1);
  EXPECT_EQ(scared->StrFullDescription(3),
            "<b>scared</b>\n\nRattled.\n\n<b><color=blue><link=ench:moxie>Moxie -3</link></color></b>");
  EXPECT_EQ(scared->StrFullDescriptionNoName(1), "Rattled.\n\n<b><color=blue><link=ench:moxie>Moxie -1</link></color></b>");
  MEffect* plain = ModelManager::GetEffect("plain");
  EXPECT_EQ(plain->StrFullDescription(1), "<b>plain</b>\n\n");  // the empty description still makes a paragraph
  EXPECT_EQ(plain->GetDelta("moxie"), 0);
  std::string rest;
  // The path says enchantments, but an effect keeps that set in its code member. The record has no
  // code entry, and resolving the path still yields a usable set.
  MData* sub = plain->ResolveSubData("enchantments.moxie", rest);
  EXPECT_EQ(sub, plain->code.get());
  EXPECT_EQ(plain->code->id, "enchantments");
}

TEST_F(RecordsTest, ThreeValuedTruth) {
  // Nil means undecided, so the second argument settles it. True and False ignore that argument.
  EXPECT_TRUE(TFNMethods::Resolve(TFN::Nil, true));
  EXPECT_FALSE(TFNMethods::Resolve(TFN::Nil, false));
  EXPECT_TRUE(TFNMethods::Resolve(TFN::True, false));
  EXPECT_FALSE(TFNMethods::Resolve(TFN::False, true));
}
