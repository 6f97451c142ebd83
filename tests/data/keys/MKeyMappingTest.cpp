// Key-mapping texts and the table of named mappings: bucket mappings, the player's own from the
// permanent flags, writing and reading back, and rebuilding after a reload.

#include <gtest/gtest.h>

#include <string>

#include "data/keys/MKeyMapping.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"

using engine::KeyCode;
using KeyInfo = KeyMapping::KeyInfo;

namespace {

// Mappings come from two places, and the fixture has a helper for each: Load fills the shared
// ModelManager with buckets, and Permaflags reaches the player's flags, where a player's own
// mappings are kept as text.
class MKeyMappingTest : public ::testing::Test {
 protected:
  // The text passed in is only the inside of the "buckets" object; the outer braces are added
  // here.
  static void Load(const std::string& bucketsJson) {
    ModelManager::Instance().Parse("{\"buckets\": {" + bucketsJson + "}}", true);
  }
  static MData& Permaflags() { return *MPlayer::instance().permaflags; }
};

// Arrows stands first on purpose, as the first mapping is the fallback for an empty or unknown
// name. Both entries bind Movement_Up, but only WASD binds Menus_Map, which shows later whether a
// replaced mapping is merged.
const char* kTwoMappings = R"("keymappings2": [
  "Arrows:Movement_Up=UpArrow,Movement_Left=LeftArrow,Interact=E|Space",
  "WASD:Movement_Up=W,Movement_Left=A,Menus_Map=M"
])";

}  // namespace

TEST_F(MKeyMappingTest, ParsesEntriesAndCodes) {
  KeyMapping m;
  // An entry holds three codes, so Tab and F1 are dropped.
  ASSERT_TRUE(MKeyMapping::FTryParseKeymapping("Pad:Interact=E|Space|Return|Tab|F1,Menus_Map=,UI_Up=Nonsense|W", m));
  EXPECT_EQ(m.name, "Pad");
  ASSERT_TRUE(m.keys.has_value());
  ASSERT_EQ(m.keys->size(), 3u);
  EXPECT_EQ((*m.keys)[0], (KeyInfo{Key::Interact, KeyCode::E, KeyCode::Space, KeyCode::Return}));  // first three kept
  // A known key with no code keeps its entry, with None in all three places.
  EXPECT_EQ((*m.keys)[1], (KeyInfo{Key::Menus_Map, KeyCode::None, KeyCode::None, KeyCode::None}));
  // An unknown code name still takes up its place as None, so W stays the second code and does not
  // move up.
  EXPECT_EQ((*m.keys)[2], (KeyInfo{Key::UI_Up, KeyCode::None, KeyCode::W, KeyCode::None}));
}

TEST_F(MKeyMappingTest, NamesAndEmptyTexts) {
  KeyMapping m;
  EXPECT_FALSE(MKeyMapping::FTryParseKeymapping("JustAName", m));  // a name alone is rejected
  EXPECT_FALSE(MKeyMapping::FTryParseKeymapping(":Interact=E", m));
  EXPECT_FALSE(MKeyMapping::FTryParseKeymapping("", m));
  // The colon is what makes the text valid: with nothing after it the mapping has an empty key
  // list, while a text without a colon or without a name is refused.
  ASSERT_TRUE(MKeyMapping::FTryParseKeymapping("Empty:", m));
  EXPECT_EQ(m.name, "Empty");
  ASSERT_TRUE(m.keys.has_value());
  EXPECT_TRUE(m.keys->empty());
}

TEST_F(MKeyMappingTest, RejectedAndEmptyPiecesDoNotHideTheRealFirstKey) {
  // Kept as empty entries, these pieces would come before the real Movement_Up entry and hide it.
  KeyMapping m;
  // Five pieces are dropped: the empty one, the unknown key Jump, the one without an equals sign,
  // the key None and the empty key. Only Movement_Up is left.
  ASSERT_TRUE(MKeyMapping::FTryParseKeymapping("M:,Jump=Space,NoEquals,None=Q,=X,Movement_Up=W", m));
  ASSERT_EQ(m.keys->size(), 1u);
  EXPECT_EQ(m.KeycodeForKey(Key::Movement_Up, 0), KeyCode::W);
}

TEST_F(MKeyMappingTest, KeyAndCodeNamesAreExact) {
  EXPECT_EQ(MKeyMapping::KeyFromString("Menus_CloseMenu"), Key::Menus_CloseMenu);
  EXPECT_EQ(MKeyMapping::KeyFromString("menus_closemenu"), Key::None);
  EXPECT_EQ(MKeyMapping::KeyFromString("None"), Key::None);
  // "Max" gives None just as an unknown name does, so it can't be bound from a text.
  EXPECT_EQ(MKeyMapping::KeyFromString("Max"), Key::None);
  EXPECT_EQ(MKeyMapping::KeyCodeFromString("LeftShift"), KeyCode::LeftShift);
  EXPECT_EQ(MKeyMapping::KeyCodeFromString("leftshift"), KeyCode::None);
  EXPECT_EQ(MKeyMapping::KeyCodeFromString(""), KeyCode::None);
}

TEST_F(MKeyMappingTest, WritesTheTextForm) {
  std::vector<KeyInfo> keys{{Key::Interact, KeyCode::E, KeyCode::Space, KeyCode::None},
                            {Key::Menus_Map, KeyCode::None, KeyCode::None, KeyCode::None}};
  // Unused trailing codes are left out, but a key without any code is written as None, so the
  // entry is not lost when the text is read back.
  EXPECT_EQ(MKeyMapping::StrFromKeymapping("Mine", keys), "Mine:Interact=E|Space,Menus_Map=None");
  EXPECT_EQ(MKeyMapping::StrFromKeymapping("Bare", std::nullopt), "Bare");
  // No list and an empty list give the same bare name, without the colon that FTryParseKeymapping
  // insists on.
  EXPECT_EQ(MKeyMapping::StrFromKeymapping("Bare", std::vector<KeyInfo>{}), "Bare");

  std::vector<KeyInfo> three{{Key::UI_Confirm, KeyCode::Return, KeyCode::Space, KeyCode::KeypadEnter}};
  std::string text = MKeyMapping::StrFromKeymapping("Three", three);
  KeyMapping back;
  ASSERT_TRUE(MKeyMapping::FTryParseKeymapping(text, back));
  EXPECT_EQ(back.name, "Three");
  // Three codes fill every place of the entry, so nothing may be cut or reordered on the way
  // through the text.
  EXPECT_EQ(back.keys, three);
}

TEST_F(MKeyMappingTest, BucketMappingsAndThePlayersOwn) {
  Load(kTwoMappings);
  Permaflags().SetString("keymap_WASD", "WASD:Movement_Up=UpArrow");
  Permaflags().SetString("keymap_Mine", "Mine:Interact=F");
  // A mapping without keys is written as its name alone and reads back as such.
  Permaflags().SetString("keymap_Bare", MKeyMapping::StrFromKeymapping("Bare", std::vector<KeyInfo>{}));
  // This flag has the right prefix but a text that can't be parsed, and the next has a good text
  // under a name without the prefix. Neither may reach the table.
  Permaflags().SetString("keymap_broken", ":no name");
  Permaflags().SetString("other", "Other:Interact=G");

  // Bucket mappings come first in bucket order. The player's WASD takes the place of the bucket's
  // and is not listed again, and the new names follow.
  EXPECT_EQ(MKeyMapping::names(), (std::vector<std::string>{"Arrows", "WASD", "Mine", "Bare"}));
  std::string used;
  KeyMapping wasd = MKeyMapping::KeymapFindOrGetDefault("WASD", used);
  EXPECT_EQ(used, "WASD");
  EXPECT_EQ(wasd.KeycodeForKey(Key::Movement_Up, 0), KeyCode::UpArrow);  // the player's replaces the bucket's
  // The replacement is whole, not merged: the bucket's M for Menus_Map is gone because the
  // player's text does not name that key.
  EXPECT_EQ(wasd.KeycodeForKey(Key::Menus_Map, 0), KeyCode::None);

  KeyMapping mine = MKeyMapping::KeymapFindOrGetDefault("Mine", used);
  EXPECT_EQ(mine.KeycodeForKey(Key::Interact, 0), KeyCode::F);
  KeyMapping bare = MKeyMapping::KeymapFindOrGetDefault("Bare", used);
  EXPECT_EQ(used, "Bare");
  // The table accepts a bare name from a flag and gives it an empty key list, although
  // FTryParseKeymapping refuses the same text.
  EXPECT_EQ(bare.keys, std::vector<KeyInfo>{});

  // The second argument reports the mapping really used, so after a fallback it holds the first
  // name in the table and not the one asked for.
  KeyMapping def = MKeyMapping::KeymapFindOrGetDefault("", used);
  EXPECT_EQ(used, "Arrows");
  EXPECT_EQ(def.KeycodeForKey(Key::Interact, 1), KeyCode::Space);
  MKeyMapping::KeymapFindOrGetDefault("Unknown", used);
  EXPECT_EQ(used, "Arrows");
}

TEST_F(MKeyMappingTest, NoBucketMeansNoTable) {
  Permaflags().SetString("keymap_Mine", "Mine:Interact=F");
  EXPECT_TRUE(MKeyMapping::names().empty());
  std::string used;
  KeyMapping m = MKeyMapping::KeymapFindOrGetDefault("Mine", used);
  // With no bucket there is nothing to fall back to: the asked name is handed back unchanged, the
  // mapping is null, and the player's own flag is not consulted.
  EXPECT_EQ(used, "Mine");
  EXPECT_TRUE(m.isNull());
  EXPECT_TRUE(m.name.empty());
}

TEST_F(MKeyMappingTest, AddOrUpdateWritesTheFlagAndSurvivesAReload) {
  Load(kTwoMappings);
  std::vector<KeyInfo> keys{{Key::Interact, KeyCode::E, KeyCode::Space, KeyCode::None},
                            {Key::Menus_Map, KeyCode::None, KeyCode::None, KeyCode::None}};
  MKeyMapping::AddOrUpdateMapping("Custom", keys);
  // The flag's name is the prefix plus the mapping's name, and its text repeats the name before
  // the colon.
  EXPECT_EQ(Permaflags().GetStr("keymap_Custom"), "Custom:Interact=E|Space,Menus_Map=None");
  std::string used;
  EXPECT_EQ(MKeyMapping::KeymapFindOrGetDefault("Custom", used).keys, keys);

  // The new bucket has no WASD, so that name must vanish, while Custom returns because it is read
  // again from its flag.
  Load(R"("keymappings2": ["Arrows:Movement_Up=UpArrow"])");  // reload: the table is rebuilt
  EXPECT_EQ(MKeyMapping::names(), (std::vector<std::string>{"Arrows", "Custom"}));
  KeyMapping back = MKeyMapping::KeymapFindOrGetDefault("Custom", used);
  EXPECT_EQ(back.KeycodeForKey(Key::Interact, 1), KeyCode::Space);
  EXPECT_EQ(back.KeycodeForKey(Key::Menus_Map, 0), KeyCode::None);
}
