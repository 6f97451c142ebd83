// The keyboard options screen: the mapping list with the player's choice selected, choosing a
// mapping (written to the permanent-flags file at once), the controller allow toggle, no mappings.

#include <gtest/gtest.h>

#include "app/AppStateFakes.h"
#include "app/options/KeyboardOptions.h"
#include "data/keys/MKeyMapping.h"

using namespace apptest;
using engine::KeyCode;

namespace {

// Runs the keyboard options component on a hand-built object, without the screen's template. Each
// test fills the model and the player first, because the mapping list is already built when Make
// returns.
class KeyboardOptionsScreen : public AppFixture {
 protected:
  KeyboardOptions& Make() {
    // Created inactive, so the dropdown and toggle are assigned before SetActive lets the
    // component start and use them.
    engine::GameObject* go = engine::GameObject::Create("keyboard", nullptr, false);
    auto* kb = go->AddComponent<KeyboardOptions>();
    kb->keymapDropdown = engine::GameObject::Create("dropdown", &go->transform())->AddComponent<engine::Dropdown>();
    kb->gamepadToggle = engine::GameObject::Create("toggle", &go->transform())->AddComponent<engine::Toggle>();
    go->SetActive(true);
    Frames(1);
    return *kb;
  }
};

TEST_F(KeyboardOptionsScreen, ChoosingAMappingMakesItCurrentAndWritesTheFlagsFile) {
  ModelManager::Instance().Parse(R"({"buckets": {"keymappings2": ["Arrows:Interact=E", "WASD:Interact=F"]}})", true);
  MPlayer::instance().permaflags->SetString("keymap_Arrows - Custom", "Arrows - Custom:Interact=G");
  MPlayer::instance().keymapping("WASD");
  KeyboardOptions& kb = Make();
  // The names are the text before each colon: the bucket's mappings in their order, then the
  // player's custom one from the permanent flags.
  EXPECT_EQ(kb.mappingNames(), (std::vector<std::string>{"Arrows", "WASD", "Arrows - Custom"}));
  EXPECT_EQ(kb.keymapDropdown->value(), 1) << "the player's choice";
  EXPECT_EQ(kb.keymapDropdown->options.size(), 3u);

  // Index 2 counts across the joined list. Only the custom mapping binds Interact to G, so the key
  // code shows which entry was loaded.
  kb.OnKeyboardLayoutChanged(2);
  EXPECT_EQ(KeyMapping::current.name, "Arrows - Custom");
  EXPECT_EQ(KeyMapping::Keycode(Key::Interact, 0), KeyCode::G);
  EXPECT_EQ(MPlayer::instance().keymapping(), "Arrows - Custom");
  EXPECT_TRUE(std::filesystem::exists(SavedGame::StrPermaflagsSaveFile()));
  // With three entries, index 7 is out of range and must leave the current mapping alone.
  kb.OnKeyboardLayoutChanged(7);  // no such entry
  EXPECT_EQ(KeyMapping::current.name, "Arrows - Custom");

  EXPECT_TRUE(kb.gamepadToggle->isOn()) << "controllers allowed by default";
  kb.OnToggleGamepad(false);
  EXPECT_FALSE(MPlayer::instance().allowGamepad());
}

TEST_F(KeyboardOptionsScreen, WithoutMappingsTheListIsHidden) {
  KeyboardOptions& kb = Make();
  EXPECT_TRUE(kb.mappingNames().empty());
  EXPECT_FALSE(kb.keymapDropdown->gameObject().activeSelf());
}

}  // namespace
