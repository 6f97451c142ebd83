// The player on the demo's street by simulated input, end to end through the real area, element
// set, walkable mesh, path finder, physics triggers and script runner: walking left into the
// store door's trigger runs the door's script and loads the store; clicking the deputy walks
// there around the crate and opens the conversation; a trigger the player stays in does not run
// again, and a click on an element whose trigger already holds the player runs it at once.

#include <gtest/gtest.h>

#include <algorithm>

#include "data/records/MWaa.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "engine/physics/BoxCollider.h"
#include "support/FakeDialogServices.h"
#include "world/elements/Element.h"
#include "world/player/PlayerTestFixture.h"

using namespace playertest;

namespace {

class PlayerOnTheStreet : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    DialogServices::Set(&dialogs);
    ASSERT_NE(MakePlayer(), nullptr);
    Waa::TeleportToWaa("cinder_flats", false);
    Follow(40);
    ASSERT_EQ(waa->waaid(), "cinder_flats");
  }
  void TearDown() override {
    DialogServices::Set(nullptr);
    PlayerFixture::TearDown();
  }
  // Frames in which gameplay hands the pending teleport to the area, until done says stop.
  template <typename Done>
  int FollowUntil(int limit, Done done) {
    for (int i = 1; i <= limit; ++i) {
      state->request = Waa::waareqTeleport();
      Frames(1);
      if (done()) return i;
    }
    return limit;
  }
  void Follow(int n) {
    FollowUntil(n, [] { return false; });
  }
  Element& Named(const std::string& id) {
    Element* element = waa->ElementForId(id);
    EXPECT_NE(element, nullptr) << id;
    return *element;
  }
  // How often a window was handed a line that ends in the text (SAY, RIGHTSAY and the rest).
  int Said(const std::string& text) const {
    return static_cast<int>(std::count_if(dialogs.handled.begin(), dialogs.handled.end(), [&](const std::string& h) {
      return h.size() >= text.size() && h.compare(h.size() - text.size(), text.size(), text) == 0;
    }));
  }

  FakeDialogServices dialogs;
};

TEST_F(PlayerOnTheStreet, WalkingLeftIntoTheStoreDoorsTriggerRunsItsScriptAndLoadsTheStore) {
  engine::BoxCollider* trigger = Named("store_door").trigger();
  ASSERT_NE(trigger, nullptr);
  const engine::Bounds door = trigger->bounds();
  const float z = std::min(door.center.z, 384 - player->playerSize.y / 2 - 1);
  Place({door.max().x + 60, 0, z});
  Frames(2);
  ASSERT_EQ(waa->waaid(), "cinder_flats") << "the player starts outside the trigger";

  keys->Hold(KeyCode::LeftArrow);
  FollowUntil(300, [&] { return Waa::waareqTeleport().waaid == std::optional<std::string>("cinder_store"); });
  keys->ReleaseAll();
  const WaaRequest request = Waa::waareqTeleport();
  EXPECT_GT(Pos().x, door.min().x - player->playerSize.x / 2) << "the script ran as the player entered";
  EXPECT_NEAR(request.pos.x, 200, 0.01f) << "where the door's script puts the player";
  EXPECT_NEAR(request.pos.z, 225, 0.01f);
  FollowUntil(60, [&] { return waa->waaid() == "cinder_store" && !waa->isLoading(); });
  EXPECT_EQ(waa->waaid(), "cinder_store");
}

TEST_F(PlayerOnTheStreet, ClickingTheDeputyWalksAroundTheCrateAndOpensTheConversation) {
  const engine::Bounds crate = Named("crate").coll()->bounds();
  Element& deputy = Named("deputy");
  Place({700, 0, 60});  // the straight line to the deputy crosses the crate
  Frames(2);
  ASSERT_LT(Pos().x, crate.min().x) << "the crate stands between the start and the deputy";
  ASSERT_GT(deputy.transform().position().x, crate.max().x);

  waa->OnShootElement(deputy);
  Frames(1);
  ASSERT_TRUE(player->FIsPathReady());
  EXPECT_GE(player->path()->points.size(), 3u) << "the straight line is blocked: the route turns";

  bool fThroughCrate = false;
  const int frames = FollowUntil(900, [&] {
    const Vec3 p = Pos();
    fThroughCrate |= p.x > crate.min().x && p.x < crate.max().x && p.z > crate.min().z && p.z < crate.max().z;
    return Said("Deputy Quill, at your service. Mostly.") > 0;
  });
  EXPECT_LT(frames, 900);
  EXPECT_EQ(Said("Deputy Quill, at your service. Mostly."), 1);
  EXPECT_FALSE(fThroughCrate);
  EXPECT_EQ(player->state(), PlayerController::State::Stand);
  EXPECT_EQ(player->idLastScriptTrigger(), std::optional<std::string>("deputy"));

  // Standing on: the dialog shows the script, so the same trigger does nothing more.
  dialogs.open[DialogServices::Window::Main] = "deputy_quill";
  waa->OnShootElement(deputy);
  Frames(30);
  EXPECT_EQ(Said("Deputy Quill, at your service. Mostly."), 1);

  // Once the dialog has closed, a click while the trigger holds the player runs it at once.
  dialogs.open.clear();
  waa->OnShootElement(deputy);
  Frames(1);
  EXPECT_EQ(Said("Deputy Quill, at your service. Mostly."), 2);
}

TEST_F(PlayerOnTheStreet, LeavingATriggerTellsThePopupAndForgetsTheLastScript) {
  Element& deputy = Named("deputy");
  waa->OnShootElement(deputy);
  FollowUntil(900, [&] { return player->idLastScriptTrigger().has_value(); });
  ASSERT_TRUE(player->idLastScriptTrigger().has_value());
  dialogs.calls.clear();
  player->RequestMoveToPoint(Vec3{300, 0, 60});
  Follow(240);
  EXPECT_FALSE(player->idLastScriptTrigger().has_value());
  EXPECT_EQ(std::count(dialogs.calls.begin(), dialogs.calls.end(), "OnPlayerExitTrigger"), 1);
}

TEST_F(PlayerOnTheStreet, AnotherElementsTriggerOnARouteDoesNotRunItsDialogButWalkingInByKeysDoes) {
  const engine::BoxCollider* trigger = Named("dry_well").trigger();
  ASSERT_NE(trigger, nullptr);
  const engine::Bounds well = trigger->bounds();
  const char* line = "The well is bone dry. A bucket swings on its rope, empty.";

  // A route to a point beyond the well brushes its trigger on the way round: its dialog does not run.
  Place({well.min().x - 40, 0, well.center.z});
  Frames(2);
  player->RequestMoveToPoint(Vec3{well.max().x + 40, 0, well.center.z});
  FollowUntil(240, [&] { return player->state() == PlayerController::State::Stand; });
  EXPECT_GT(Pos().x, well.max().x) << "the route went past the well";
  EXPECT_EQ(Said(line), 0);

  // Walking into it by the keys runs it.
  Place({well.min().x - 40, 0, well.center.z});
  Frames(2);
  keys->Hold(KeyCode::RightArrow);
  Follow(60);
  keys->ReleaseAll();
  EXPECT_EQ(Said(line), 1);
}

TEST_F(PlayerOnTheStreet, APopupRunsOnTheWayAndAPopupOfTheRoutesOwnElementEndsTheWalk) {
  ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_FIXTURES_DIR) + "/data/player_popups.json", false));
  MWaa::MElement* stored = ModelManager::GetWaa("cinder_flats")->ElementForId("dry_well");
  ASSERT_NE(stored, nullptr);
  stored->SetString("script", "well_popup");
  Waa::ForceNextTeleport();
  FollowUntil(40, [&] { return !waa->isLoadingOrGoingToLoad(); });
  Follow(2);
  Element& well = Named("dry_well");
  ASSERT_EQ(well.script, std::optional<std::string>("well_popup"));
  const engine::Bounds bounds = well.trigger()->bounds();
  const char* line = "A dry well. Nothing down there.";

  // Another element's popup on the way runs, and the walk goes on.
  Place({bounds.min().x - 40, 0, bounds.center.z});
  Frames(2);
  player->RequestMoveToPoint(Vec3{bounds.max().x + 80, 0, bounds.center.z});
  FollowUntil(120, [&] { return Said(line) > 0; });
  EXPECT_EQ(Said(line), 1);
  EXPECT_EQ(player->state(), PlayerController::State::PathWalk);
  FollowUntil(240, [&] { return player->state() == PlayerController::State::Stand; });
  EXPECT_GT(Pos().x, bounds.max().x + 70) << "the walk reached its goal";

  // The route's own element: its popup stops the walk where the trigger begins.
  dialogs.handled.clear();
  Place({bounds.max().x + 200, 0, bounds.center.z});
  Frames(2);
  waa->OnShootElement(well);
  FollowUntil(240, [&] { return Said(line) > 0; });
  EXPECT_EQ(Said(line), 1);
  EXPECT_EQ(player->state(), PlayerController::State::Stand);
}

}  // namespace
