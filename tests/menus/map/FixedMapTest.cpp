// The fixed map on the demo's own template over the mine's survey: one icon per unlocked place,
// placed on the fitted picture; the new mark blinks, an unvisited one stays lit; the reticle
// starts at home, moves with the scroll keys, stays on the picture, focuses the icon within reach
// and spins only then; Map_Select rides there: the travel strings are set, the map closes and
// "randomencounter" runs.

#include <gtest/gtest.h>

#include <memory>

#include "app/ClockState.h"
#include "app/input/KeyFixtures.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "menus/MenuScreenFixture.h"
#include "menus/map/Map.h"
#include "menus/map/MapIcon.h"
#include "world/areas/GameWaaServices.h"
#include "world/scene/Rotator.h"

namespace {

constexpr const char* kMineData = R"({
  "buckets": {"map_cave": ["background:mine_survey", "shaft:150,120,shaft,icon_mine,Shaft,hills",
                           "trail:560,400,town,icon_town,Town,flats", "hidden:300,300,hidden,icon_camp,Hidden"]},
  "scripts": {"randomencounter": {"start": [["INCFLAG", "rides"]]}}
})";

class FixedMap : public menutest::MenuScreenFixture {
 protected:
  void SetUp() override {
    MenuScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterAreaComponents();
    WaaServices::Set(&world);
    UseTestMapping({{Key::Map_ScrollRight, engine::KeyCode::RightArrow}, {Key::Map_ScrollUp, engine::KeyCode::UpArrow},
                    {Key::Map_Select, engine::KeyCode::Return}});
    ModelManager::Instance().Parse(kMineData, false);
    MPlayer& p = MPlayer::instance();
    p.SetString("map", "map_cave");
    p.SetString("location", "shaft");
    (void)p.FTryMapUnlock("shaft");
    (void)p.FTryMapUnlock("trail");
    p.SetMapLocationVisited("shaft");
    p.RemoveKey("new_map_locations");
    p.AddToArray("new_map_locations", "trail");
  }
  void TearDown() override {
    WaaServices::Set(nullptr);
    MenuScreenFixture::TearDown();
  }
  Map* Screen() { return engine::SceneGraph::instance().FindObjectOfType<Map>(); }
  MapIcon* Icon(Map& map, const std::string& waaid) {
    for (const auto& ref : map.icons())
      if (MapIcon* icon = ref.get(); icon && icon->waaid() == waaid) return icon;
    return nullptr;
  }
  GameWaaServices world;
};

TEST_F(FixedMap, UnlockedPlacesShowMarkedAndTheReticlePicksOneByKeys) {
  main->PushStateByName("map");
  Frames(3);
  ASSERT_EQ(Top(), "map");
  EXPECT_EQ(render.blur, 1) << "a fixed map blurs the world";
  Map* map = Screen();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->icons().size(), 2u) << "a place that is not unlocked gets no icon";
  MapIcon* trail = Icon(*map, "town");
  MapIcon* shaft = Icon(*map, "shaft");
  ASSERT_TRUE(trail && shaft);
  EXPECT_TRUE(trail->isNew() && trail->isUnvisited());
  EXPECT_FALSE(shaft->isUnvisited());
  EXPECT_FALSE(shaft->newLabel->activeSelf()) << "a visited place shows no mark";
  // The new mark blinks: on for half a second, off for a quarter.
  bool seenOn = false, seenOff = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    (trail->newLabel->activeSelf() ? seenOn : seenOff) = true;
  }
  EXPECT_TRUE(seenOn && seenOff);
  EXPECT_GT(trail->posWorld().x, shaft->posWorld().x) << "placed on the picture from its pixels";
  EXPECT_LT(trail->posWorld().y, shaft->posWorld().y) << "y counted from the picture's top";

  // The reticle rides right and up towards the trail's icon until it focuses it, and spins then.
  engine::GameObject* reticle = map->reticle.get();
  ASSERT_NE(reticle, nullptr);
  auto* rotator = reticle->GetComponent<Rotator>();
  ASSERT_NE(rotator, nullptr);
  for (int i = 0; i < 600 && map->iconNearReticle() != trail; ++i) {
    engine::Vec3 r = reticle->transform().position(), t = trail->transform().position();
    if (r.x < t.x) fake->Hold(engine::KeyCode::RightArrow); else fake->Release(engine::KeyCode::RightArrow);
    if (r.y < t.y) fake->Hold(engine::KeyCode::UpArrow); else fake->Release(engine::KeyCode::UpArrow);
    Frames(1);
  }
  fake->Release(engine::KeyCode::RightArrow);
  fake->Release(engine::KeyCode::UpArrow);
  Frames(1);
  ASSERT_EQ(map->iconNearReticle(), trail) << "the icon within reach is focused";
  EXPECT_TRUE(rotator->rotating);
  EXPECT_NEAR(trail->transform().localScale().x, map->focusedIconScale, 1e-4) << "and shown larger";
  Tap(engine::KeyCode::Return);
  Frames(2);
  MPlayer& p = MPlayer::instance();
  EXPECT_EQ(p.GetStr("travelto", ""), "town");
  EXPECT_EQ(p.GetStr("travelfrom", ""), "shaft");
  EXPECT_EQ(p.GetStr("regionto", ""), "flats");
  EXPECT_EQ(p.GetInt("rides", 0), 1) << "the ride's script ran";
  EXPECT_EQ(Top(), "gameplay") << "the pick closed the map";
}

TEST_F(FixedMap, HeldAgainstAnEdgeTheReticleStaysOnThePicture) {
  main->PushStateByName("map");
  Frames(3);
  Map* map = Screen();
  ASSERT_NE(map, nullptr);
  engine::GameObject* reticle = map->reticle.get();
  ASSERT_NE(reticle, nullptr);
  fake->Hold(engine::KeyCode::RightArrow);
  Frames(600);
  fake->Release(engine::KeyCode::RightArrow);
  auto* rt = map->mapImage->GetComponent<engine::RectTransform>();
  engine::Vec3 local = rt->transform().InverseTransformPoint(reticle->transform().position());
  EXPECT_NEAR(local.x, rt->rect().x + rt->rect().width, 0.01f) << "on the right edge, not past it";
  engine::Vec3 before = reticle->transform().position();
  Frames(30);
  EXPECT_EQ(reticle->transform().position().x, before.x) << "no key held, no move";
  EXPECT_FALSE(reticle->GetComponent<Rotator>()->rotating) << "nothing within reach at the edge";
}

}  // namespace
