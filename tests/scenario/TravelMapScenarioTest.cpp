// The travel map in play: M opens the frontier map in town, a pick rides the trail, the coyote
// meets the first ride on the road, turning back bends the trail home, and a later ride reaches
// the canyon; standing one's ground fights the coyote over the map, and the ride ends where the
// fight's end sends the player; a wander rides out and back and stays on the map, whose close
// button goes while it rides and closes it when clicked.

#include "support/ScenarioFixture.h"
#include "app/ClockState.h"
#include "combat/fight/CombatManager.h"
#include "data/records/MActor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapScroll.h"
#include "ui/DialogServices.h"
#include "ui/helpers/Hoofprint.h"

namespace scenario {
namespace {

using State = MapScroll::State;

class TravelMap : public GameScenario {
 protected:
  void IntoTown() {
    NewCharacterToTheClassChoice();
    if (HasFatalFailure()) return;
    ChooseTheFirstClassIntoTown();
    if (HasFatalFailure()) return;
    Frames(30);
  }
  // Picks an option once the page has shown, and waits for the window to close.
  void Answer(const std::string& digit) {
    Frames(90);
    Key(digit, 3);
    EXPECT_TRUE(RunUntil([&] { return !DialogOpen(); }, 240)) << "option " << digit;
  }
  int Prints(MapScroll& map) {
    WaaServices::TravelTrail* trail = map.trail();
    engine::GameObject* go = trail ? trail->object() : nullptr;
    return go ? static_cast<int>(go->GetComponentsInChildren<Hoofprint>(true).size()) : 0;
  }
};

TEST_F(TravelMap, TheFirstRideMeetsTheCoyoteTurningBackRidesHomeALaterRideReachesTheCanyon) {
  IntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.GetStr("map", ""), "map_frontier") << "the town hands out the frontier map";
  (void)player.FTryMapUnlock("bonebrush_canyon");

  MapScroll* map = OpenMap();
  ASSERT_NE(map, nullptr);
  MapIcon* canyon = map->IconForWaaid("bonebrush_canyon");
  ASSERT_NE(canyon, nullptr);
  EXPECT_TRUE(canyon->gameObject().activeSelf()) << "an unlocked place shows";
  EXPECT_TRUE(canyon->isNew() && canyon->isUnvisited());
  EXPECT_EQ(map->posHome().x, map->IconForWaaid("cinder_flats")->transform().localPosition().x) << "home is the town";
  Picture("map_open");

  auto* rect = canyon->GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  {
    engine::Vec3 c[4];
    rect->GetWorldCorners(c);
    engine::Vec2 mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    engine::Graphic* g = engine::EventSystem::instance().Raycast(mid);
    EXPECT_TRUE(g && g->GetComponent<MapIcon>() == canyon) << "the pointer finds the icon on top";
  }
  ClickRect(*rect);
  EXPECT_TRUE(map->isTravelling()) << "a click on a place starts the ride";
  EXPECT_EQ(player.GetStr("travelto", ""), "bonebrush_canyon");
  EXPECT_EQ(player.GetStr("travelfrom", ""), "cinder_flats");

  ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 900)) << "the coyote stops the trail on the way";
  EXPECT_EQ(map->state(), State::PauseAfterEncounterScript);
  ASSERT_NE(map->trail(), nullptr) << "the horse's trail maker";
  engine::Vec2 stop = map->trail()->posCur();
  engine::Vec2 a = map->posPathStart(), b = map->posPathEnd();
  float along = ((stop.x - a.x) * (b.x - a.x) + (stop.y - a.y) * (b.y - a.y)) / ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  EXPECT_GT(along, 0.05f) << "the stop is part of the way";
  EXPECT_LT(along, 0.95f);
  EXPECT_GT(Prints(*map), 0) << "the trail leaves real prints";
  EXPECT_EQ(WaaServices::Instance().Waaid(), "c_desert") << "the travel area loaded under the map";
  Frames(60);
  Picture("map_coyote");

  Answer("2");  // turn back for home
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_flats") && !DialogOpen(); }, 1500)) << Stack();
  EXPECT_EQ(MapScroll::instance, nullptr) << "the map went with its state";
  EXPECT_FALSE(player.HasKey("new_map_locations"));

  map = OpenMap();
  ASSERT_NE(map, nullptr);
  map->GoTo(*map->IconForWaaid("bonebrush_canyon"));
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("bonebrush_canyon") && !DialogOpen(); }, 1500)) << Stack();
  EXPECT_EQ(player.location().value_or(""), "bonebrush_canyon") << "the ride reached the canyon";
}

TEST_F(TravelMap, StandingYourGroundFightsTheCoyoteOverTheMap) {
  IntoTown();
  if (HasFatalFailure()) return;
  (void)MPlayer::instance().FTryMapUnlock("bonebrush_canyon");
  MapScroll* map = OpenMap();
  ASSERT_NE(map, nullptr);
  map->GoTo(*map->IconForWaaid("bonebrush_canyon"));
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 900));
  Answer("1");  // stand your ground
  ASSERT_TRUE(RunUntil([&] { return Top() == "combat"; }, 900)) << Stack();
  EXPECT_NE(Stack().find("map"), std::string::npos) << "the fight runs over the map: " << Stack();
  // The player's fighter outlasts the coyote's bites, so the fight has one end: won.
  ASSERT_TRUE(RunUntil([&] { return CombatManager::instance && CombatManager::instance->ActorAtGridPosition(5); }, 300));
  MActor* fighter = CombatManager::instance->ActorAtGridPosition(5);
  ASSERT_EQ(fighter->id, "player");
  fighter->SetInt("maxhp", 200);
  fighter->SetInt("hp", 200);
  // Every turn, the first action on the first target.
  for (int i = 0; i < 40 && Top() == "combat"; ++i) {
    Key("Return", 3);
    Frames(60);
  }
  ASSERT_NE(Top(), "combat") << "the fight ended";
  // Won, the ride goes on to the canyon.
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && !DialogOpen() && AreaReady("bonebrush_canyon"); }, 1800))
      << Stack() << " " << WaaServices::Instance().Waaid();
  EXPECT_EQ(MPlayer::instance().location().value_or(""), WaaServices::Instance().Waaid()) << "the player stands where the fight's end sent them";
  EXPECT_EQ(MapScroll::instance, nullptr);
}

TEST_F(TravelMap, AWanderRidesOutAndBackAndTheMapStaysOpen) {
  IntoTown();
  if (HasFatalFailure()) return;
  MapScroll* map = OpenMap();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(MPlayer::instance().horseId().value_or(""), "horse_biscuit") << "the town lends a horse";
  ASSERT_NE(map->closeButton.get(), nullptr) << "the map's close button";
  EXPECT_TRUE(map->closeButton->activeInHierarchy());
  EXPECT_FALSE(boot.Logged("no object at path [close]"));
  Key("R");
  EXPECT_TRUE(map->isTravelling());
  EXPECT_FALSE(map->closeButton->activeSelf()) << "no closing while riding";
  EXPECT_TRUE(MPlayer::instance().GetBool("wandering", false));
  float out = std::hypot(map->posPathEnd().x - map->posPathStart().x, map->posPathEnd().y - map->posPathStart().y);
  EXPECT_LE(out, map->wanderRange + 0.01f) << "a wander rides at most its range";
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 900)) << "the wander meets the script at its end";
  Answer("1");
  ASSERT_TRUE(RunUntil([&] { return map->state() == State::Interactable; }, 900)) << static_cast<int>(map->state());
  EXPECT_EQ(Top(), "map") << "a wander returns to the map";
  int prints = Prints(*map);
  EXPECT_GT(prints, 0);
  EXPECT_TRUE(map->closeButton->activeSelf()) << "back on the map, it can close again";
  Key("M");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 300)) << Stack();

  // Its close button, clicked, closes it too.
  Frames(30);
  map = OpenMap();
  ASSERT_NE(map, nullptr);
  auto* close = map->closeButton->GetComponent<engine::RectTransform>();
  ASSERT_NE(close, nullptr);
  ClickRect(*close);
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 300)) << Stack();
  EXPECT_EQ(MapScroll::instance, nullptr);
}

}  // namespace
}  // namespace scenario
