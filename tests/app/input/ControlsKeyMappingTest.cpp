// Key mappings: lookups by slot, mapping refused for a code already held or a fourth code, and
// unmapping that moves later codes up.

#include <gtest/gtest.h>

#include "data/keys/KeyMapping.h"

using engine::KeyCode;

namespace {
// One entry with all three slots in use: M in slot 0, Tab in slot 1, F1 in slot 2. A full entry
// lets the unmap test remove from the front, the middle and the end.
KeyMapping ThreeCodes() {
  KeyMapping m;
  m.name = "test";
  m.keys = std::vector<KeyMapping::KeyInfo>{{Key::Menus_Map, KeyCode::M, KeyCode::Tab, KeyCode::F1}};
  return m;
}
}  // namespace

TEST(KeyMapping, LookupsBySlotAndWithoutMapping) {
  KeyMapping m = ThreeCodes();
  EXPECT_EQ(m.KeycodeForKey(Key::Menus_Map, 0), KeyCode::M);
  EXPECT_EQ(m.KeycodeForKey(Key::Menus_Map, 1), KeyCode::Tab);
  EXPECT_EQ(m.KeycodeForKey(Key::Menus_Map, 2), KeyCode::F1);
  EXPECT_EQ(m.KeycodeForKey(Key::Menus_Map, 7), KeyCode::M);  // any other index reads the first slot
  // Interact has no entry, and the default mapping below has no key list at all. Both give None,
  // so callers need no check of their own.
  EXPECT_EQ(m.KeycodeForKey(Key::Interact, 0), KeyCode::None);
  EXPECT_TRUE(KeyMapping{}.isNull());
  EXPECT_EQ(KeyMapping{}.KeycodeForKey(Key::Menus_Map, 0), KeyCode::None);

  KeyMapping::current = m;
  EXPECT_EQ(KeyMapping::Keycode(Key::Menus_Map, 1), KeyCode::Tab);
  // The current mapping is shared static state; clearing it also keeps this test's codes from
  // reaching later ones.
  KeyMapping::current = KeyMapping{};
  EXPECT_EQ(KeyMapping::Keycode(Key::Menus_Map, 1), KeyCode::None);
}

TEST(KeyMapping, LookupsUseTheFirstEntryOfAKey) {
  KeyMapping m;
  m.keys = std::vector<KeyMapping::KeyInfo>{{Key::Interact, KeyCode::E}, {Key::Interact, KeyCode::F}};
  EXPECT_EQ(m.KeycodeForKey(Key::Interact, 0), KeyCode::E);
  // The look-up stops at the first entry for Interact, which holds only E. The F in the second
  // entry is therefore neither found nor removed.
  m.UnmapKey(Key::Interact, KeyCode::F);  // not in the first entry: nothing changes
  EXPECT_EQ((*m.keys)[1].keyMapped1, KeyCode::F);
}

TEST(KeyMapping, MapKeyRefusesHeldCodesAndAFourth) {
  struct Case {
    std::vector<KeyCode> start;
    KeyCode code;
    bool changed;
    std::vector<KeyCode> after;
  };
  const Case cases[] = {
      {{}, KeyCode::A, true, {KeyCode::A}},
      {{KeyCode::A}, KeyCode::A, false, {KeyCode::A}},
      {{KeyCode::A}, KeyCode::B, true, {KeyCode::A, KeyCode::B}},
      {{KeyCode::A, KeyCode::B}, KeyCode::B, false, {KeyCode::A, KeyCode::B}},
      {{KeyCode::A, KeyCode::B}, KeyCode::A, false, {KeyCode::A, KeyCode::B}},
      {{KeyCode::A, KeyCode::B}, KeyCode::C, true, {KeyCode::A, KeyCode::B, KeyCode::C}},
      {{KeyCode::A, KeyCode::B, KeyCode::C}, KeyCode::D, false, {KeyCode::A, KeyCode::B, KeyCode::C}},
      {{KeyCode::A, KeyCode::B, KeyCode::C}, KeyCode::C, false, {KeyCode::A, KeyCode::B, KeyCode::C}},
      {{KeyCode::A}, KeyCode::None, false, {KeyCode::A}},
  };
  for (const Case& c : cases) {
    KeyMapping m;
    // The start state is built with FMapKey itself, so the first row begins with a mapping that
    // has no key list. The call under test then has to create the list and the entry.
    for (KeyCode k : c.start) m.FMapKey(Key::UI_Confirm, k);
    EXPECT_EQ(m.FMapKey(Key::UI_Confirm, c.code), c.changed);
    std::vector<KeyCode> after;
    // Collects the filled slots in slot order, so the comparison checks the position of each code
    // too.
    for (int i = 0; i < 3; ++i)
      if (m.KeycodeForKey(Key::UI_Confirm, i) != KeyCode::None) after.push_back(m.KeycodeForKey(Key::UI_Confirm, i));
    EXPECT_EQ(after, c.after);
  }
}

TEST(KeyMapping, MapKeyAddsAnEntryForANewKey) {
  KeyMapping m;
  EXPECT_TRUE(m.FMapKey(Key::Interact, KeyCode::E));
  ASSERT_FALSE(m.isNull());
  ASSERT_EQ(m.keys->size(), 1u);
  EXPECT_EQ((*m.keys)[0], (KeyMapping::KeyInfo{Key::Interact, KeyCode::E}));
  // None is refused before an entry is made for the new key; otherwise the list would grow to 2
  // with an empty entry.
  EXPECT_FALSE(m.FMapKey(Key::Menus_Map, KeyCode::None));
  EXPECT_EQ(m.keys->size(), 1u);
}

TEST(KeyMapping, UnmapMovesLaterCodesUp) {
  // Each row names the code to remove and the entry expected afterwards. Removing M from M, Tab,
  // F1 moves both others up and gives Tab, F1, None. Z is not held, so that row stays unchanged.
  const std::pair<KeyCode, KeyMapping::KeyInfo> cases[] = {
      {KeyCode::M, {Key::Menus_Map, KeyCode::Tab, KeyCode::F1, KeyCode::None}},
      {KeyCode::Tab, {Key::Menus_Map, KeyCode::M, KeyCode::F1, KeyCode::None}},
      {KeyCode::F1, {Key::Menus_Map, KeyCode::M, KeyCode::Tab, KeyCode::None}},
      {KeyCode::Z, {Key::Menus_Map, KeyCode::M, KeyCode::Tab, KeyCode::F1}},
  };
  for (const auto& [code, after] : cases) {
    KeyMapping m = ThreeCodes();
    m.UnmapKey(Key::Menus_Map, code);
    EXPECT_EQ((*m.keys)[0], after) << engine::KeyCodes::Name(code);
  }
}
