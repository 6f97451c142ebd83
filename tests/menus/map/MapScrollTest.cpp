// The scrolling map on the demo's own template over a small map of our own: the icons it makes
// and shows, a movable icon's stored place (strict "x,y", bad text refused and logged), the pick
// of the player's own place that closes at once, a journey through the state machine with the
// travel area's request, the trail bent by a teleport and a movable icon moved by one, the
// zoom's clamps, and the exit zoom when no time is left for it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ClockState.h"
#include "app/input/KeyFixtures.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "menus/MenuScreenFixture.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapScroll.h"
#include "menus/states/MapState.h"
#include "world/areas/GameWaaServices.h"
#include "world/paths/PathComponents.h"

namespace {

using State = MapScroll::State;

// Opens a scrolling map built from this small data set and plays picks, rides and zooms on it
// frame by frame. The fixture loads the data and puts the player in the town, Open pushes the map
// state, and GoTo or Wander then starts a ride that RunTo or a frame loop follows. Where a journey
// ends depends on the teleport request held by the area services, so tests set it before calling
// GoTo. Results are read from the map itself, from the player's stored keys and from the state
// left on top.
constexpr const char* kMapData = R"({
  "waas": {"town": {"parentwaa": "town"}, "mine": {"parentwaa": "mine"}, "camp": {"parentwaa": "camp"}},
  "buckets": {
    "horses": ["horse_biscuit"],
    "map_test": ["background:frontier,2,1", "travelwaa:c_test",
      "town:100,200,town,icon_town,Town,flats", "mine:800,300,mine,icon_mine,Mine,hills",
      "camp:-1,-1,camp,icon_camp,Camp,flats", "secret:500,100,secret,icon_mine,Secret", "obstacle:150,150,260,400"]
  },
  "scripts": {"randomencounter": {"start": [["INCFLAG", "encounters"]]}}
})";

// Keeps the area services as a member and lends them to the global WaaServices for the length of
// one test.
class MapScrollScreen : public menutest::MenuScreenFixture {
 protected:
  void SetUp() override {
    MenuScreenFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this one has to
    // check for it and stop too.
    if (HasFatalFailure()) return;
    RegisterPathComponents();
    RegisterAreaComponents();
    WaaServices::Set(&world);
    render.uiFaderOn = true;  // the interface fade that opens and closes the map settles at once
    ModelManager::Instance().Parse(kMapData, false);
    MPlayer& p = MPlayer::instance();
    p.SetString("map", "map_test");
    p.SetString("location", "town");
    p.SetInt("horse_biscuit", 1);
    // Sets map_town and map_mine. The secret place and the camp get no such key, which is why
    // their icons are expected hidden.
    for (const char* id : {"town", "mine"}) p.SetInt(std::string("map_") + id, 1);
  }
  void TearDown() override {
    // The global pointer must be dropped before the fixture, and world with it, is destroyed.
    WaaServices::Set(nullptr);
    MenuScreenFixture::TearDown();
  }
  // The 8 frames let the opening finish, after which the map takes picks. The result is null if no
  // map came up, so callers assert on it.
  MapScroll* Open() {
    main->PushStateByName("map");
    Frames(8);
    return MapScroll::instance;
  }
  // Null when the current state is not a map state.
  MapState* State_() { return dynamic_cast<MapState*>(sm().state()); }
  // Runs frames until the map reaches the state or one after it (or the limit).
  bool RunTo(MapScroll& map, State s, int limit = 1200) {
    // The map may close and be destroyed during a frame, so the static instance is checked before
    // the reference is touched again. Comparing with >= relies on the order of the State values
    // and lets a short state be passed between two frames.
    for (int i = 0; i < limit && MapScroll::instance; ++i) {
      if (map.state() >= s) return true;
      Frames(1);
    }
    // Covers a state reached in the very last frame; a map that has closed counts as not having
    // got there.
    return MapScroll::instance && map.state() >= s;
  }
  GameWaaServices world;
};

TEST_F(MapScrollScreen, EveryNodeGetsAnIconAndOnlyUnlockedPlacesShow) {
  MapScroll* map = Open();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Top(), "map");
  EXPECT_EQ(map->state(), State::Interactable);
  EXPECT_EQ(map->waaidTravel(), "c_test");
  EXPECT_FLOAT_EQ(map->mapHeight(), 512) << "one row of 512-pixel tiles";
  struct Case {
    const char* waaid;
    bool shown;
  };
  for (const Case& c : {Case{"town", true}, Case{"mine", true}, Case{"secret", false}, Case{"camp", false}}) {
    MapIcon* icon = map->IconForWaaid(c.waaid);
    ASSERT_NE(icon, nullptr) << c.waaid;
    EXPECT_EQ(icon->gameObject().activeSelf(), c.shown) << c.waaid;
  }
  MapIcon* mine = map->IconForWaaid("mine");
  // The data's x of 800 plus 24 gives 824.
  EXPECT_FLOAT_EQ(mine->posWorld().x, 800 + 24) << "x plus half the icon's width";
  // 512 - 300 = 212 turns the data's y into one counted from the bottom, and 48 less gives 164.
  EXPECT_FLOAT_EQ(mine->posWorld().y, 512 - 300 - 48) << "data y counts from the top; the place is the icon's foot";
  // Two 512-pixel tiles side by side make the map 1024 wide, so its middle is 512,256.
  EXPECT_FLOAT_EQ(map->posHome().x, 512) << "with no area loaded, home is the map's middle";
  EXPECT_FLOAT_EQ(map->posHome().y, 256);
}

TEST_F(MapScrollScreen, AMovableIconTakesOnlyAStrictStoredPlace) {
  struct Case {
    const char* stored;
    float x, y;
    const char* what;
  };
  // The camp's own data place is -1,-1, which lands at 23,465. The refused texts must all fall
  // back to exactly that, while 300,200 lands at 324,264.
  const Case cases[] = {{"300,200", 300 + 24, 512 - 200 - 48, "two integers move it"},
                        {"-1,-1", -1 + 24, 512 + 1 - 48, "its own coordinates when nothing else"},
                        {"300, 200", -1 + 24, 512 + 1 - 48, "a blank is refused"},
                        {"3,2,1", -1 + 24, 512 + 1 - 48, "three numbers are refused"},
                        {"12,x", -1 + 24, 512 + 1 - 48, "a word is refused"},
                        {"99999999,5", -1 + 24, 512 + 1 - 48, "a place far off any map is refused"}};
  for (const Case& c : cases) {
    // A place left by the previous case would otherwise decide this one.
    MPlayer::instance().RemoveKey("_movable_map_icon_camp");
    // The "-1,-1" case stores nothing at all, so it covers the missing key.
    if (std::string(c.stored) != "-1,-1") MPlayer::instance().SetString("_movable_map_icon_camp", c.stored);
    MapScroll* map = Open();
    ASSERT_NE(map, nullptr) << c.what;
    MapIcon* camp = map->IconForWaaid("camp");
    ASSERT_NE(camp, nullptr);
    EXPECT_FLOAT_EQ(camp->posWorld().x, c.x) << c.what;
    EXPECT_FLOAT_EQ(camp->posWorld().y, c.y) << c.what;
    // The map has to be gone before the next case, since the following Open must build the icons
    // anew from the changed key.
    map->Close();
    Frames(10);
    ASSERT_EQ(Top(), "gameplay") << c.what;
  }
}

TEST_F(MapScrollScreen, PickingTheOwnPlaceClosesWithoutAJourney) {
  MapScroll* map = Open();
  ASSERT_NE(map, nullptr);
  // The fixture set the player's location to the town, so this picks the place the player is
  // already in.
  map->GoTo(*map->IconForWaaid("town"));
  Frames(1);
  EXPECT_FALSE(map->isTravelling());
  WaaRequest req;
  // The state still answers the request with true; it is the empty request that means nothing is
  // to be loaded.
  ASSERT_TRUE(State_() && State_()->FTryGetWaareq(req));
  EXPECT_TRUE(req.isNone()) << "no travel area load";
  Frames(10);
  EXPECT_EQ(Top(), "gameplay");
  EXPECT_EQ(MPlayer::instance().GetInt("encounters", 0), 0) << "no encounter";
}

TEST_F(MapScrollScreen, AJourneyAsksForTheTravelAreaStopsPartWayAndClosesAfterItsZoom) {
  MapScroll* map = Open();
  ASSERT_NE(map, nullptr);
  // The teleport leads to the same place as the pick, so the trail has no reason to bend.
  world.SetWaareqTeleport(WaaRequest("mine", WaaRequestFlags::None));
  map->GoTo(*map->IconForWaaid("mine"));
  // Read before any frame has run, so GoTo itself must store the travel strings. The region is the
  // last field of the mine's entry in the data.
  EXPECT_EQ(MPlayer::instance().GetStr("travelto", ""), "mine");
  EXPECT_EQ(MPlayer::instance().GetStr("regionto", ""), "hills");
  Frames(1);
  ASSERT_TRUE(map->isTravelling());
  ASSERT_NE(map->trail(), nullptr) << "the horse's trail maker";
  WaaRequest req;
  ASSERT_TRUE(State_()->FTryGetWaareq(req));
  EXPECT_EQ(req.waaid.value_or(""), "c_test");
  EXPECT_EQ(req.flags, WaaRequestFlags::SuppressTitleCard);
  // The request carries the map's own instance id.
  EXPECT_EQ(req.uid, map->GetInstanceID());
  ASSERT_TRUE(RunTo(*map, State::CompletePath)) << static_cast<int>(map->state());
  // The randomencounter script in the test data adds one to this counter, so its value is the
  // number of times the script ran.
  EXPECT_EQ(MPlayer::instance().GetInt("encounters", 0), 1) << "the encounter ran once on the way";
  Frames(1200);
  EXPECT_EQ(Top(), "gameplay") << "the journey closed the map";
}

TEST_F(MapScrollScreen, ATeleportElsewhereBendsTheTrailAndOneToAMovablePlaceMovesItsIcon) {
  struct Case {
    const char* teleport;
    bool fMovesCamp;
  };
  // town_store is no node on this map; it leads to the town through its root area. The camp has no
  // fixed place, so there the icon comes to the trail instead.
  for (const Case& c : {Case{"town_store", false}, Case{"camp", true}}) {
    // Without this, a place stored earlier could satisfy the HasKey check below.
    MPlayer::instance().RemoveKey("_movable_map_icon_camp");
    MapScroll* map = Open();
    ASSERT_NE(map, nullptr);
    world.SetWaareqTeleport(WaaRequest(c.teleport, WaaRequestFlags::None));
    map->GoTo(*map->IconForWaaid("mine"));
    ASSERT_TRUE(RunTo(*map, State::CompletePath)) << c.teleport;
    if (c.fMovesCamp) {
      MapIcon* camp = map->IconForWaaid("camp");
      EXPECT_TRUE(camp->gameObject().activeSelf()) << "shown where the trail stopped";
      EXPECT_TRUE(MPlayer::instance().HasKey("_movable_map_icon_camp")) << "stored as x,y";
      engine::Vec2 cur = map->trail()->posCur();
      // The tolerance leaves room for a place stored in whole numbers.
      EXPECT_NEAR(camp->posWorld().x, cur.x, 1);
    } else {
      EXPECT_EQ(map->posPathEnd().x, map->IconForWaaid("town")->posWorld().x) << "the trail bends back to the town";
    }
    // 25 seconds of frames for the ride to finish, as the next case can open its map only from
    // gameplay.
    Frames(1500);
    ASSERT_EQ(Top(), "gameplay") << c.teleport;
  }
}

TEST_F(MapScrollScreen, AWanderClipsAtTheObstacleAndComesBackToThePicks) {
  MapScroll* map = Open();
  ASSERT_NE(map, nullptr);
  map->Wander();
  EXPECT_TRUE(MPlayer::instance().GetBool("wandering", false));
  EXPECT_EQ(MPlayer::instance().GetStr("regionto", ""), "flats");
  float out = std::hypot(map->posPathEnd().x - map->posPathStart().x, map->posPathEnd().y - map->posPathStart().y);
  // The straight distance from start to end; the small extra absorbs float rounding.
  EXPECT_LE(out, map->wanderRange + 0.01f);
  engine::Vec2 end = map->posPathEnd();
  // The obstacle spans x 150 to 260 and, counted from the top, y 150 to 400, which is 112 to 362
  // from the bottom. The box is drawn in by half a unit so that stopping right on an edge passes.
  // The town's icon stands at 124,264, just left of it.
  EXPECT_FALSE(end.x > 150.5f && end.x < 259.5f && end.y > 112.5f && end.y < 361.5f)
      << "the ride out stops at the mesa beside the town: " << end.x << "," << end.y;
  Frames(2);
  // If the map had never left Interactable, the loop below would end at once and prove nothing.
  ASSERT_NE(map->state(), State::Interactable);
  // RunTo does not fit here, because it also accepts states that come after the one asked for.
  for (int i = 0; i < 2000 && map->state() != State::Interactable; ++i) Frames(1);
  ASSERT_EQ(map->state(), State::Interactable);
  EXPECT_FALSE(map->isTravelling());
  EXPECT_EQ(Top(), "map") << "a wander stays on the map";
}

// Both templates (pointer and controller): the two close buttons are found, show while the map
// takes picks, go while it rides, come back with a wander's return, and each closes the map.
TEST_F(MapScrollScreen, TheCloseButtonsShowOnlyWhileTheMapTakesPicksAndCloseIt) {
  struct Case {
    bool fGamepad;
    bool fAlt;  // which of the two buttons is pressed
  };
  for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.fGamepad ? "map_scrolling_switch" : "map_scrolling") + (c.fAlt ? ", the other button" : ""));
    // Has to be set before Open, since it decides which template the map is made from.
    Gulchward::lastMenuKeyWasFromGamepad = c.fGamepad;
    // Leaves just this opening's messages for the check on missing paths.
    log.clear();
    MapScroll* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(Logged("no object at path")) << "the template names what it holds";
    engine::GameObject* close = map->closeButton.get();
    engine::GameObject* alt = map->closeButtonAlt.get();
    ASSERT_NE(close, nullptr);
    ASSERT_NE(alt, nullptr);
    ASSERT_EQ(map->state(), State::Interactable);
    // Looks at the parents as well, so a button inside a hidden panel would fail.
    EXPECT_TRUE(close->activeInHierarchy());
    EXPECT_TRUE(alt->activeInHierarchy());
    map->Wander();
    Frames(2);
    EXPECT_FALSE(close->activeSelf()) << "no closing mid-ride";
    EXPECT_FALSE(alt->activeSelf());
    for (int i = 0; i < 2000 && map->state() != State::Interactable; ++i) Frames(1);
    ASSERT_EQ(map->state(), State::Interactable);
    EXPECT_TRUE(close->activeSelf()) << "back with the picks";
    engine::Button* button = (c.fAlt ? alt : close)->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // The press takes the map down, so map, close and alt must not be used after the frames below.
    button->Press();
    Frames(8);
    EXPECT_EQ(MapScroll::instance, nullptr) << "the button closed the map";
    EXPECT_EQ(Top(), "gameplay");
  }
  // The flag is static and outlives the test; left on, it would give later tests the controller's
  // template.
  Gulchward::lastMenuKeyWasFromGamepad = false;
}

TEST_F(MapScrollScreen, KeysSteerTheReticleAndZoomWithinTheLimitsAndTheWheelZoomsToo) {
  UseTestMapping({{Key::Map_ScrollRight, engine::KeyCode::RightArrow}, {Key::Map_ZoomIn, engine::KeyCode::Equals},
                  {Key::Map_ZoomOut, engine::KeyCode::Minus}});
  MapScroll* map = Open();
  ASSERT_NE(map, nullptr);
  engine::Vec2 start = map->posReticleMap();
  fake->Hold(engine::KeyCode::RightArrow);
  Frames(30);
  fake->Release(engine::KeyCode::RightArrow);
  // At least 50 units in half a second.
  EXPECT_GT(map->posReticleMap().x, start.x + 50) << "the reticle rides right";
  EXPECT_EQ(map->posReticleMap().y, start.y);
  EXPECT_EQ(map->posGoal().x, map->posReticleMap().x) << "and the view follows it";
  fake->Hold(engine::KeyCode::RightArrow);
  Frames(600);
  fake->Release(engine::KeyCode::RightArrow);
  // 1024 is the full width of the two tiles.
  EXPECT_FLOAT_EQ(map->posReticleMap().x, 1024) << "held against the edge it stays on the map";
  fake->Hold(engine::KeyCode::Equals);
  Frames(120);
  fake->Release(engine::KeyCode::Equals);
  // The goal reaches the limit while the keys are held; the shown zoom follows by a spring and
  // needs the further frames below.
  EXPECT_FLOAT_EQ(map->zoomGoal(), map->zoomMax) << "zooming in stops at the limit";
  Frames(600);
  EXPECT_NEAR(map->zoom(), map->zoomMax, 0.01f) << "the spring brings the view there";
  // A step this large would overshoot, so the goal must be clamped. It is read without running a
  // frame, because the handler changes it directly.
  map->OnZoomScroll({0, -100}, {960, 540});
  EXPECT_FLOAT_EQ(map->zoomGoal(), map->zoomMin) << "the wheel zooms out as far as the limit";
}

TEST_F(MapScrollScreen, TheExitZoomWithNoTimeLeftEndsAtItsGoal) {
  MapScroll* map = Open();
  ASSERT_NE(map, nullptr);
  // A progress computed as elapsed time over this duration would divide by zero, and a zoom that
  // is not a number would spoil the view. With no time left the zoom has to land on its goal in a
  // single frame.
  map->zoomBeforeExitTime = 0;
  world.SetWaareqTeleport(WaaRequest("mine", WaaRequestFlags::None));
  map->GoTo(*map->IconForWaaid("mine"));
  ASSERT_TRUE(RunTo(*map, State::ExitWithZoom, 1500)) << static_cast<int>(map->state());
  Frames(1);
  // With no zoom to wait for, the map may already have closed in that frame, so the instance is
  // fetched again.
  if (MapScroll* m = MapScroll::instance) {
    EXPECT_TRUE(std::isfinite(m->zoom()));
    EXPECT_FLOAT_EQ(m->zoom(), std::clamp(m->zoomGoal(), m->zoomMin, m->zoomMax));
  }
  Frames(30);
  EXPECT_EQ(Top(), "gameplay");
}

}  // namespace
