// The player record: layered reads, adjustments, Meat, experience, map locations, time played,
// gear keys, paragraphs and the log's flag source.

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/FakeScriptServices.h"
#include "data/saves/SavedGame.h"
#include "script/MEvalContext.h"
#include "TempFolder.h"
#include "data/log/MLog.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"

namespace {

// Each test sets the hooks it needs on the fake script services and works on the one shared player
// record.
class MPlayerTest : public ::testing::Test {
 protected:
  FakeScriptServices script;
  static MPlayer& player() { return MPlayer::instance(); }
  static void Load(const char* json) { ModelManager::Instance().Parse(json, false); }
  // Clones the loaded item and puts it straight into the inventory under a chosen id. This goes
  // round AddItem, so nothing is worn, and no acquisition script runs. The item must have been
  // loaded first, since the lookup is dereferenced.
  static std::shared_ptr<MItem> Hold(const std::string& itemId, int32_t invid) {
    std::shared_ptr<MItem> item = ModelManager::GetItem(itemId)->Clone();
    item->invid(invid);
    player().items.Set(invid, item);
    return item;
  }
};

}  // namespace

TEST_F(MPlayerTest, FreshRecordDefaults) {
  MPlayer& p = player();
  EXPECT_EQ(p.id, "PLAYER");
  EXPECT_EQ(p.timePlayed(), "00:00:00");
  // Reading the time played must not store a zero.
  EXPECT_FALSE(p.HasKey("secondsplayed"));
  EXPECT_EQ(p.xp(), 0);
  EXPECT_TRUE(p.facingRight());
  EXPECT_EQ(p.pardnerPosition(), 1);
  EXPECT_EQ(p.sfxLevel(), 100);
  EXPECT_EQ(p.musicLevel(), 100);
  EXPECT_FLOAT_EQ(p.dialogSpeed(), 1.0f);
  EXPECT_FLOAT_EQ(p.nightmodeLevel(), 0.5f);
  EXPECT_TRUE(p.allowGamepad());
  EXPECT_TRUE(p.rumble());
  EXPECT_TRUE(p.saveInventoryOptions());
  EXPECT_EQ(p.pardnerId(), std::nullopt);
  EXPECT_EQ(p.horseId(), std::nullopt);
  p.saveInventoryOptions(false);
  // The setting is stored inverted, so a record without the key reads as true, and only switching
  // it off needs a stored value.
  EXPECT_TRUE(p.GetBool("dontsaveinventoryoptions"));
  p.sfxLevel(0);
  // A missing level reads as 100, so a level of 0 has to stay stored or the sound would return to
  // full.
  EXPECT_EQ(p.permaflags->GetStr("sfxlevel"), "0");  // the permanent flags keep zeroes
}

TEST_F(MPlayerTest, FormatTime) {
  struct Case {
    int32_t seconds;
    // 90061 seconds are 25 hours, 1 minute and 1 second. Hours are not wrapped into days, and from
    // 100 on they take a third digit.
    const char* text;
  } cases[] = {{0, "00:00:00"}, {61, "00:01:01"}, {90061, "25:01:01"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(MPlayer::FormatTime(c.seconds), c.text) << c.seconds;
  player().AccumulateTimePlayed(90061);
  EXPECT_EQ(player().timePlayed(), "25:01:01");
  player().AccumulateTimePlayed(1);
  // The second call adds to the total: 90061 and 1 make 90062.
  EXPECT_EQ(player().secondsPlayed(), 90062);
}

TEST_F(MPlayerTest, LayeredReadsWithAdjustments) {
  Load(R"({"skills": {"brawn": {"levels": [{"level": "1", "enchantments": {"strength": 2}}]}}})");
  MPlayer& p = player();
  p.AddSkill("brawn", 1);
  EXPECT_EQ(p.GetString("strength", std::string("5")), "2");  // stored nowhere, adjusted by 2
  // The default of 5 is not a base for the adjustment. A key stored nowhere counts as 0, and 0
  // plus 2 gives 2.
  EXPECT_EQ(p.GetInt("strength", 5), 2);
  p.SetInt("strength", 3);
  // This 5 is the stored 3 plus 2 from the skill, not the default passed in.
  EXPECT_EQ(p.GetString("strength", std::string("5")), "5");
  p.SetString("strength", "mighty");
  EXPECT_EQ(p.GetStr("strength"), "mighty");  // a non-integer text is returned unchanged
  p.RemoveSkill("brawn");
  // The text was stored all along; removing the skill takes away only the adjustment.
  EXPECT_EQ(p.GetString("strength", std::string("5")), "mighty");
  EXPECT_EQ(p.GetString("nothing", std::nullopt), std::nullopt);
  EXPECT_EQ(p.NSkillLevel("brawn"), 0);
}

TEST_F(MPlayerTest, ReadOrderOwnPropertiesDailyPermanent) {
  MPlayer& p = player();
  // The same key is filled from the lowest layer up, so each new write has to hide the one before:
  // permanent, then daily, then the record's own.
  p.permaflags->SetString("k", "perma");
  EXPECT_EQ(p.GetStr("k"), "perma");
  p.dailyflags->SetString("k", "daily");
  EXPECT_EQ(p.GetStr("k"), "daily");
  p.SetString("k", "own");
  EXPECT_EQ(p.GetStr("k"), "own");

  p.permaflags->SetInt("prop", 9);
  p.dailyflags->SetInt("prop", 8);
  // A property is added to, not set, and its name is remembered in propertyNames.
  p.AddProperty("prop", 4);
  EXPECT_EQ(p.GetInt("prop", -1), 4);
  p.AddProperty("prop", 0);  // removed, but a property does not fall through to the flags
  EXPECT_FALSE(p.HasKey("prop"));
  // The key is gone but the name is still a known property, so the read stops at 0. It reaches
  // neither the flags, 8 and 9, nor the default of -1.
  EXPECT_EQ(p.GetInt("prop", -1), 0);
  EXPECT_EQ(p.GetString("prop", std::nullopt), "0");
  // The text read differs here: a default that is given wins over the "0" of an emptied property.
  EXPECT_EQ(p.GetString("prop", std::string("7")), "7");
  p.AddProperty("a.b", 1);
  // A name with a dot is not recorded as a property.
  EXPECT_FALSE(p.propertyNames.Contains("a.b"));
  EXPECT_TRUE(p.propertyNames.Contains("prop"));

  p.RemoveDailyFlags();
  EXPECT_EQ(p.dailyflags->CstrCountFlags(), 0);
  p.Clear();
  EXPECT_EQ(p.GetStr("k"), "perma");  // the permanent flags survive a clear
  // Clear also forgets the property names, so the key now falls through to the flags. The daily 8
  // is already removed, which leaves the permanent 9.
  EXPECT_EQ(p.GetInt("prop", -1), 9);
}

TEST_F(MPlayerTest, EffectsGearAndUsedMarks) {
  Load(R"({"effects": {"scared": {"code": {"moxie": -1, "_used_door": 5}}},
           "items": {"hat": {"name": "Hat", "slot": "hat", "enchantments": {"moxie": 2}}}})");
  MPlayer& p = player();
  // The same effect added three times is one entry with a count of 3, and its -1 for moxie counts
  // once for each, giving -3.
  for (int i = 0; i < 3; ++i) p.AddEffect("scared");
  EXPECT_EQ(*p.effects.Find("scared"), 3);
  EXPECT_EQ(p.GetInt("moxie", 0), -3);
  Hold("hat", 12);
  // A key that starts with "gear." is written to the gear table as a number and not stored as
  // plain text.
  p.SetString("gear.hat", "12");
  EXPECT_EQ(*p.gear.Find("hat"), 12);
  // The effect's -3 and the worn hat's 2 add up to -1.
  EXPECT_EQ(p.GetInt("moxie", 0), -1);
  std::string rest;
  // The path is followed to the item worn in the slot, and what is left of it, "name", is handed
  // back to be read on that item.
  MData* worn = p.ResolveSubData("gear.hat.name", rest);
  ASSERT_NE(worn, &p);
  EXPECT_EQ(rest, "name");
  EXPECT_EQ(worn->GetStr(rest), "Hat");
  // Nothing is worn as a shirt, so the player itself is returned.
  EXPECT_EQ(p.ResolveSubData("gear.shirt.name", rest), &p);
  EXPECT_THROW(p.SetString("gear.hat", "abc"), std::invalid_argument);
  // The failed parse has to throw before the slot is touched, so the hat stays on.
  EXPECT_EQ(*p.gear.Find("hat"), 12);
  p.SetString("gear. boots ", "0");
  // The spaces around the slot's name are trimmed before it is used as a key.
  EXPECT_EQ(*p.gear.Find("boots"), 0);

  // The effect adjusts "_used_door" by 5, which would make the door count as used if the read were
  // adjusted.
  EXPECT_FALSE(p.IsUsed("door"));  // used marks never take adjustments
  p.MarkUsed("door");
  EXPECT_TRUE(p.IsUsed("door"));
  EXPECT_EQ(p.GetStr("_used_door"), "1");
  p.SetInt("town_x", 1);
  p.MarkUsed("town_barrel");
  // Drops both plain keys and used marks that belong to the town, while the door's mark stays.
  p.MarkAllUnused("town");
  EXPECT_FALSE(p.HasKey("town_x"));
  EXPECT_FALSE(p.IsUsed("town_barrel"));
  EXPECT_TRUE(p.IsUsed("door"));

  p.RemoveEffect("scared");
  // With all three counts of the effect gone, only the hat's 2 is left.
  EXPECT_EQ(p.GetInt("moxie", 0), 2);
}

TEST_F(MPlayerTest, SelfReferringAdjustmentContributesNothing) {
  // Each value text reads the player; "moxie" reads "moxie" itself, "grit" reads "glamour".
  script.madlib = [](const std::string& text) -> std::string {
    // In this hook a text starting with "=" is a read of the player, so working out an adjustment
    // leads back into the code that asked for it.
    if (text.starts_with("=")) return MPlayer::instance().GetStr(text.substr(1), "0");
    return text;
  };
  Load(R"({"effects": {"loop": {"code": {"moxie": "=moxie", "grit": "=glamour", "glamour": "3"}}}})");
  MPlayer& p = player();
  p.AddEffect("loop");
  p.SetInt("moxie", 4);
  // The stored 4 is adjusted by the value of "=moxie". That inner read gives the plain 4, so the
  // sum is 8 and the recursion ends.
  EXPECT_EQ(p.GetInt("moxie", 0), 8);  // the inner read of "moxie" is not adjusted again
  // Only a key already being worked out is left unadjusted: "glamour" inside "grit" still gets its
  // 3.
  EXPECT_EQ(p.GetInt("grit", 0), 3);
  EXPECT_EQ(p.GetInt("glamour", 0), 3);
  // Every nested read has to take back its step in the depth, or later reads would look nested.
  EXPECT_EQ(p.m_nGetFlagAdjustmentsDepth, 0);
}

TEST_F(MPlayerTest, AdjustmentContextIsPushedOnceAndPopped) {
  MPlayer& p = player();
  static int s_made = 0, s_pushed = 0, s_popped = 0;
  // The hooks capture nothing and count in statics, which keep their values between runs of the
  // test and so are set back here.
  s_made = s_pushed = s_popped = 0;
  script.makeEvalContext = [](MData& record) {
    ++s_made;
    return std::make_shared<MEvalContext>(&record);
  };
  script.pushEvalContext = [](const std::shared_ptr<MEvalContext>&) { ++s_pushed; };
  script.popEvalContextIfTop = [](const std::shared_ptr<MEvalContext>&) { ++s_popped; };
  script.madlib = [](const std::string& text) -> std::string {
    return text == "nested" ? MPlayer::instance().GetStr("other", "1") : text;
  };
  Load(R"({"effects": {"e": {"code": {"k": "nested"}}}})");
  p.AddEffect("e");
  // The value text "nested" reads "other", which is stored nowhere, and gets the default "1". That
  // is added to 0.
  EXPECT_EQ(p.GetInt("k", 0), 1);  // the nested read of "other" stays in the same context
  EXPECT_EQ(s_made, 1);
  EXPECT_EQ(s_pushed, 1);
  EXPECT_EQ(s_popped, 1);
  p.GetInt("k", 0);
  // The second read pushes the context again but uses the one already made.
  EXPECT_EQ(s_made, 1);
  EXPECT_EQ(s_pushed, 2);
}

// The player's integer read gives what the text read gives read as an integer, in every layer,
// with and without adjustments, for texts that are not integers and for keys stored nowhere.
TEST_F(MPlayerTest, IntegerReadsMatchTheTextReadReadAsAnInteger) {
  Load(R"({"effects": {"bold": {"code": {"moxie": 2, "grit": -5, "missing": 7}}},
           "items": {"hat": {"name": "Hat", "slot": "hat", "enchantments": {"moxie": 1, "wit": 4}}}})");
  MPlayer& p = player();
  // The keys are spread over the layers: moxie is the record's own, grit is a daily flag and wit a
  // permanent one. The other texts cover words, an empty text, spaces and the largest integer.
  p.SetString("moxie", "3");
  p.SetString("word", "plenty");
  p.SetString("blank", "");
  p.SetString("spaced", " 12 ");
  p.SetString("huge", "2147483647");
  p.dailyflags->SetString("grit", "-2147483648");
  p.permaflags->SetString("wit", "6");
  p.permaflags->SetString("perma_word", "nope");
  p.AddProperty("prop", 0);
  p.SetString("_used_door", "1");
  const char* keys[] = {"moxie", "word", "blank", "spaced", "huge", "grit", "wit", "perma_word",
                        "prop", "missing", "absent", "_used_door", "_used_window"};
  // The reference result: the text read without a default, turned into a number. A missing, empty
  // or unreadable text gives the default.
  auto viaText = [&p](const std::string& key, int32_t def) {
    std::optional<std::string> text = p.GetString(key, std::nullopt);
    if (!text || text->empty()) return def;
    return NumberText::ParseInt(*text).value_or(def);
  };
  // The rounds build on each other: plain values, then the effect, then the effect and the hat
  // together.
  for (int round = 0; round < 3; ++round) {
    if (round == 1) p.AddEffect("bold");  // effects
    if (round == 2) {                     // and worn gear
      Hold("hat", 7);
      p.SetString("gear.hat", "7");
    }
    for (const char* key : keys) {
      // Two defaults are used, since with 0 alone a read that returned 0 instead of the default
      // would go unnoticed.
      for (int32_t def : {0, -9}) {
        SCOPED_TRACE(std::string(key) + " in round " + std::to_string(round) + ", default " + std::to_string(def));
        EXPECT_EQ(p.GetInt(key, def), viaText(key, def));
      }
    }
  }
  // -2147483648 less 5 wraps round to 2147483643, which is INT32_MAX less 4.
  EXPECT_EQ(p.GetInt("grit", 0), INT32_MAX - 4);  // the lowest value wraps when 5 are taken away
  EXPECT_EQ(p.GetInt("missing", -9), 7);          // a key stored nowhere takes its adjustment
  // No adjustment touches "word", and its text is not a number, so the default comes back.
  EXPECT_EQ(p.GetInt("word", -9), -9);
}

// Reads of a player with no skill, effect or worn item add nothing and leave the script stack alone.
TEST_F(MPlayerTest, NothingToAdjustPushesNoContext) {
  MPlayer& p = player();
  static int s_pushed = 0;
  // The counter is static because the hook captures nothing, so it is set back for each run.
  s_pushed = 0;
  script.makeEvalContext = [](MData& record) { return std::make_shared<MEvalContext>(&record); };
  script.pushEvalContext = [](const std::shared_ptr<MEvalContext>&) { ++s_pushed; };
  Load(R"({"items": {"hat": {"name": "Hat", "slot": "hat", "enchantments": {"moxie": 1}}}})");
  p.SetInt("moxie", 2);
  EXPECT_EQ(p.GetInt("moxie", 0), 2);
  EXPECT_EQ(p.GetString("absent", std::string("d")), "d");
  p.SetString("gear.hat", "7");  // a slot naming an item the player does not hold wears nothing
  EXPECT_EQ(p.GetInt("moxie", 0), 2);
  // Neither the plain reads nor the slot with an unheld id may have pushed a context so far.
  EXPECT_EQ(s_pushed, 0);
  // The slot already names id 7, so holding the item is enough for it to count as worn.
  Hold("hat", 7);
  // The stored 2 and the hat's 1 make 3, and this read is the first to push a context.
  EXPECT_EQ(p.GetInt("moxie", 0), 3);
  EXPECT_EQ(s_pushed, 1);
}

TEST_F(MPlayerTest, MeatAndExperience) {
  MPlayer& p = player();
  p.AddMeat(20);
  EXPECT_EQ(p.meat(), 20);
  EXPECT_EQ(p.permaflags->GetInt("collected_meat"), 20);
  p.AddMeat(-50);
  // Taking 50 from 20 stops at 0, not at -30.
  EXPECT_EQ(p.meat(), 0);
  EXPECT_EQ(p.permaflags->GetInt("collected_meat"), 20);
  p.AddMeat(30);
  EXPECT_EQ(p.meat(), 30);
  // The collected total counts gains only: 20 and 30 make 50, and the loss between them is not
  // taken off.
  EXPECT_EQ(p.permaflags->GetInt("collected_meat"), 50);
  // One more than is held is refused without taking anything, so the exact amount can still be
  // paid next.
  EXPECT_FALSE(p.FTrySubtractMeat(31));
  EXPECT_TRUE(p.FTrySubtractMeat(30));
  EXPECT_EQ(p.meat(), 0);

  p.AddXP(15);
  EXPECT_FALSE(p.FTryRemoveXP(16));
  EXPECT_TRUE(p.FTryRemoveXP(15));
  EXPECT_EQ(p.xp(), 0);
  // At zero the key is removed and not stored as 0.
  EXPECT_FALSE(p.HasKey("xp"));
}

TEST_F(MPlayerTest, MapLocations) {
  MPlayer& p = player();
  EXPECT_TRUE(p.FTryMapUnlock("canyon"));
  // A second unlock reports false and must not enter the place twice in the two lists checked
  // below.
  EXPECT_FALSE(p.FTryMapUnlock("canyon"));
  EXPECT_TRUE(p.FTryMapUnlock("mine"));
  EXPECT_EQ(p.GetArray("new_map_locations"), (std::vector<std::string>{"canyon", "mine"}));
  EXPECT_EQ(p.GetArray("unvisited_map_locations"), (std::vector<std::string>{"canyon", "mine"}));
  EXPECT_TRUE(p.hasNewMapLocations());
  // A visit takes the place off the unvisited list only; the list of new places is emptied by its
  // own call.
  p.SetMapLocationVisited("canyon");
  EXPECT_EQ(p.GetArray("unvisited_map_locations"), (std::vector<std::string>{"mine"}));
  p.ClearNewMapLocations();
  EXPECT_FALSE(p.hasNewMapLocations());
  p.SetMovableMapIconCoords("town", "1,2");
  EXPECT_EQ(p.StrMovableMapIconCoords("town"), "1,2");
  EXPECT_FALSE(p.FHasOption("fast"));
  p.SetInt("option_fast", 1);
  EXPECT_TRUE(p.FHasOption("fast"));
  // The "option_new_" flag marks an option as not yet seen, and SetHasSeenOption takes that mark
  // away.
  p.SetInt("option_new_fast", 1);
  EXPECT_FALSE(p.FHasSeenOption("fast"));
  p.SetHasSeenOption("fast");
  EXPECT_TRUE(p.FHasSeenOption("fast"));
}

TEST_F(MPlayerTest, CompanionAndHorse) {
  Load(R"({"buckets": {"pardners": ["dusty", "slim"], "horses": ["biscuit", "thunder"]}})");
  MPlayer& p = player();
  p.SetInt("pardner", 2);
  // The stored number counts from 1, so 2 picks the second name in the bucket.
  EXPECT_EQ(p.pardnerId(), "slim");
  p.SetInt("pardner", 3);
  // There is no third name, so a number past the end gives no companion.
  EXPECT_EQ(p.pardnerId(), std::nullopt);
  // The horse is found differently: a flag named like one of the bucket's horses marks it as
  // owned.
  p.SetInt("thunder", 1);
  EXPECT_EQ(p.horseId(), "thunder");
}

TEST_F(MPlayerTest, ParagraphsCollectSayLines) {
  static std::string s_script;
  script.runParagraph = [](const std::string& script, MData* data, const std::optional<std::string>& extra, MData*) {
    // Records the script's name, whether it ran on the player and any extra text, so both callers
    // can be told apart below.
    s_script = script + (data == &MPlayer::instance() ? "@player" : "") + (extra ? "+" + *extra : "");
    MPlayer::CollectParagraphLine("Muscle: 3");
    MPlayer::CollectParagraphLine("");
    MPlayer::CollectParagraphLine("Moxie: 1");
  };
  // Lines are joined with line feeds, and the empty one becomes a single space, so it keeps its
  // place as a blank line.
  EXPECT_EQ(player().StrCharSheetStats(), "Muscle: 3\n \nMoxie: 1");
  EXPECT_EQ(s_script, "ui_playerstats@player");
  EXPECT_EQ(player().StrInventoryStats(), "Muscle: 3\n \nMoxie: 1");
  EXPECT_EQ(s_script, "ui_playerstats_inv@player");
  // The buffer exists only while a paragraph runs.
  EXPECT_FALSE(MPlayer::m_strbOut.has_value());

  script.runParagraph = [](const std::string&, MData*, const std::optional<std::string>&, MData*) {
    MPlayer::CollectParagraphLine("half");
    throw std::runtime_error("boom");
  };
  EXPECT_THROW(MPlayer::StrParagraph("x", nullptr), std::runtime_error);
  // A script that throws must still have its buffer dropped, or its "half" would leak into later
  // text and lines outside a run would be collected.
  EXPECT_FALSE(MPlayer::m_strbOut.has_value());
  MPlayer::CollectParagraphLine("ignored outside a run");
  EXPECT_FALSE(MPlayer::m_strbOut.has_value());
}

TEST_F(MPlayerTest, PermanentFlagsSwitchLogCategories) {
  player();  // the record makes itself the log's flag source
  // ENGINE is silenced as long as no flag says otherwise, so the stored 0 below is needed to turn
  // it on.
  EXPECT_TRUE(MLog::FIgnoreCategory(MLog::ENGINE));
  player().permaflags->SetInt("ignore_errors_ENGINE", 0);
  EXPECT_FALSE(MLog::FIgnoreCategory(MLog::ENGINE));
  MLog::FToggleIgnoreCategory(MLog::DATA);
  EXPECT_EQ(player().permaflags->GetStr("ignore_errors_DATA"), "1");
  // Once the save folder is settled, a toggle writes the permanent-flags file.
  const std::string dir = MakeTempFolder("gulch_mplayer_");
  SavedGame::s_strSavePath = dir;
  MLog::Instance().ToggleCategorySetting(MLog::DATA);
  // The save goes through the player record, which is the log's flag source here.
  EXPECT_TRUE(std::filesystem::exists(SavedGame::StrPermaflagsSaveFile()));
  // The save path is set back before the folder is deleted, so it does not go on naming a folder
  // that is gone.
  SavedGame::Reset();
  std::filesystem::remove_all(dir);
}
