// The game-option toggle: when it shows, whether it can be changed where the screen opened, how
// invert reads and writes the player flag, and the change event.

#include <gtest/gtest.h>

#include "app/options/Options.h"
#include "app/options/OptionsMenuToggle.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"

namespace {

// Builds a toggle by hand and checks it against the player's flags and the two static values that
// tell where the options screen opened. A test sets the flags and those statics first, then calls
// UpdateVisible, which works out the state, the shown value and the tooltip from them. Changing
// the toggle afterwards goes the other way, into the player's flag and the change event.
class OptionsToggle : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::Resets::RunAll();
    // These are static, so a value set by the last case would otherwise carry over into the next
    // test.
    Options::isTitle = Options::isCombat = false;
  }
  OptionsMenuToggle* Make(const std::string& flag, bool always, bool invert, bool title, bool combat) {
    engine::GameObject* go = engine::GameObject::Create("toggle");
    engine::GameObject* overlay = engine::GameObject::Create("overlay", &go->transform());
    auto* t = go->AddComponent<OptionsMenuToggle>();
    t->disableOverlay = overlay;
    t->flagName = flag;
    t->always = always;
    t->invert = invert;
    t->title = title;
    t->combat = combat;
    t->checkedTooltip = "literal:on";
    t->uncheckedTooltip = "literal:off";
    t->titleTooltip = "literal:later";
    return t;
  }
};

TEST_F(OptionsToggle, VisibilityStateAndShownValue) {
  using S = OptionsMenuToggle::State;
  enum Where { Play, Title, Combat };
  // unlocked is stored as "option_quick" and flag as "quick". The shown value is flag != invert,
  // so a false flag with invert shows on. On the title the tooltip is the title one even for an
  // enabled option; in a fight it stays the on or off text.
  struct Case {
    const char* what;
    bool always, invert, title, combat, unlocked, flag;
    Where where;
    S state;
    bool shownOn;
    const char* tooltip;
  } cases[] = {
      {"locked and not always: hidden", false, false, false, false, false, true, Play, S::Hidden, false, ""},
      {"unlocked", false, false, false, false, true, true, Play, S::Enabled, true, "literal:on"},
      {"always needs no unlock", true, false, false, false, false, false, Play, S::Enabled, false, "literal:off"},
      {"invert shows on for a false flag", true, true, false, false, false, false, Play, S::Enabled, true, "literal:on"},
      {"title option on the title", true, false, true, false, false, false, Title, S::Enabled, false, "literal:later"},
      {"other option on the title", true, false, false, false, false, false, Title, S::Disabled, false, "literal:later"},
      {"combat option in a fight", true, false, false, true, false, false, Combat, S::Enabled, false, "literal:off"},
      {"other option in a fight", true, false, true, false, false, false, Combat, S::Disabled, false, "literal:off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new player for each case, so no flag from the row before is left.
    MPlayer::ResetInstance();
    MPlayer& player = MPlayer::instance();
    player.SetBool("option_quick", c.unlocked);
    player.SetBool("quick", c.flag);
    Options::isTitle = c.where == Title;
    Options::isCombat = c.where == Combat;
    OptionsMenuToggle* t = Make("quick", c.always, c.invert, c.title, c.combat);
    t->UpdateVisible();
    EXPECT_EQ(t->state(), c.state);
    EXPECT_EQ(t->gameObject().activeSelf(), c.state != S::Hidden);
    // A hidden toggle has no shown value to check, so shownOn and tooltip in that row are fillers.
    if (c.state == S::Hidden) continue;
    EXPECT_EQ(t->isOn(), c.shownOn);
    EXPECT_EQ(t->IsInteractable(), c.state == S::Enabled);
    EXPECT_EQ(t->disableOverlay->activeSelf(), c.state == S::Disabled);
    EXPECT_EQ(t->tooltipKey(), c.tooltip);
    EXPECT_TRUE(player.GetBool("quick", false) == c.flag) << "showing the value writes nothing";
  }
}

TEST_F(OptionsToggle, TurningOnWritesTheFlagThroughInvertAndRaisesTheChangeEvent) {
  int raised = 0;
  int token = Options::onOptionsChanged().Subscribe([&] { ++raised; });
  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert);
    // Shown is flag != invert: false with a plain toggle and true with an inverted one both show
    // off, so turning on is a real change in both rounds.
    MPlayer::instance().SetBool("hints", invert);  // shows off either way
    OptionsMenuToggle* t = Make("hints", true, invert, false, false);
    t->UpdateVisible();
    ASSERT_FALSE(t->isOn());
    EXPECT_EQ(raised, 0) << "the shown value raises nothing";
    t->SetIsOn(true);
    // Turning on stores true for a plain toggle and false for an inverted one.
    EXPECT_EQ(MPlayer::instance().GetBool("hints", !invert), !invert);
    EXPECT_EQ(t->tooltipKey(), "literal:on");
    EXPECT_EQ(raised, 1);
    raised = 0;
  }
  // The handler holds a reference to the local counter, so it must be gone before the test
  // returns.
  Options::onOptionsChanged().Unsubscribe(token);
}

}  // namespace
