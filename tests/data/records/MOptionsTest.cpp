// The option rows and the rumble table read from their buckets.

#include <gtest/gtest.h>

#include "data/records/MOptions.h"
#include "data/records/MRumble.h"
#include "data/store/ModelManager.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

namespace {
// Loads option and rumble buckets into the ModelManager singleton and reads the tables built from
// them through the static accessors of MOptions and MRumble. The script language is declared
// before the scope that holds its address, so it outlives that scope.
class OptionTables : public ::testing::Test {
 protected:
  // The records expand and split their texts through the real script language.
  ScriptLanguage language;
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  static void Load(const std::string& bucketsJson) {
    ModelManager::Instance().Parse("{\"buckets\": {" + bucketsJson + "}}", true);
  }
};
}  // namespace

TEST_F(OptionTables, OptionRows) {
  // The longer raw string delimiter is needed because the first row contains a closing parenthesis
  // followed by a quote, which would end a plain raw string.
  Load(R"js("options": [
    "nerd,always,invert,Nerd Mode,(Shows numbers, lots of them)",
    "grid,Combat Grid",
    "tips,title,combat,Tips,On tip,Off tip",
    "lonely",
    "mods,always,invert"
  ])js");
  const std::vector<OptionInfo>& rows = MOptions::optionInfo();
  // Five lines leave three rows: one line has only a flag, and another has nothing but keywords
  // after its flag, so neither has a display name.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].flag, "nerd");
  EXPECT_TRUE(rows[0].always);
  EXPECT_TRUE(rows[0].invert);
  EXPECT_FALSE(rows[0].title);
  EXPECT_EQ(rows[0].displayName, "Nerd Mode");
  // Parentheses keep the comma from splitting the text and are then stripped. A single tooltip
  // serves both the checked and the unchecked state.
  EXPECT_EQ(rows[0].tooltipChecked, "Shows numbers, lots of them");
  EXPECT_EQ(rows[0].tooltipUnchecked, "Shows numbers, lots of them");

  EXPECT_EQ(rows[1].displayName, "Combat Grid");
  EXPECT_FALSE(rows[1].tooltipChecked.has_value());
  EXPECT_FALSE(rows[1].tooltipUnchecked.has_value());

  EXPECT_TRUE(rows[2].title);
  EXPECT_TRUE(rows[2].combat);
  EXPECT_EQ(rows[2].tooltipChecked, "On tip");
  EXPECT_EQ(rows[2].tooltipUnchecked, "Off tip");
}

TEST_F(OptionTables, OptionsRebuildAfterReload) {
  // Reading before any load builds an empty table, which must not be kept once data arrive.
  EXPECT_TRUE(MOptions::optionInfo().empty());
  Load(R"("options": ["grid,Combat Grid"])");
  ASSERT_EQ(MOptions::optionInfo().size(), 1u);
  Load(R"("options": ["grid,Combat Grid", "nerd,Nerd Mode"])");
  EXPECT_EQ(MOptions::optionInfo().size(), 2u);
}

TEST_F(OptionTables, RumbleBySound) {
  // The second bucket maps a sound to a rumble, with an optional scale that overrides the one from
  // the first bucket.
  Load(R"("rumbles": ["thump,heavy,0.5", "tick", "bad,", "odd,light,x"],
          "rumblesbysound": ["gunshot, thump ", "click,tick,0.25", "bell,chime", "boom,odd", "quiet,thump,nope", ",thump"])");
  MRumble& r = MRumble::instance();
  EXPECT_EQ(r.RumbleForSound("gunshot").rumble, "heavy");
  EXPECT_FLOAT_EQ(r.RumbleForSound("gunshot").scale, 0.5f);
  EXPECT_EQ(r.RumbleForSound("click").rumble, "tick");
  EXPECT_FLOAT_EQ(r.RumbleForSound("click").scale, 0.25f);
  EXPECT_EQ(r.RumbleForSound("bell").rumble, "chime");  // not in "rumbles": its own name, scale 1
  EXPECT_FLOAT_EQ(r.RumbleForSound("bell").scale, 1.0f);
  EXPECT_FLOAT_EQ(r.RumbleForSound("boom").scale, 0.0f);   // a scale that does not read is 0
  EXPECT_FLOAT_EQ(r.RumbleForSound("quiet").scale, 0.5f);  // a bad override keeps the base scale
  // Six lines give five entries, because the line without a sound name is skipped.
  EXPECT_EQ(r.map().size(), 5u);
  EXPECT_TRUE(r.RumbleForSound("silence").rumble.empty());
}

TEST_F(OptionTables, RumbleNeedsBothBuckets) {
  Load(R"("rumbles": ["thump,heavy,0.5"])");
  // Rumble definitions alone create no entries, since entries are keyed by sound.
  EXPECT_TRUE(MRumble::instance().map().empty());
}
