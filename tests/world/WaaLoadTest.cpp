// Area requests and loads on the demo content: one load per request, forced reloads and data
// reloads, the teleport API with saved locations, the fader bookkeeping of restarted loads, the
// edges on 4:3 and 16:9 screens, touch surfaces, start position, music and ambience, and names
// from data that name nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "data/records/MWaa.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "world/WaaTestFixture.h"
#include "world/areas/WaaToucher.h"
#include "world/elements/Element.h"
#include "world/paths/GulPath.h"
#include "world/paths/PathQueries.h"
#include "world/paths/Pathing.h"
#include "engine/render/SpriteRenderer.h"

using namespace waatest;
using engine::Vec3;

namespace {

// Drives area loads through the state's request and counts the finished loads and the data reloads
// by their events. Tests either put a request into the state themselves or call FollowTeleport,
// after which the teleport API's pending request is handed over before each frame. A load starts
// when the request differs from the one last served, which is why many tests pass a new number.
class WaaLoad : public WaaFixture {
 protected:
  void SetUp() override {
    WaaFixture::SetUp();
    // This event also fires at the end of a load whose area is unknown, so the counter tells of
    // finished loads and not of areas built.
    Waa::onWaaLoaded.Subscribe([this](Waa&) { ++loads; });
    Waa::onWaaReloading.Subscribe([this](Waa&) { ++reloadings; });
  }
  // The state hands over the pending teleport request, as gameplay does.
  void FollowTeleport() { teleport = true; }
  // Steps one frame at a time, so the pending teleport request is copied anew before each frame. A
  // change made through the teleport API reaches the state with the next frame.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (teleport) state->request = Waa::waareqTeleport();
      WaaFixture::Frames(1);
    }
  }
  int loads = 0, reloadings = 0;
  // Once set it stays set for the test, and each frame then replaces whatever request the state
  // held.
  bool teleport = false;
};

// The request is an area plus a number. Ten frames with the same pair give one load. Forcing
// raises the number from 0 to 1, which differs from the pair last served and gives the second
// load.
TEST_F(WaaLoad, OneLoadPerRequestOverTenFramesAndForceNextTeleportLoadsAgain) {
  FollowTeleport();
  Waa::TeleportToWaa("cinder_flats", false);
  Frames(10);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(waa->waaid(), "cinder_flats");
  EXPECT_EQ(MPlayer::instance().GetStr("location"), "cinder_flats");
  EXPECT_EQ(player.loaded, 1);

  Waa::ForceNextTeleport();
  Frames(10);
  EXPECT_EQ(loads, 2) << "a new request number loads the same area again";

  // TeleportToWaa resets the number, so a force before choosing the area is lost.
  Waa::ForceNextTeleport();
  // The force before it made the number 2, but choosing the area puts it back to 0. The last load
  // served was number 1, so 0 still counts as new and the third load follows.
  Waa::TeleportToWaa("cinder_flats", false);
  Frames(10);
  EXPECT_EQ(loads, 3) << "number 0 differs from the last number 1";
  // The area and number 0 are now the same as in the last load, so nothing happens.
  Waa::TeleportToWaa("cinder_flats", false);
  Frames(10);
  EXPECT_EQ(loads, 3);
}

// The overload with two numbers takes a script depth, so 40 becomes z = 40 * 1.5 = 60. The
// overload with a vector uses all three coordinates as they are, including the height.
TEST_F(WaaLoad, TeleportWithPointPlacesThePlayerAtScriptDepthTimesOnePointFive) {
  FollowTeleport();
  Waa::TeleportWithPoint("cinder_store", 100, 40, true);
  // The pending request can be read before a frame has run. The last argument shows up in it as
  // the Save flag.
  WaaRequest req = Waa::waareqTeleport();
  EXPECT_TRUE(req.F(WaaRequestFlags::PlayerPosition));
  EXPECT_TRUE(req.F(WaaRequestFlags::Save));
  Frames(10);
  EXPECT_EQ(loads, 1);
  EXPECT_FLOAT_EQ(player.pos.x, 100);
  EXPECT_FLOAT_EQ(player.pos.z, 60);

  Waa::TeleportWithPoint("cinder_flats", Vec3{12.5f, 3, 7.25f}, false);
  Frames(10);
  EXPECT_FLOAT_EQ(player.pos.x, 12.5f);
  EXPECT_FLOAT_EQ(player.pos.y, 3);
  EXPECT_FLOAT_EQ(player.pos.z, 7.25f);
}

// The text is an area name alone, or a name with exactly two whole numbers, x and script depth.
// Anything else leaves the pending request as it was.
TEST_F(WaaLoad, SavedLocationsParseStrictly) {
  struct Case {
    const char* text;
    const char* waaid;  // the pending area after it, starting from "cinder_store"
    bool position;
    Vec3 pos;
    bool logged;
  };
  // A depth of 20 gives z = 20 * 1.5 = 30. Fractions, trailing letters, one or three numbers and
  // unknown areas are refused with a log line. An empty text changes nothing either, but without a
  // line.
  const Case cases[] = {
      {"cinder_flats", "cinder_flats", false, {}, false},
      {"cinder_flats,10,20", "cinder_flats", true, {10, 0, 30}, false},
      {"cinder_flats,-4,0", "cinder_flats", true, {-4, 0, 0}, false},
      {"cinder_flats,1.5,20", "cinder_store", false, {}, true},
      {"cinder_flats,10,2x", "cinder_store", false, {}, true},
      {"cinder_flats,10", "cinder_store", false, {}, true},
      {"cinder_flats,1,2,3", "cinder_store", false, {}, true},
      {"nowhere_at_all", "cinder_store", false, {}, true},
      {"", "cinder_store", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Gives each row the same pending area to start from. The log is cleared after this call, so
    // only what the parsing says is counted.
    Waa::TeleportToWaa("cinder_store", false);
    log.clear();
    Waa::TeleportToSavedWaa(c.text);
    WaaRequest req = Waa::waareqTeleport();
    EXPECT_EQ(req.waaid.value_or(""), c.waaid);
    EXPECT_EQ(req.F(WaaRequestFlags::PlayerPosition), c.position);
    // Coordinates are compared only where the row expects a position, as the request need not hold
    // a meaningful one otherwise.
    if (c.position) {
      EXPECT_FLOAT_EQ(req.pos.x, c.pos.x);
      EXPECT_FLOAT_EQ(req.pos.z, c.pos.z);
    }
    EXPECT_EQ(!log.empty(), c.logged);
  }
}

TEST_F(WaaLoad, AnUnknownAreaIsLoggedOnceAndTheLoadStillCoversPlacesAndUncovers) {
  Request("cinder_flats");
  Frames(10);
  ASSERT_EQ(loads, 1);
  Request("no_such_area", WaaRequestFlags::PlayerPosition, 1);
  // The area cannot be built, but the request's position must still be applied to the player.
  state->request->pos = {5, 0, 9};
  Frames(10);
  // The failed load runs to its end and counts like any other. If it stopped halfway, the cover
  // would stay over the screen.
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(waa->waaid(), "cinder_flats") << "the old area stays";
  EXPECT_FLOAT_EQ(player.pos.x, 5);
  EXPECT_EQ(Count("[no_such_area]"), 1);
  // Another number makes this a new load of the same unknown name, which must not be logged again.
  Request("no_such_area", WaaRequestFlags::None, 2);
  Frames(10);
  EXPECT_EQ(Count("[no_such_area]"), 1) << "once per name";
  // Both fade counts are back at zero, so each cover pushed during the failed loads was taken off.
  EXPECT_EQ(fades.fadeWorld, 0);
  EXPECT_EQ(fades.fadeUI, 0);
}

TEST_F(WaaLoad, SoundsTheAreaNamesThatNoPackHoldsAreToldOnce) {
  // Adds a small area for this test whose data mixes a sound that exists with two that do not.
  ModelManager::Instance().Parse(R"({"waas": {"quiet_gulch": {"width": 1, "music": "no_such_tune",
      "ambientsound1": "wind", "ambientsound2": "no_such_breeze"}}})", true);
  struct Case {
    const char* name;
    int lines;
  };
  // The existing sound has its own row with no lines, so a message about each sound regardless of
  // its presence would fail here.
  const Case cases[] = {{"music named [no_such_tune]", 1}, {"ambient sound named [no_such_breeze]", 1}, {"[wind]", 0}};
  for (int load = 0; load < 2; ++load) {
    // The loop index is the request number, so the second pass is a real second load. The counts
    // stay the same because each missing name is told once.
    Request("quiet_gulch", WaaRequestFlags::None, load);
    Frames(5);
    ASSERT_TRUE(waa->isLoaded());
    for (const Case& c : cases) EXPECT_EQ(Count(c.name), c.lines) << c.name << ", load " << load;
  }
}

// The area is 2 * 1024 = 2048 wide and 384 deep. Each coordinate is brought to the nearest limit
// on its own.
TEST_F(WaaLoad, ASavedPositionOutsideTheAreaIsBroughtInsideItsEdges) {
  struct Case {
    const char* saved;
    float x, z;  // where the player stands
    int lines;
  };
  // Script depth is multiplied by 1.5 before the limits apply: 100 becomes 150, and 256 becomes
  // exactly 384, which still counts as inside and logs nothing. Two coordinates outside give one
  // line, not two.
  const Case cases[] = {
      {"bonebrush_canyon,999999,-999999", 2048, 0, 1},
      {"bonebrush_canyon,-999999,999999", 0, 384, 1},
      {"bonebrush_canyon,-40,100", 0, 150, 1},
      {"bonebrush_canyon,100,100", 100, 150, 0},
      {"bonebrush_canyon,2048,256", 2048, 384, 0},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    log.clear();
    Waa::TeleportToSavedWaa(c.saved);
    WaaRequest req = Waa::waareqTeleport();
    // Without a new number the rows after the first could be taken for the request already served,
    // as they name the same area.
    req.uid = ++uid;  // a new load each time
    state->request = req;
    Frames(5);
    ASSERT_TRUE(waa->isLoaded()) << c.saved;
    EXPECT_FLOAT_EQ(player.pos.x, c.x) << c.saved;
    EXPECT_FLOAT_EQ(player.pos.z, c.z) << c.saved;
    EXPECT_EQ(Count("lies outside the area"), c.lines) << c.saved;
  }
}

// The flag is dropped from the request the area keeps. Otherwise the plain request at the end
// would differ from the kept one and cause one more load.
TEST_F(WaaLoad, ForceReloadReloadsAndIsNeverKept) {
  Request("cinder_flats");
  Frames(5);
  ASSERT_EQ(loads, 1);
  Request("cinder_flats", WaaRequestFlags::ForceReload);
  Frames(1);
  EXPECT_FALSE(waa->m_waareqCur.F(WaaRequestFlags::ForceReload));
  EXPECT_EQ(loads, 2) << "a cover that is on at once lets the load end in its frame";
  // The state still holds the forced request, so this frame loads once more. A caller has to
  // replace the request after one frame to avoid a load in each.
  Frames(1);
  EXPECT_EQ(loads, 3) << "each frame's forced request reloads";
  Request("cinder_flats");
  Frames(5);
  EXPECT_EQ(loads, 3);
}

// A raised load count of the data asks for a reload of the current area. Before the first load
// there is none, so the count may change without effect.
TEST_F(WaaLoad, ADataReloadReloadsAtThePlayersPositionAndNeverBeforeAnyLoad) {
  state->request.reset();
  ModelManager::Instance().IncrementLoadCount();
  Frames(5);
  EXPECT_EQ(reloadings, 0) << "nothing to reload before the first load";
  EXPECT_EQ(loads, 0);

  Request("cinder_flats");
  Frames(5);
  ASSERT_EQ(loads, 1);
  // The player is moved away from the area's start position, 300 and 180, so the checks below can
  // tell staying in place from being placed at the start.
  player.pos = {777, 0, 33};
  ModelManager::Instance().IncrementLoadCount();
  // True at once, before a frame has run, so other code can hold back as soon as the data has
  // changed.
  EXPECT_TRUE(waa->isLoadingOrGoingToLoad());
  Frames(5);
  EXPECT_EQ(reloadings, 1);
  EXPECT_EQ(loads, 2);
  EXPECT_FLOAT_EQ(player.pos.x, 777);
  EXPECT_FLOAT_EQ(player.pos.z, 33);
  // One change of the count gives one reload. Further frames must not repeat it.
  Frames(5);
  EXPECT_EQ(reloadings, 1);

  // Without a player the area's start position is used.
  WaaPlayer::Set(nullptr);
  ModelManager::Instance().IncrementLoadCount();
  Frames(5);
  EXPECT_EQ(reloadings, 2);
  EXPECT_EQ(loads, 3);
}

// Start position, music with its volume, ambience and mixer come from the area's record. The
// request here carries no position, so the record's is used.
TEST_F(WaaLoad, TheRecordsStartPositionMusicAmbienceAndMixer) {
  Request("cinder_flats");
  Frames(5);
  EXPECT_FLOAT_EQ(player.pos.x, 300);
  EXPECT_FLOAT_EQ(player.pos.z, 180);
  SoundPlayer* sp = SoundPlayer::instance();
  EXPECT_EQ(sp->musicName(sp->currentMusicIndex()), "town_theme");
  EXPECT_NEAR(sp->musicSource(sp->currentMusicIndex())->volume, 0.8f, 1e-5f);
  EXPECT_EQ(sp->ambientName(0).value_or(""), "wind");
  // The second ambient slot is empty, as opposed to holding an empty name.
  EXPECT_FALSE(sp->ambientName(1).has_value());
  EXPECT_EQ(Waa::mixerSnapshot, "");

  Request("cinder_store");
  Frames(5);
  EXPECT_EQ(Waa::mixerSnapshot, "interior");
  EXPECT_NEAR(sp->musicSource(sp->currentMusicIndex())->volume, 0.5f, 1e-5f);

  // The player's own music and mixer win wherever the player is.
  MPlayer::instance().SetString("music", "wind");
  MPlayer::instance().SetString("mixer", "mine");
  // No new request is made here, so the player's settings take effect in a loaded area without
  // another load.
  Frames(2);
  EXPECT_EQ(sp->musicName(sp->currentMusicIndex()), "wind");
  EXPECT_EQ(Waa::mixerSnapshot, "mine");
}

// Both surfaces reach 256 past each edge, from -256 to 2304, even on the side with a wall.
TEST_F(WaaLoad, TouchSurfacesSpanTheEdgesAndWalkThePlayer) {
  Request("bonebrush_canyon");
  Frames(5);
  engine::GameObject* ground = engine::GameObject::Find("Waa/elements/ground_toucher");
  engine::GameObject* wall = engine::GameObject::Find("Waa/elements/wall_toucher");
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(wall, nullptr);
  auto* g = ground->GetComponent<WaaToucher>();
  auto* w = wall->GetComponent<WaaToucher>();
  ASSERT_EQ(g->points.size(), 4u);
  EXPECT_FLOAT_EQ(g->points[0].x, -256);
  EXPECT_FLOAT_EQ(g->points[1].x, 2048 + 256);
  // The ground surface is turned 90 degrees about x, so its flat y of 384 is the depth of the
  // floor.
  EXPECT_FLOAT_EQ(g->points[2].y, 384);
  EXPECT_FLOAT_EQ(w->points[2].y, 1000);
  EXPECT_NEAR(ground->transform().localEulerAngles().x, 90, 1e-3);
  // One behind the floor's end at 384. The wall surface leans by the camera's tilt of 12 degrees.
  EXPECT_FLOAT_EQ(wall->transform().localPosition().z, 385);
  EXPECT_NEAR(wall->transform().localEulerAngles().x, waa->cameraTilt, 1e-3);
  EXPECT_NEAR(waa->cameraTilt, 12, 1e-3);
  // Invoking the event directly tests the link from the surface to the player without any real
  // input.
  g->onTouch.Invoke(Vec3{640, 0, 100});
  ASSERT_EQ(player.moves.size(), 1u);
  EXPECT_FLOAT_EQ(player.moves[0].x, 640);

  // An area that hides the player has no surfaces, and a touch moves nobody.
  ModelManager::GetWaa("c_desert")->SetString("hideplayer", "1");
  Request("c_desert");
  Frames(5);
  EXPECT_EQ(engine::GameObject::Find("Waa/elements/ground_toucher"), nullptr);
  // Calls the handler although no surface exists, to show that the handler itself also leaves a
  // hidden player alone.
  waa->OnTouchGround({1, 0, 1});
  EXPECT_EQ(player.moves.size(), 1u);
}

// An open side is widened by 256 on a 4:3 screen and in proportion to the aspect otherwise: 1280 /
// 720 * 256 / 1.33333 is about 341.33. The walled left side stays at 0.
TEST_F(WaaLoad, EdgesOfAWidthTwoAreaOnFourByThreeAndSixteenByNine) {
  struct Case {
    int w, h;
    float widen;
  };
  for (Case c : {Case{1024, 768, 256.0f}, Case{1280, 720, 1280.0f / 720.0f * 256 / 1.33333f}}) {
    SCOPED_TRACE(c.w);
    auto renderer = engine::Renderer::CreateOffscreen(c.w, c.h);
    ASSERT_NE(renderer, nullptr);
    // Rendering once sets the screen size that the load then measures, so it has to come before
    // the request.
    engine::RenderPipeline::RenderCameras(*renderer);
    // Forces a load for each screen, as the same area may already be loaded with the edges of the
    // last one. The plain request after one frame ends the reloading.
    Request("bonebrush_canyon", WaaRequestFlags::ForceReload);  // walled on the left only
    Frames(1);
    Request("bonebrush_canyon");
    Frames(5);
    EXPECT_FLOAT_EQ(waa->leftEdge, 0);
    EXPECT_FLOAT_EQ(waa->rightEdge, 2048);
    EXPECT_FLOAT_EQ(waa->leftGeom, 0);
    EXPECT_NEAR(waa->rightGeom, 2048 + c.widen, 1e-2);
    EXPECT_FLOAT_EQ(waa->leftGeom16by9, 0);
    EXPECT_NEAR(waa->rightGeom16by9, 2048 + 341.33417f, 1e-3) << "the 16:9 values whatever the screen";
    // The camera's view starts at the left edge of the area.
    ASSERT_NE(waa->worldCamera.get(), nullptr);
    engine::Vec3 s = waa->worldCamera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 0, 2);
    // Releases the renderer and the pipeline's state before the next screen size is set up.
    renderer.reset();
    engine::RenderPipeline::Reset();
  }
}

// Each request abandons the load before it while the cover is still closing. Pushes made by
// abandoned loads have to be remembered, or their fader would never open again.
TEST_F(WaaLoad, ARestartWithTheOtherFaderEndsWithEveryPushPopped) {
  fades.on = false;  // the covers settle only once the test says so
  Request("cinder_flats");
  Frames(3);
  EXPECT_EQ(fades.fadeWorld, 1);
  EXPECT_TRUE(waa->isLoading());
  Request("cinder_store", WaaRequestFlags::FadeUI);
  Frames(3);
  EXPECT_EQ(fades.fadeWorld, 1) << "the abandoned push stays counted";
  EXPECT_EQ(fades.fadeUI, 1) << "the other fader is pushed, not waited for in vain";
  // Back to the world fader, which still holds the first push. That one is used again, so the
  // count stays at 1 instead of growing to 2.
  Request("cinder_flats", WaaRequestFlags::None, 5);
  Frames(3);
  EXPECT_EQ(fades.fadeWorld, 1) << "pushed once while in flight";
  fades.on = true;
  Frames(3);
  EXPECT_FALSE(waa->isLoading());
  // Only the last of the three requests finishes, and it pops the pushes of the abandoned ones
  // along with its own.
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(fades.fadeWorld, 0);
  EXPECT_EQ(fades.fadeUI, 0);
  EXPECT_EQ(waa->cFaderPushesUI() + waa->cFaderPushesWorld(), 0);
}

// The request asks for no particular fader. As the interface is hidden already, the load pushes
// that one and leaves the world's alone. The push counters keep the total, while fadeUI is what is
// still held.
TEST_F(WaaLoad, AnAlreadyCoveredInterfaceIsTheFaderUsed) {
  fades.HideUIImmediately();
  Request("cinder_flats");
  Frames(3);
  EXPECT_EQ(fades.pushesUI, 1);
  EXPECT_EQ(fades.pushesWorld, 0);
  EXPECT_EQ(fades.fadeUI, 0) << "popped at the end";
}

// The area's edges bound the path finder. Before a load there are none, which the query reports as
// no value.
TEST_F(WaaLoad, ThePathFinderKeepsToTheLoadedAreasEdges) {
  PathQueriesPhysics queries;
  EXPECT_FALSE(queries.AreaEdges()) << "no area loaded yet";
  Request("bonebrush_canyon");
  Frames(5);
  std::optional<engine::Vec2> edges = queries.AreaEdges();
  ASSERT_TRUE(edges);
  EXPECT_EQ(*edges, engine::Vec2(0, 2048));
  struct Case {
    const char* what;
    Vec3 goal;
    bool route;  // whether a route must be found; any route found stays within the edges
  };
  // Only the inner goal must have a route. Goals 52 past the right edge and 40 past the left one
  // may give none, but any route found must stay between 0 and 2048.
  const Case cases[] = {
      {"a goal inside the area", {1000, 0, 100}, true},
      {"a goal beyond the right edge", {2100, 0, 100}, false},
      {"a goal beyond the left edge", {-40, 0, 100}, false},
  };
  for (const Case& c : cases) {
    std::optional<GulPath> path = Pathing::instance().PathFind({500, 0, 100}, c.goal, 2);
    if (c.route) {
      EXPECT_TRUE(path) << c.what;
    }
    if (!path) continue;
    for (const Vec3& p : path->points) {
      EXPECT_GE(p.x, edges->x - 0.0001f) << c.what;
      EXPECT_LE(p.x, edges->y + 0.0001f) << c.what;
    }
  }
}

// Goes through the services interface instead of the area itself, to show that both speak of the
// same object and the same pending request.
TEST_F(WaaLoad, TheAreaServicesAnswerForTheRealArea) {
  WaaServices& services = WaaServices::Instance();
  EXPECT_TRUE(services.FExists());
  EXPECT_EQ(services.AreaObject(), &waa->gameObject());
  // A vector position is used as it is, so z stays 60. The saved text at the end goes through the
  // script depth rule: 10 * 1.5 = 15.
  services.TeleportWithPoint("cinder_flats", {40, 0, 60}, false);
  EXPECT_EQ(services.WaareqTeleport().waaid.value_or(""), "cinder_flats");
  FollowTeleport();
  Frames(5);
  EXPECT_EQ(services.Waaid(), "cinder_flats");
  EXPECT_FALSE(services.FIsLoadingOrGoingToLoad());
  // The save system's area text carries the player's position.
  std::optional<engine::Vec3> position = services.PlayerPosition();
  ASSERT_TRUE(position);
  EXPECT_FLOAT_EQ(position->x, 40);
  EXPECT_FLOAT_EQ(position->z, 60);
  services.TeleportToSavedWaa("cinder_store,100,10");
  EXPECT_EQ(services.WaareqTeleport().waaid.value_or(""), "cinder_store");
  EXPECT_FLOAT_EQ(services.WaareqTeleport().pos.z, 15);
}

}  // namespace

namespace {

// The area's initscript raises the counter on each load, and the stored script uses the same one:
// the first load adds 2, the second adds 1.
TEST_F(WaaLoad, AreaScriptsRunAroundTheBuildAndThePostTransitionScriptOnce) {
  EXPECT_FALSE(MPlayer::instance().GetBool("visited_cinder_flats"));
  Waa::RunAfterNextTransition(std::string("cinder_flats_init"), std::nullopt);
  Request("cinder_flats");
  Frames(5);
  EXPECT_TRUE(MPlayer::instance().GetBool("visited_cinder_flats")) << "onenter";
  EXPECT_EQ(MPlayer::instance().GetInt("cinder_flats_loads"), 2) << "initscript and the post-transition script";
  // The stored script is cleared once it has run, which is what keeps the second load from running
  // it again.
  EXPECT_FALSE(Waa::scriptRunAfterTransition.has_value());
  Request("cinder_flats", WaaRequestFlags::None, 1);
  Frames(5);
  EXPECT_EQ(MPlayer::instance().GetInt("cinder_flats_loads"), 3) << "the stored script ran once";
}

// With no area, overlays and the title card count as suppressed, while darkness and map
// suppression are false. The same questions are then asked of a dark interior and an outdoor area.
TEST_F(WaaLoad, AreaQuestionsWithAndWithoutAnArea) {
  EXPECT_FALSE(waa->isDark());
  EXPECT_TRUE(waa->hideOverlays()) << "true with no area";
  EXPECT_TRUE(waa->suppressTitleCard()) << "true with no area";
  EXPECT_FALSE(waa->suppressMap());
  Request("old_tick_mine");
  Frames(5);
  EXPECT_TRUE(waa->isDark());
  EXPECT_TRUE(waa->isInterior);
  EXPECT_FALSE(waa->noLantern());
  EXPECT_FALSE(waa->hideOverlays());
  EXPECT_FALSE(waa->suppressTitleCard());
  ASSERT_NE(waa->letterbox.get(), nullptr);
  EXPECT_TRUE(waa->letterbox->activeSelf()) << "curtains indoors";
  // The area alone does not suppress its title card, as checked above, so the flag of this request
  // is what changes the answer.
  Request("old_tick_mine", WaaRequestFlags::SuppressTitleCard, 1);
  Frames(5);
  EXPECT_TRUE(waa->suppressTitleCard()) << "the request keeps the title card away";
  Request("cinder_flats");
  Frames(5);
  EXPECT_FALSE(waa->letterbox->activeSelf()) << "no curtains outdoors without foregroundcurtains";
}

}  // namespace

namespace {

// The demo's doors, the well and the furniture that stands on the ground: each shows a picture,
// and the record's depth keeps it on the floor (a depth past 256 would hang it up the back wall,
// off the floor the player walks on).
TEST_F(WaaLoad, TheDemosDoorsAndFurnitureStandOnTheFloor) {
  const struct {
    const char* waaid;
    const char* element;
  } cases[] = {{"cinder_flats", "store_door"}, {"cinder_flats", "saloon_door"}, {"cinder_flats", "well"},
               {"cinder_store", "exit"},
               {"thirsty_mule", "exit"},       {"thirsty_mule", "safe"},        {"thirsty_mule", "piano"},
               {"old_tick_mine", "locked_door"}};
  for (const auto& c : cases) {
    // Rows in a row with the same area make the same request, so the area stays loaded and only
    // another element is looked up.
    Request(c.waaid);
    Frames(5);
    Element* element = waa->ElementForId(c.element);
    ASSERT_NE(element, nullptr) << c.waaid << " " << c.element;
    engine::GameObject* visual = element->visual();
    ASSERT_NE(visual, nullptr) << c.element;
    auto* sprite = visual->GetComponentInChildren<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr) << c.element;
    // The lowest point of the picture may lie up to 4 above the floor. Pictures reaching below it
    // pass as well.
    EXPECT_LE(sprite->boundsMin().y, 4.0f) << c.waaid << " " << c.element << " hangs above the floor";
  }
}

}  // namespace

// The title's area read ahead piece by piece (one a call on no budget) builds in the first frame
// behind the cover, where reading in its own frames takes one more or several, and builds the same elements
// from the same pictures; the read-ahead serves one load, and an unknown area has nothing to read.
TEST_F(WaaLoad, AnAreaReadAheadBuildsInItsFirstFrameBehindTheCover) {
  auto renderer = engine::Renderer::CreateOffscreen(640, 360);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(waa->FReadAhead("no_such_area", 0));
  EXPECT_TRUE(waa->FReadAhead("", 0));
  struct Case {
    const char* what;
    bool readAhead;
  };
  // The last row follows the one that read ahead. It takes two frames or more again only if the
  // load before used up what had been read.
  const Case cases[] = {
      {"reading in the load's own frames", false}, {"read ahead", true}, {"a second load reads again", false}};
  int32_t uid = 0;
  size_t elements = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readAhead) {
      // Starts at 1 so that the call which reports the end is counted too. The limit of 100 ends
      // the loop if reading never finishes.
      int calls = 1;
      while (!waa->FReadAhead("title_screen", 0) && calls < 100) ++calls;
      EXPECT_GT(calls, 5) << "one piece a call: the pictures, each element's template, the scenery";
      EXPECT_TRUE(waa->FReadAhead("title_screen", 0)) << "done stays done until a load uses it";
    }
    Request("title_screen", WaaRequestFlags::None, ++uid);
    const int frames = FramesUntilLoaded();
    if (c.readAhead)
      EXPECT_EQ(frames, 1);
    else
      EXPECT_GE(frames, 2) << "reading (in a frame or more) and the build";
    EXPECT_EQ(waa->waaid(), "title_screen");
    // The first case, without reading ahead, sets the number of elements the other cases have to
    // match.
    if (elements == 0) elements = waa->m_mpStrElement.size();
    EXPECT_EQ(waa->m_mpStrElement.size(), elements);
    Element* sign = waa->ElementForId("new_game");
    ASSERT_NE(sign, nullptr);
    auto* board = sign->GetComponentInChildren<engine::SpriteRenderer>();
    ASSERT_NE(board, nullptr);
    EXPECT_NE(board->sprite, nullptr) << "the sign's picture, read ahead or not";
  }
  // Guards the comparison above, which would prove little if the area had built no elements or
  // only a few.
  EXPECT_GT(elements, 5u);
  renderer.reset();
  engine::RenderPipeline::Reset();
}

// Every area of the demo reads ahead without a word in the log: a template's texts that name
// objects (a grid tile's "sprite", a tracker's "spriteRenderer") are not taken for pictures.
TEST_F(WaaLoad, EveryDemoAreaReadsAheadWithoutMissingPictures) {
  auto renderer = engine::Renderer::CreateOffscreen(640, 360);
  ASSERT_NE(renderer, nullptr);
  for (const char* id : {"title_screen", "cinder_flats", "thirsty_mule", "bonebrush_canyon", "old_tick_mine", "c_mine"}) {
    SCOPED_TRACE(id);
    // Each area starts with an empty log, so a message is reported under the area that caused it.
    log.clear();
    int calls = 1;
    while (!waa->FReadAhead(id, 1000) && calls < 100) ++calls;
    EXPECT_EQ(calls, 1) << "a budget of a second reads it all in one call";
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
  }
  renderer.reset();
  engine::RenderPipeline::Reset();
}
