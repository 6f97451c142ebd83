// Combat actor bodies and grid cells: setup once (the position written every time), facing the
// other grid with and without a rig, the record's position in data depth, the pause, the attack
// position of a cell, and the errors of an actor asked to act without a body.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ClockState.h"
#include "world/actors/Actor.h"
#include "world/actors/GridTile.h"
#include "data/records/MActor.h"
#include "data/player/MPlayer.h"
#include "engine/Engine.h"
#include "engine/anim/SpriteRig.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "script/MEvalContext.h"
#include "world/bodies/BodyBuilder.h"

using engine::Vec3;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// MakeActor refills the same record, tile and rig fields, so they describe the latest actor. The
// rig is set only when one is asked for; a test that passes withRig as false must not read it.
class ActorBodies : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    // The observer is static and captures this fixture, so TearDown has to clear it; left in place
    // it would point at a destroyed test.
    MEvalContext::s_errorObserver = [this](const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override { MEvalContext::s_errorObserver = nullptr; }

  // A tile on one grid and an actor of a record standing on it, with a rig when asked.
  Actor* MakeActor(bool rightSide, bool withRig, const std::string& facingLeft = "0") {
    // The fixture owns the record and the actor holds a plain pointer to it. A second call frees
    // the first record, so a test that runs frames between calls has to destroy the earlier actor
    // first.
    record = std::make_unique<MActor>("gravel_boy", StringMap{});
    record->SetString("facingleft", facingLeft);
    // The offset joins the rig's own local x further down: 5 + 3 = 8, the x the facing test
    // expects.
    record->SetString("xoffset", "3");
    engine::GameObject* tileObject = engine::GameObject::Create("tile");
    // World depth 90 is 60 in the record's data depth, since the two differ by a factor of 1.5.
    tileObject->transform().SetPosition({rightSide ? 700.0f : 300.0f, 0, 90});
    tile = tileObject->AddComponent<GridTile>();
    tile->size = {64, 40};
    tile->rightSide = rightSide;
    engine::GameObject* go = engine::GameObject::Create("gravel");
    if (withRig) {
      engine::GameObject* rigObject = engine::GameObject::Create("rig", &go->transform());
      rigObject->transform().SetLocalPosition({5, 1, 2});
      rig = rigObject->AddComponent<engine::SpriteRig>();
    }
    Actor* actor = go->AddComponent<Actor>();
    actor->actor = record.get();
    // The home and attack positions are read from the actor after it has its tile, so this comes
    // before the line that places the body at posHome.
    actor->gridtile(tile);
    go->transform().SetPosition(actor->posHome);
    return actor;
  }
  void Frames(int n) { driver.Run(n, kFrame); }

  engine::FrameDriver driver;
  std::unique_ptr<MActor> record;
  GridTile* tile = nullptr;
  engine::SpriteRig* rig = nullptr;
  std::vector<std::string> errors;
};

// The tile is 64 wide, so the attack position lies 32 from home: 700 becomes 668 on the right
// grid, 300 becomes 332 on the left.
TEST_F(ActorBodies, ACellsAttackPositionIsHalfACellTowardTheOtherGrid) {
  struct Case {
    bool rightSide;
    float dx;
  } cases[] = {{true, -32}, {false, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rightSide);
    Actor* actor = MakeActor(c.rightSide, false);
    EXPECT_FLOAT_EQ(actor->posAttack.x - actor->posHome.x, c.dx);
    EXPECT_FLOAT_EQ(actor->posHome.z, 90);
  }
}

// The first setup adds the body and reads the default facing; the second one must still write the
// position, which is why the actor is moved and the record's facing changed between the two calls.
TEST_F(ActorBodies, SetupRunsOnceAndWritesThePositionEveryTimeInDataDepth) {
  Actor* actor = MakeActor(true, true);
  actor->Setup();
  ASSERT_NE(actor->bodybuilder(), nullptr) << "a body is added when the template has none";
  EXPECT_TRUE(actor->bodybuilder()->FAnimatorBool("combat", true));
  EXPECT_EQ(actor->headTransform.get(), &actor->transform());
  EXPECT_EQ(record->GetInt("z"), 60);

  // If the second setup read this again, a right-side actor whose pictures face left would need no
  // flip, and the last check would fail.
  record->SetString("facingleft", "1");
  actor->transform().SetPosition({712.7f, 0, 45.9f});
  actor->Setup();
  EXPECT_EQ(record->GetInt("x"), 712);
  EXPECT_EQ(record->GetInt("z"), 30) << "45.9 / 1.5 = 30.6 truncates";
  Frames(1);
  EXPECT_TRUE(rig->flip) << "the default facing read at the first setup stays";
}

// Turning is needed when the pictures' own direction points away from the other grid. The turned
// rig has its whole offset negated, y and depth included: {8, 1, 2} becomes {-8, -1, -2}.
TEST_F(ActorBodies, AnIdleActorFacesTheOtherGridWithTheRigOffsetMirroredWhenTurned) {
  struct Case {
    const char* name;
    bool rightSide;
    const char* facingLeft;
    bool flip;
    Vec3 rigPos;
  } cases[] = {
      {"right grid, pictures face right", true, "0", true, {-8, -1, -2}},
      {"right grid, pictures face left", true, "1", false, {8, 1, 2}},
      {"left grid, pictures face right", false, "0", false, {8, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* actor = MakeActor(c.rightSide, true, c.facingLeft);
    actor->Setup();
    Frames(2);
    EXPECT_EQ(rig->flip, c.flip);
    Vec3 pos = rig->transform().localPosition();
    EXPECT_FLOAT_EQ(pos.x, c.rigPos.x);
    EXPECT_FLOAT_EQ(pos.y, c.rigPos.y);
    EXPECT_FLOAT_EQ(pos.z, c.rigPos.z);
    // The destroy is carried out during the next frame, before the next case replaces the record
    // this actor points to.
    engine::Destroy(actor->gameObject());
    Frames(1);
  }
}

TEST_F(ActorBodies, WithoutARigTheBodysScaleTurnsAndAWalkFacesItsWay) {
  Actor* actor = MakeActor(false, false);
  actor->Setup();
  Frames(1);
  EXPECT_GT(actor->bodybuilder()->transform().localScale().x, 0);
  // At speed 100 three frames cover about 5 of the 200 units, so the body is still walking when
  // its state and scale are checked.
  actor->MoveTo(actor->posHome + Vec3{-200, 0, 0}, 100, std::nullopt, false);
  Frames(3);
  EXPECT_EQ(actor->bodybuilder()->state(), BodyBuilder::State::MoveToPoint);
  EXPECT_LT(actor->bodybuilder()->transform().localScale().x, 0) << "walking left, away from its idle facing";
}

TEST_F(ActorBodies, WhileTheWorldIsPausedNeitherPositionNorFacingIsUpdated) {
  Actor* actor = MakeActor(true, true);
  actor->Setup();
  Frames(1);
  // A failed assertion leaves the test here, before the pause is pushed, so it can't leave the
  // world clock paused for later tests.
  ASSERT_TRUE(rig->flip);
  ClockState::PushPause(ClockState::Clock::World);
  actor->SetFlipped(false);
  // On the left grid, pictures that face right need no flip, so the rig would turn back at once if
  // the pause did not hold it.
  tile->rightSide = false;
  actor->transform().SetPosition({100, 0, 30});
  Frames(3);
  EXPECT_TRUE(rig->flip);
  EXPECT_EQ(record->GetInt("x"), 700);
  ClockState::PopPause(ClockState::Clock::World);
  Frames(1);
  EXPECT_FALSE(rig->flip);
  EXPECT_EQ(record->GetInt("x"), 100);
}

// Setup is deliberately not called, since it would add a body.
TEST_F(ActorBodies, AnActorWithoutABodyReportsEachRequestAndRemovesPropsSilently) {
  Actor* actor = MakeActor(false, false);
  MEvalContextPusher running(std::make_shared<MEvalContext>());  // errors reach the running script's sink
  actor->MoveTo({0, 0, 0}, 100, std::nullopt, true);
  actor->TeleportTo({0, 0, 0}, false);
  actor->Animate("wave", false, false);
  actor->AddProp("hat", "hat_feather");
  actor->AddEmitter("dust", "dust", true);
  actor->SwapSprite("head", "body_head");
  actor->RemoveProp("hat");
  // Seven requests give six reports in call order; RemoveProp adds none. The first three name the
  // game object, the others print empty brackets for this record.
  const std::vector<std::string> expected = {
      "Actor [gravel] was asked to move, but has no BodyBuilder to handle that request!",
      "Actor [gravel] was asked to teleport, but has no BodyBuilder to handle that request!",
      "Actor [gravel] was asked to animate, but has no BodyBuilder to handle that request!",
      "Someone tried to give actor [] prop [hat], but this actor doesn't have a BodyBuilder to add props to!",
      "Someone tried to give actor [] prop [dust], but this actor doesn't have a BodyBuilder to add emitters to!",
      "Someone tried to set actor [] part [head], but this actor doesn't have a BodyBuilder to set parts on!",
  };
  EXPECT_EQ(errors, expected);
}

TEST_F(ActorBodies, TheGridPictureFollowsThePlayersOption) {
  // Only the tile is wanted here; the actor that comes with it plays no part.
  MakeActor(false, false);
  auto* picture = tile->gameObject().AddComponent<engine::SpriteRenderer>();
  tile->sprite = picture;
  for (bool on : {true, false}) {
    MPlayer::instance().showCombatGrid(on);
    tile->RefreshGridVisibility();
    EXPECT_EQ(picture->enabled(), on);
  }
}

}  // namespace
