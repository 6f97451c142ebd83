// The gameplay tray, the Meat counter and the journal on the demo's own templates: the tray's
// remembered open or closed place, its slide into view and out of view while the world is
// paused, the show/hide key against its own toggle button, the hidden buttons and the "new"
// marks; the counter's text; the journal's lines for the entries the player has earned.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/input/ControlComponents.h"
#include "app/assets/PrefabLoader.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/hud/OverlayButtonPanel.h"
#include "menus/journal/Journal.h"
#include "menus/states/JournalState.h"
#include "script/ScriptContext.h"
#include "menus/MenuScreenFixture.h"
#include "ui/ScreenServices.h"

namespace {

using State = OverlayButtonPanel::State;

// Fixture for the tray and journal tests. SetUp loads a small option list and a few scripts, and
// MakeTray builds the tray and notes where its template puts it. The tests then change player
// data, press keys or pause the world, step frames, and compare Pos() with the noted place.
// MakeTray has to come before Pos() or Child(), because both work through m_tray.
class HudTray : public menutest::MenuScreenFixture {
 protected:
  void SetUp() override {
    MenuScreenFixture::SetUp();
    RegisterControlComponents();
    // The option id "fast_travel" ties this data together: the bucket lists it, the two flags of
    // turn_on_option end in it, and the marks test later passes it to SetHasSeenOption.
    ModelManager::Instance().Parse(R"({
      "buckets": {"options": ["fast_travel,Fast travel"]},
      "scripts": {
        "turn_on_option": {"start": [["ADDFLAG", "option_fast_travel"], ["ADDFLAG", "option_new_fast_travel"]]},
        "earn_dry_well": {"start": [["ADDJOURNAL", "dry_well"]]},
        "earn_dam_opened": {"start": [["ADDJOURNAL", "dam_opened"]]}
      }})", true);
  }

  // The tray from its template under the interface root, started by one frame.
  OverlayButtonPanel* MakeTray() {
    engine::GameObject* go = PrefabLoader::Instantiate("prefabs/ui/overlay_buttons_switch", ScreenServices::Instance().UIRoot());
    if (!go) return nullptr;
    m_tray = go;
    auto* tray = go->GetComponent<OverlayButtonPanel>();
    // The template's own place is read before the first frame runs, because after that frame the
    // tray already stands at its hidden height and, if it was saved closed, at its closed x.
    m_xOpen = go->transform().localPosition().x;
    m_yVisible = go->transform().localPosition().y;
    Frames(1, 0);
    return tray;
  }
  engine::Vec3 Pos() { return m_tray->transform().localPosition(); }
  // A path that matches nothing gives null, so a test that dereferences the result at once relies
  // on the template having that child.
  engine::GameObject* Child(const std::string& path) {
    engine::Transform* t = m_tray->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  static void Run(const std::string& script) {
    ScriptContext ctx(script, &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  // The demo's own journal script.
  static void ParseDemoJournal() {
    std::ifstream in(std::string(GULCH_CONTENT_DIR) + "/resources/game/data.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json data = nlohmann::json::parse(text.str());
    // Only the journal script is wrapped up again and parsed, which keeps the rest of the game's
    // data out of the test. The earn scripts from SetUp must survive this second Parse, since the
    // journal test runs them afterwards.
    nlohmann::json only = {{"scripts", {{"journal", data["scripts"]["journal"]}}}};
    ModelManager::Instance().Parse(only.dump(), true);
  }

  engine::Ref<engine::GameObject> m_tray;
  float m_xOpen = 0;
  float m_yVisible = 0;
};

TEST_F(HudTray, StartsFromTheRememberedStateAndSlidesIntoView) {
  // No map here and the journal is never offered: two hidden buttons, so a closed tray sits
  // 50 - 2 * 95 = 140 units left of its open place.
  struct Case {
    bool savedClosed;
    State state;
    // Distance from m_xOpen, negative to the left.
    float xOffset;
  };
  for (const Case& c : std::vector<Case>{{false, State::Open, 0}, {true, State::Closed, -140}}) {
    SCOPED_TRACE(c.savedClosed);
    // The saved flag has to be in place before the tray is built, because the tray picks its
    // starting state from it.
    MPlayer::instance().SetBool(OverlayButtonPanel::KEY_OVERLAYS_CLOSED, c.savedClosed);
    OverlayButtonPanel* tray = MakeTray();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->state(), c.state);
    EXPECT_FLOAT_EQ(Pos().x, m_xOpen + c.xOffset) << "no opening slide";
    EXPECT_NEAR(Pos().y, m_yVisible + tray->hideOffset, 1.0f) << "starts out of view";
    // The slide into view changes only the height, so x is checked again afterwards against the
    // same value.
    Frames(60);
    EXPECT_FLOAT_EQ(Pos().y, m_yVisible) << "slid into view";
    EXPECT_FLOAT_EQ(Pos().x, m_xOpen + c.xOffset);
    // These are the two hidden buttons that the closed offset of 140 counts.
    EXPECT_FALSE(Child("map")->activeSelf());
    EXPECT_FALSE(Child("journal")->activeSelf());
    // The tray is destroyed and given a frame to go, so the second case starts without the first
    // one's tray.
    engine::Destroy(m_tray.get());
    Frames(1);
  }
}

TEST_F(HudTray, PausedWorldSlidesItAwayAndDisablesItsButtons) {
  OverlayButtonPanel* tray = MakeTray();
  ASSERT_NE(tray, nullptr);
  Frames(60);
  // True only when every button in the tray can be used, so a false result shows that at least one
  // is disabled, not that all are.
  auto interactable = [&] {
    for (engine::Button* b : m_tray->GetComponentsInChildren<engine::Button>(true))
      if (!b->interactable) return false;
    return true;
  };
  // Checked before the pause, so that the false result further down can only come from the pause.
  ASSERT_TRUE(interactable());
  ClockState::PushPause(ClockState::Clock::World);
  Frames(60);
  EXPECT_TRUE(tray->hidden());
  EXPECT_FLOAT_EQ(Pos().y, m_yVisible + tray->hideOffset);
  EXPECT_FALSE(interactable());
  ClockState::PopPause(ClockState::Clock::World);
  Frames(60);
  EXPECT_FALSE(tray->hidden());
  EXPECT_FLOAT_EQ(Pos().y, m_yVisible);
  EXPECT_TRUE(interactable());
}

TEST_F(HudTray, TheKeyTogglesAndAnnouncesTheButtonOnlyToggles) {
  KeyMapping::current.FMapKey(Key::Menus_ShowHideOverlay, engine::KeyCode::H);
  OverlayButtonPanel* tray = MakeTray();
  ASSERT_NE(tray, nullptr);
  std::vector<bool> announced;
  // The callback writes to the local vector, so it must be unsubscribed before the test returns.
  // Keep to EXPECT checks until then, as a failing ASSERT would leave the test early.
  int token = OverlayButtonPanel::onToggleOpen().Subscribe([&](bool f) { announced.push_back(f); });

  Tap(engine::KeyCode::H);
  EXPECT_EQ(tray->state(), State::Closed);
  EXPECT_TRUE(MPlayer::instance().GetBool(OverlayButtonPanel::KEY_OVERLAYS_CLOSED));
  // The key reports the new open state, so closing announces false.
  EXPECT_EQ(announced, std::vector<bool>{false});

  // The tray's own toggle button moves only the tray.
  Child("toggle")->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(tray->state(), State::Open);
  EXPECT_FALSE(MPlayer::instance().GetBool(OverlayButtonPanel::KEY_OVERLAYS_CLOSED));
  // Still just the one entry from the key press: the button changed the state and the saved flag
  // without announcing anything.
  EXPECT_EQ(announced, std::vector<bool>{false});
  Frames(60);
  EXPECT_FLOAT_EQ(Pos().x, m_xOpen);
  OverlayButtonPanel::onToggleOpen().Unsubscribe(token);
}

TEST_F(HudTray, ItsButtonsPressTheirMenuKeys) {
  ASSERT_NE(MakeTray(), nullptr);
  Frames(60);
  Child("inventory")->GetComponent<engine::Button>()->onClick.Invoke();
  // The click acts through a menu key, so the inventory state is on top only after some frames
  // have handled that key.
  Frames(4);
  EXPECT_EQ(Top(), "inventory");
}

TEST_F(HudTray, NewMarksFollowTheItemsAndUnseenOptions) {
  OverlayButtonPanel* tray = MakeTray();
  ASSERT_NE(tray, nullptr);
  EXPECT_FALSE(Child("inventory/new")->activeSelf());
  EXPECT_FALSE(Child("options/new")->activeSelf());
  MPlayer::instance().hasNewItems(true);
  Run("turn_on_option");
  Frames(1);
  EXPECT_TRUE(Child("inventory/new")->activeSelf());
  EXPECT_TRUE(Child("options/new")->activeSelf()) << "an option turned on but not yet seen";
  MPlayer::instance().hasNewItems(false);
  MPlayer::instance().SetHasSeenOption("fast_travel");
  // Earning a journal entry must light neither of the two marks, so it is run just before both are
  // expected to be off.
  Run("earn_dry_well");
  Frames(1);
  EXPECT_FALSE(Child("inventory/new")->activeSelf());
  EXPECT_FALSE(Child("options/new")->activeSelf());
}

TEST_F(HudTray, UNextMovesTowardTheTargetWithoutPassingIt) {
  struct Case {
    float u, target, step, want;
  };
  // A step that would overshoot stops at the target: 0.9 + 0.25 would be 1.15 but gives 1, and 0.1
  // - 0.25 would be -0.15 but gives 0. A step of 0 leaves the value where it is.
  for (const Case& c : std::vector<Case>{{0, 1, 0.25f, 0.25f}, {0.9f, 1, 0.25f, 1}, {1, 0, 0.25f, 0.75f},
                                         {0.1f, 0, 0.25f, 0}, {0.5f, 0.5f, 0.25f, 0.5f}, {0.3f, 1, 0, 0.3f}})
    EXPECT_FLOAT_EQ(OverlayButtonPanel::UNext(c.u, c.target, c.step), c.want) << c.u << "->" << c.target;
}

TEST_F(HudTray, TheMeatCounterWritesChangesOnly) {
  MPlayer::instance().SetInt("meat", 0);
  ASSERT_NE(MakeTray(), nullptr);
  auto* text = Child("meat/amount")->GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), ":0") << "a Meat of 0 at start is written";
  // The scribble works as a marker: a counter that wrote its text every frame would replace it.
  text->SetText("scribbled");
  Frames(2);
  EXPECT_EQ(text->text(), "scribbled") << "an unchanged amount is not rewritten";
  MPlayer::instance().SetInt("meat", 37);
  Frames(1);
  EXPECT_EQ(text->text(), ":37");
}

TEST_F(HudTray, TheJournalListsExactlyTheEarnedEntries) {
  ParseDemoJournal();
  struct Case {
    std::vector<std::string> earn;
    std::vector<std::string> lines;
  };
  const std::string well = "The well in Cinder Flats has gone dry. Hattie reckons somebody dammed the creek.";
  const std::string dam = "You opened the dam at Bonebrush Canyon. The creek runs to town again.";
  // Earned entries pile up from case to case, so the third case earns only the well yet expects
  // both lines. The well comes first although it was earned last, because the lines follow the
  // order of the journal script and not the order of earning.
  for (const Case& c : std::vector<Case>{{{}, {}}, {{"earn_dam_opened"}, {dam}}, {{"earn_dry_well"}, {well, dam}}}) {
    for (const std::string& script : c.earn) Run(script);
    sm().Push(std::make_shared<JournalState>());
    Frames(2);
    ASSERT_EQ(Top(), "journal");
    Journal* journal = engine::SceneGraph::instance().FindObjectOfType<Journal>();
    ASSERT_NE(journal, nullptr);
    std::vector<std::string> lines;
    for (engine::Text* t : journal->contentParent->GetComponentsInChildren<engine::Text>(true)) lines.push_back(t->text());
    // Whole lists are compared, so a wrong order, a repeated line or a leftover text in the
    // template fails too. With nothing earned there must be no text at all.
    EXPECT_EQ(lines, c.lines);
    // Its close button pops the state and takes the page away.
    journal->transform().Find("panel/close")->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
    // The page must be gone before the next case, which finds its journal by type and could
    // otherwise pick up the old one.
    Frames(2);
    EXPECT_EQ(Top(), "gameplay");
    EXPECT_EQ(engine::SceneGraph::instance().FindObjectOfType<Journal>(), nullptr);
  }
}

TEST_F(HudTray, TheJournalShowsOnlySaysAndABlankForAnEmptyOne) {
  // Of the two commands only the SAY makes a line, so the count is 1, and its empty text is shown
  // as a single space.
  ModelManager::Instance().Parse(R"({"scripts": {"journal": {"start": [["RIGHTSAY", "aside"], ["SAY", ""]]}}})", true);
  sm().Push(std::make_shared<JournalState>());
  Frames(2);
  Journal* journal = engine::SceneGraph::instance().FindObjectOfType<Journal>();
  ASSERT_NE(journal, nullptr);
  ASSERT_EQ(journal->lineCount(), 1);
  EXPECT_EQ(journal->contentParent->GetComponentInChildren<engine::Text>(true)->text(), " ");
  journal->CloseButton();
  Frames(2);
  EXPECT_EQ(Top(), "gameplay");
}

}  // namespace
