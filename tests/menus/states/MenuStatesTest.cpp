// The menu screens' game states over a gameplay state: each opens by name (and the inventory and
// character sheet by their keys) with its blur and world pause, closes by Escape, by its name
// again and by a close request where it takes one; the store and the journal hold their blur and
// pause while covered, the inventory gives them up; the map state answers area requests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "menus/MenuScreenFixture.h"
#include "menus/states/MapState.h"
#include "world/WaaServices.h"

using menutest::MenuScreenFixture;
using Clock = ClockState::Clock;

namespace {

// Pushes the menu states over gameplay by name, key or directly, runs a few frames, and checks the
// top state, the blur and the World clock. The blur is compared as a number, so 1 also shows that
// a screen did not add its blur twice. Loops go back to gameplay after each case, because a screen
// left on the stack would keep its blur and pause into the next. The last two tests look past the
// stack, at the inventory's screen object and at the map state's own answers.
class MenuStates : public MenuScreenFixture {};

TEST_F(MenuStates, EachScreenOpensByNameWithItsBlurAndPauseAndEscapeClosesIt) {
  struct Case {
    const char* request;
    const char* name;
  };
  // charsheet is a second name for the character sheet, so the state's name differs from the one
  // asked for.
  const Case cases[] = {{"inventory", "inventory"}, {"character_sheet", "character_sheet"}, {"charsheet", "character_sheet"},
                        {"store", "store"}, {"journal", "journal"}};
  for (const Case& c : cases) {
    main->PushStateByName(c.request);
    Frames(2);
    EXPECT_EQ(Top(), c.name) << c.request;
    EXPECT_EQ(render.blur, 1) << c.request << ": the world is blurred once";
    EXPECT_TRUE(ClockState::IsPaused(Clock::World)) << c.request;
    Tap(engine::KeyCode::Escape);
    EXPECT_EQ(Top(), "gameplay") << c.request;
    EXPECT_EQ(render.blur, 0) << c.request << ": the blur goes with the screen";
    EXPECT_FALSE(ClockState::IsPaused(Clock::World)) << c.request;
  }
}

TEST_F(MenuStates, HotKeysOpenTheirScreenAndASecondPressClosesIt) {
  struct Case {
    engine::KeyCode key;
    const char* name;
  };
  // The character sheet is given a script whose EXIT step names the state to open; the inventory
  // needs no such data here.
  ModelManager::Instance().Parse(R"({"scripts": {"ui_button_charsheet": {"start": [["EXIT", "character_sheet"]]}}})", false);
  for (const Case& c : {Case{engine::KeyCode::I, "inventory"}, Case{engine::KeyCode::C, "character_sheet"}}) {
    Tap(c.key);
    EXPECT_EQ(Top(), c.name);
    Tap(c.key);
    EXPECT_EQ(Top(), "gameplay") << c.name;
  }
  Tap(engine::KeyCode::I);
  Tap(engine::KeyCode::C);
  EXPECT_EQ(Top(), "character_sheet") << "one menu key replaces the other menu";
  // Gameplay and the sheet, nothing else: the inventory was removed, not buried under the sheet.
  EXPECT_EQ(sm().states().size(), 2u);
}

TEST_F(MenuStates, CoveringTheStoreKeepsItsBlurCoveringTheInventoryGivesItUp) {
  struct Case {
    const char* name;
    int blurCovered;
    bool pausedCovered;
  };
  // The values are those expected while another state lies on top.
  for (const Case& c : {Case{"store", 1, true}, Case{"journal", 1, true}, Case{"inventory", 0, false}}) {
    main->PushStateByName(c.name);
    Frames(1);
    // A plain state that brings no blur or pause of its own, so whatever remains comes from the
    // covered screen.
    sm().Push(std::make_shared<GameState>("cover", GameStateFlags::Default));
    Frames(1);
    EXPECT_EQ(render.blur, c.blurCovered) << c.name;
    EXPECT_EQ(ClockState::IsPaused(Clock::World), c.pausedCovered) << c.name;
    sm().Pop("cover");
    Frames(1);
    // The inventory has to take its blur and pause back, while the store and the journal, which
    // never let go, must not take them a second time and reach 2.
    EXPECT_EQ(render.blur, 1) << c.name << " uncovered";
    EXPECT_TRUE(ClockState::IsPaused(Clock::World)) << c.name << " uncovered";
    sm().PopTo("gameplay");
    Frames(1);
    EXPECT_EQ(render.blur, 0) << c.name;
    EXPECT_FALSE(ClockState::IsPaused(Clock::World)) << c.name;
  }
}

TEST_F(MenuStates, CloseRequestsCloseEveryScreenButTheStore) {
  for (const char* name : {"inventory", "character_sheet", "journal", "store"}) {
    main->PushStateByName(name);
    Frames(1);
    main->PushStateByName(std::string("close:") + name);
    Frames(1);
    EXPECT_EQ(Top(), std::string(name) == "store" ? "store" : "gameplay") << name;
    // Removes the store, which ignored its close request; after the other screens gameplay is
    // already on top.
    sm().PopTo("gameplay");
  }
}

TEST_F(MenuStates, TheInventoryScreenGoesWithItsState) {
  main->PushStateByName("inventory");
  Frames(2);
  Inventory* screen = Screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->transform().parent(), ScreenServices::Instance().UIRoot()) << "made under the interface root";
  // Closing goes through the screen object rather than the state machine, so the state has to
  // follow it. The pointer is not used again; the last check searches for a screen anew.
  screen->Close();
  Frames(2);
  EXPECT_EQ(Top(), "gameplay") << "the screen's close control pops the state";
  EXPECT_EQ(Screen(), nullptr);
}

TEST_F(MenuStates, TheMapStateAnswersAnEmptyAreaRequestAndClosesWithoutAMap) {
  EXPECT_FALSE(MapState::isMapAvailable()) << "no area is loaded";
  MPlayer::instance().SetString("new_map_locations", "canyon");
  auto map = std::make_shared<MapState>();
  EXPECT_TRUE(map->F(GameStateFlags::BlurWorld)) << "without a scrolling map the world is blurred";
  EXPECT_FALSE(map->F(GameStateFlags::FadeWorld));
  EXPECT_FALSE(map->fadeUIFirst());
  // Filled with real values beforehand, so an empty request afterwards proves that the state
  // overwrote it and did not merely leave it alone.
  WaaRequest request{"somewhere", WaaRequestFlags::SuppressTitleCard, 5};
  EXPECT_TRUE(map->FTryGetWaareq(request));
  EXPECT_TRUE(request.isNone()) << "no journey, no load";
  // Pushed directly, since the flags and the request are checked on this object before it goes on
  // the stack.
  sm().Push(map);
  Frames(3);
  EXPECT_EQ(Top(), "gameplay") << "a map state without a map closes at its first update";
  // The list of newly found places is cleared by the time the state has gone, even though no map
  // was ever shown.
  EXPECT_FALSE(MPlayer::instance().HasKey("new_map_locations"));
}

}  // namespace
