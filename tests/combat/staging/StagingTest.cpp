// The fight's staging commands in the running game, in the Gravel Boys' fight with nobody acting
// on their own: the goals of the walks and jumps, what a queue waits for (a projectile's landing,
// an animation, not a walk to a point), where projectiles fly, ripples, particle bursts and
// sprite swaps, and a picture sequence of a thrown stick of dynamite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "combat/fight/CombatManager.h"
#include "combat/projectiles/Projectile.h"
#include "combat/staging/CombatStaging.h"
#include "data/player/MPlayer.h"
#include "data/records/MActor.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"
#include "render/Ripple.h"
#include "render/particles/BeamEmitter.h"
#include "render/particles/SpriteParticle.h"
#include "render/UpRender.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "support/BootedGame.h"
#include "support/GameLookups.h"
#include "world/WaaServices.h"
#include "world/actors/Actor.h"
#include "world/actors/GridTile.h"
#include "world/bodies/BodyBuilder.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;
using engine::Vec3;

class Staging : public gametest::BootedGame {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartGame("gulch_staging_", kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(NewGameFromTheTitle());
    WaaServices::Instance().TeleportWithPoint("cinder_flats", {300, 0, 150}, false);
    ASSERT_TRUE(RunUntil([&] { return gametest::FAreaReadyNow("cinder_flats"); }, 1500)) << gametest::StateStack();
    CloseDialogs();
    // The Gravel Boys' fight, in which nobody acts unless a test says so.
    ScriptContext ctx("gravel_boys", "fight", &MPlayer::instance(), nullptr, nullptr, false);
    ASSERT_FALSE(ctx.isError);
    ctx.RunState("fight");
    Describe();
    ASSERT_TRUE(RunUntil([&] {
      return CombatManager::instance && CombatManager::instance->state() >= CombatManager::State::NextTurn &&
             gametest::FAreaReadyNow("c_desert") && !ScriptQueue::hasQueue();
    }, 2400)) << gametest::StateStack();
    cm = CombatManager::instance;
    RunUntil([] { return false; }, 5);
  }
  // Nobody acts on their own.
  virtual void Describe() {
    for (int cell : {11, 12}) CombatManager::AddCombatantProperty(cell, "ai", "");
  }
  MActor* At(int cell) { return cm->ActorAtGridPosition(cell); }
  engine::GameObject* Body(int cell) { return cm->ActorBody(At(cell)->GetStr(MActor::ACTORID_KEY)); }
  Actor* ActorOf(int cell) { return Body(cell)->GetComponent<Actor>(); }
  Vec3 Pos(int cell) { return Body(cell)->transform().position(); }
  Vec3 Stand(int cell) { return cm->GridTileObject(cell)->GetComponent<GridTile>()->standPosition(); }
  // A command as a combat script of me (against target) gives it; true when the fight took it.
  bool Give(int me, int target, MCommand::Op op, const std::string& args) {
    std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(me), target > 0 ? At(target) : nullptr);
    MCommand cmd(op, args.empty() ? std::vector<std::string>{} : std::vector<std::string>{args});
    return cm->HandleCommand(*ectx, cmd);
  }
  // Commands queued one after another in one context of me against target, as QUEUE does.
  std::shared_ptr<MEvalContext> Queue(int me, int target, const std::vector<std::pair<MCommand::Op, std::string>>& cmds) {
    std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(me), target > 0 ? At(target) : nullptr);
    for (const auto& [op, args] : cmds) {
      MCommand cmd(op, args.empty() ? std::vector<std::string>{} : std::vector<std::string>{args});
      ScriptQueue::StartOrAppendQueue(cmd.CmdQueuify(), ectx);
    }
    return ectx;
  }
  static Projectile* Flying() { return engine::SceneGraph::instance().FindObjectOfType<Projectile>(); }
  static double World() { return ClockState::T(ClockState::Clock::World); }

  CombatManager* cm = nullptr;
};

void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01) << what;
  EXPECT_NEAR(got.y, want.y, 0.01) << what;
  EXPECT_NEAR(got.z, want.z, 0.01) << what;
}

TEST_F(Staging, WalksAndJumpsGoWhereTheScriptSays) {
  ASSERT_NE(ActorOf(5)->bodybuilder(), nullptr);
  struct Row {
    const char* what;
    int me, target;
    MCommand::Op op;
    const char* args;
    std::function<Vec3()> goal;
  };
  const Row rows[] = {
      {"to a point: the depth is times 1.5", 5, 0, MCommand::TELEPORTTO, "100,20", [] { return Vec3{100, 0, 30}; }},
      {"in front of a target to the right", 5, 11, MCommand::TELEPORTTOTARGET, "",
       [&] { return Pos(11) + Vec3{-(25 + 35), 0, -5}; }},
      {"home again, without the depth offset", 5, 0, MCommand::TELEPORTHOME, "", [&] { return Stand(5); }},
      {"in front of a target to the left", 11, 5, MCommand::TELEPORTTOTARGET, "", [&] { return Pos(5) + Vec3{25 + 35, 0, -5}; }},
      {"a melee distance given", 12, 5, MCommand::TELEPORTTOTARGET, "10", [&] { return Pos(5) + Vec3{25 + 10, 0, -5}; }},
      {"beside a cell: the mover left of 13 stops left of it", 5, 0, MCommand::TELEPORTTOSPACE, "13,10",
       [&] { return Stand(13) + Vec3{-10, 0, -5}; }},
      {"beside a cell, from its right", 11, 0, MCommand::TELEPORTTOSPACE, "4,10", [&] { return Stand(4) + Vec3{10, 0, -5}; }},
  };
  for (const Row& r : rows) {
    const Vec3 goal = r.goal();
    EXPECT_TRUE(Give(r.me, r.target, r.op, r.args)) << r.what;
    Frames(2);
    ExpectNear(Pos(r.me), goal, r.what);
  }
  // The target's own front edge counts.
  Give(11, 0, MCommand::TELEPORTHOME, "");
  Frames(2);
  At(11)->SetInt("frontoffset", 40);
  const Vec3 target = Pos(11);
  Give(5, 11, MCommand::MOVETOTARGET, "");
  ExpectNear(ActorOf(5)->bodybuilder()->currentMoveRequest().posGoal, target + Vec3{-(40 + 35), 0, -5}, "walk to the target");
  ASSERT_TRUE(RunUntil([&] { return ActorOf(5)->bodybuilder()->state() == BodyBuilder::State::Idle; }, 600));
  ExpectNear(Pos(5), target + Vec3{-(40 + 35), 0, -5}, "walked there");
  Give(5, 0, MCommand::MOVETO, "100,20,512");
  EXPECT_FLOAT_EQ(ActorOf(5)->bodybuilder()->currentMoveRequest().speed, 512);
  ExpectNear(ActorOf(5)->bodybuilder()->currentMoveRequest().posGoal, {100, 0, 30}, "MOVETO 100, 20");
  ASSERT_TRUE(RunUntil([&] { return ActorOf(5)->bodybuilder()->state() == BodyBuilder::State::Idle; }, 600));
  Give(5, 0, MCommand::MOVEHOME, "");
  ExpectNear(ActorOf(5)->bodybuilder()->currentMoveRequest().posGoal, Stand(5), "MOVEHOME");
  // Wrong arguments move nobody.
  ASSERT_TRUE(RunUntil([&] { return ActorOf(5)->bodybuilder()->state() == BodyBuilder::State::Idle; }, 600));
  for (const char* args : {"100", ""}) {
    EXPECT_TRUE(Give(5, 0, MCommand::TELEPORTTO, args));
    EXPECT_TRUE(Give(5, 0, MCommand::TELEPORTTOSPACE, args));
  }
  EXPECT_TRUE(Give(5, 0, MCommand::TELEPORTTOSPACE, "100"));  // no such tile
  EXPECT_TRUE(Give(5, 0, MCommand::TELEPORTTOTARGET, ""));    // no target
  Frames(2);
  ExpectNear(Pos(5), Stand(5), "nobody moved");
}

TEST_F(Staging, AQueueWaitsForTheLandingAndTheAnimationButNotForAWalkToAPoint) {
  // The dynamite from 12 to the player: the damage lands with it, distance over speed later.
  const int hp0 = At(5)->hp();
  Queue(12, 5, {{MCommand::FIREPROJECTILE, "dynamite_stick"}, {MCommand::DAMAGETARGET, "2"}});
  ASSERT_TRUE(RunUntil([] { return Flying() != nullptr; }, 5));
  Projectile* p = Flying();
  const double tFired = World();
  const double flight = (p->posTo() - p->posFrom()).Length() / 300.0;
  ASSERT_GT(flight, 0.5);
  ASSERT_TRUE(RunUntil([&] { return At(5)->hp() != hp0; }, 900));
  // The World clock steps by the combat speed: the damage comes in the frame of the landing or
  // the next, never before.
  const double step = ClockState::Dt(ClockState::Clock::World);
  EXPECT_GE(World() - tFired, flight - 1e-6) << "the damage waits for the landing";
  EXPECT_LE(World() - tFired, flight + 2 * step + 1e-6) << "and no longer";
  EXPECT_EQ(At(5)->hp(), hp0 - 2);

  // An animation holds the queue until it has played; a walk to a point does not.
  struct Row {
    const char* what;
    MCommand::Op op;
    const char* args;
    bool fWaits;
  } rows[] = {
      {"ANIMATE", MCommand::ANIMATE, "swing", true},
      {"ANIMATESNAP", MCommand::ANIMATESNAP, "throw", true},
      {"MOVETO", MCommand::MOVETO, "300,40", false},
      {"an animation the body lacks", MCommand::ANIMATE, "somersault", false},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(RunUntil([&] { return !ScriptQueue::hasQueue() && ActorOf(11)->bodybuilder()->state() == BodyBuilder::State::Idle; }, 900));
    Give(11, 0, MCommand::TELEPORTHOME, "");
    Frames(2);
    const int hp = At(5)->hp();
    Queue(11, 5, {{r.op, r.args}, {MCommand::DAMAGETARGET, "1"}});
    Frames(3);
    EXPECT_EQ(At(5)->hp() == hp, r.fWaits) << r.what;
    ASSERT_TRUE(RunUntil([&] { return At(5)->hp() != hp; }, 600)) << r.what;
  }
}

TEST_F(Staging, ProjectilesFlyFromTheHandToTheTargetOrToThePlayersCell) {
  // From an AI actor without a target: nothing.
  EXPECT_TRUE(Give(12, 0, MCommand::FIREPROJECTILE, "dynamite_stick"));
  Frames(1);
  EXPECT_EQ(Flying(), nullptr);
  // A target: from the mover's hand to the target's aim point, tilted like the view.
  EXPECT_TRUE(Give(12, 5, MCommand::FIREPROJECTILE, "dynamite_stick,fronthand,0,4"));
  Projectile* p = Flying();
  ASSERT_NE(p, nullptr);
  BodyBuilder* thrower = ActorOf(12)->bodybuilder();
  ExpectNear(p->posFrom(), thrower->PosProjectileSource(std::string("fronthand"), {0, 4, 0}), "from the hand");
  ExpectNear(p->posTo(), ActorOf(5)->bodybuilder()->PosProjectileTarget(), "to the target's aim");
  EXPECT_GT(p->posFrom().y, Pos(12).y + 50) << "a hand is well above the feet";
  engine::Camera* cam = RenderServices::Instance().WorldCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(p->transform().eulerAngles().x, cam->transform().eulerAngles().x, 0.5) << "tilted like the camera";
  EXPECT_EQ(p->gameObject().name(), "dynamite_stick");
  ASSERT_TRUE(RunUntil([] { return Flying() == nullptr; }, 900)) << "it goes once its blast has ended";

  // The player aims at a cell, even an empty one; a name that is neither record nor template
  // flies the default projectile.
  At(5)->SetInt("playercontrolled", 1);
  cm->SetState(CombatManager::State::PlayerInput);
  cm->SelectGridpos(15);
  cm->SetState(CombatManager::State::PlayerAction);
  ASSERT_EQ(At(15), nullptr);
  EXPECT_TRUE(Give(5, 0, MCommand::FIREPROJECTILE, "no_such_thing"));
  p = Flying();
  ASSERT_NE(p, nullptr);
  ExpectNear(p->posTo(), Stand(15), "to the empty cell");
  EXPECT_EQ(p->gameObject().name(), "projectile_default");
}

TEST_F(Staging, RipplesBurstsAndSpriteSwapsFindTheirActorOrCell) {
  Ripple* ripple = Ripple::instance();
  ASSERT_NE(ripple, nullptr);
  auto rippledAt = [&](Vec3 at) {
    for (const Ripple::Record& rec : ripple->records())
      if (rec.t0 >= World() - 0.001 && (rec.pos - at).Length() < 0.05f) return true;
    return false;
  };
  BodyBuilder* bb = ActorOf(11)->bodybuilder();
  const Vec3 up = bb->transform().localToWorldMatrix().MultiplyVector({0, 50, 0});
  EXPECT_TRUE(Give(11, 0, MCommand::RIPPLE, "me,ripple_shot,0,50"));
  EXPECT_TRUE(rippledAt(bb->PosProjectileTarget() + up)) << "50 along the body's own up axis from its aim point";
  EXPECT_TRUE(Give(11, 0, MCommand::RIPPLE, "12,ripple_shot"));
  EXPECT_TRUE(rippledAt(ActorOf(12)->bodybuilder()->PosProjectileTarget())) << "the actor on a cell";
  EXPECT_TRUE(Give(11, 0, MCommand::RIPPLE, "16,ripple_shot"));
  EXPECT_TRUE(rippledAt(Stand(16))) << "an empty cell's tile";

  // A burst starts an emitter of the record where the actor's body or the cell's tile stands,
  // which ends by itself.
  auto emitters = [](engine::GameObject& object) {
    const BodyBuilder* b = object.GetComponentInChildren<BodyBuilder>(true);
    const Vec3 at = b ? b->transform().position() : object.transform().position();
    size_t n = 0;
    for (engine::GameObject* root : engine::SceneGraph::instance().roots())
      if (root->GetComponent<SpriteParticle>() && (root->transform().position() - at).Length() < 1) ++n;
    return n;
  };
  const size_t target0 = emitters(*Body(5)), self0 = emitters(*Body(11));
  EXPECT_TRUE(Give(11, 5, MCommand::PARTICLEBURST, "target,dust"));
  EXPECT_EQ(emitters(*Body(5)), target0 + 1);
  EXPECT_EQ(emitters(*Body(11)), self0);
  EXPECT_TRUE(Give(11, 0, MCommand::PARTICLEBURST, "17,dust"));
  EXPECT_EQ(emitters(*cm->GridTileObject(17)), 1u);
  for (const char* args : {"dust", "99,dust", "nobody,dust"}) EXPECT_TRUE(Give(11, 0, MCommand::PARTICLEBURST, args)) << args;
  EXPECT_EQ(emitters(*Body(11)), self0) << "nothing found, nothing started";
  ASSERT_TRUE(RunUntil([&] { return emitters(*Body(5)) == target0 && emitters(*cm->GridTileObject(17)) == 0; }, 300))
      << "the bursts end and go";

  // Sprite swaps of a named actor's body part.
  auto sprite = [&](int cell) {
    const BodyBuilder::PartData* part = ActorOf(cell)->bodybuilder()->PartDataFor("body");
    return part && part->sprend && part->sprend->sprite ? part->sprend->sprite->name() : std::string();
  };
  const std::string plain = sprite(12);
  for (const char* args : {"me,body", "target,body,npc_gravel_boy_sooty", "combat,body,npc_gravel_boy_sooty"})
    EXPECT_TRUE(Give(12, 0, MCommand::SWAPSPRITE, args)) << args;
  EXPECT_EQ(sprite(12), plain) << "a missing image, a missing actor and a record that is no actor change nothing";
  EXPECT_TRUE(Give(12, 0, MCommand::SWAPSPRITE, "me,body,npc_gravel_boy_sooty"));
  EXPECT_EQ(sprite(12), "npc_gravel_boy_sooty");
  EXPECT_TRUE(Give(11, 12, MCommand::SWAMPSPRITE, "target,body," + plain));
  EXPECT_EQ(sprite(12), plain);
}

TEST_F(Staging, APictureSequenceShowsTheThrownDynamiteRiseAndFall) {
  ASSERT_TRUE(RunUntil([&] { return !RenderServices::Instance().FIsFading(); }, 300));
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  ASSERT_NE(renderer, nullptr);
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  ASSERT_NE(camera, nullptr);
  auto window = [&](Vec3 world) {
    const Vec3 screen = camera->WorldToScreenPoint(world);
    return std::pair<int, int>{static_cast<int>(screen.x * kWidth / UpRender::renderWidth()),
                               static_cast<int>((UpRender::renderHeight() - screen.y) * kHeight / UpRender::renderHeight())};
  };
  auto darkAround = [&](std::pair<int, int> at, int half) {
    int n = 0;
    for (int y = at.second - half; y <= at.second + half; ++y)
      for (int x = at.first - half; x <= at.first + half; ++x)
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
          const engine::Pixel p = renderer->ReadPixel(x, y);
          n += p.r < 90 && p.g < 90 && p.b < 90 ? 1 : 0;
        }
    return n;
  };
  Queue(12, 5, {{MCommand::FIREPROJECTILE, "dynamite_stick"}});
  ASSERT_TRUE(RunUntil([] { return Flying() != nullptr; }, 5));
  Projectile* p = Flying();
  const std::string pictures = std::string(GULCH_RUNTIME_DIR) + "/../scenario";
  std::filesystem::create_directories(pictures);
  const double flight = (p->posTo() - p->posFrom()).Length() / 300.0;
  const double t0 = World();
  std::vector<std::pair<int, int>> seen;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(RunUntil([&] { return World() - t0 >= flight * i / 4; }, 600));
    Frames(1);  // the picture of this frame is composed at its end
    const std::pair<int, int> at = window(p->transform().position());
    seen.push_back(at);
    EXPECT_TRUE(renderer->SavePng(pictures + "/dynamite_" + std::to_string(i) + ".png"));
    EXPECT_GT(darkAround(at, 10), 4) << "the stick is drawn where it flies";
  }
  // Right to left, and in the middle frame higher on the screen than the straight line between
  // the other two: the arc.
  EXPECT_GT(seen[0].first, seen[1].first);
  EXPECT_GT(seen[1].first, seen[2].first);
  EXPECT_LT(seen[1].second, (seen[0].second + seen[2].second) / 2 - 20);
}

TEST_F(Staging, ThePlayersSkillAndItemScriptsStageTheirActionAndComeHome) {
  struct Row {
    const char* script;
    int damage;
  } rows[] = {{"c_attack_melee", 3}, {"c_attack_ranged", 4}, {"c_throw_dynamite", 6},
              {"c_haymaker", 5},     {"c_hex", 2},           {"c_quickdraw", 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    At(11)->hp(At(11)->maxhp());
    At(11)->RemoveKey("corpse");
    const int hp = At(11)->hp();
    const Vec3 start = Pos(5);
    float farthest = 0;
    cm->QueueScript(r.script, At(5), At(11));
    cm->UpdateEvents();
    ASSERT_TRUE(RunUntil([&] {
      farthest = std::max(farthest, (Pos(5) - start).Length());
      return !ScriptQueue::hasQueue() && ActorOf(5)->bodybuilder()->state() == BodyBuilder::State::Idle;
    }, 1200));
    EXPECT_EQ(At(11)->hp(), hp - r.damage);
    ExpectNear(Pos(5), Stand(5), "back home");
    if (std::string(r.script) != "c_attack_ranged" && std::string(r.script) != "c_throw_dynamite") {
      EXPECT_GT(farthest, 20) << "it moved to act";
    }
  }
}

// The Gravel Boys against the pardner, everybody acting by the demo's own scripts.
class StagedFight : public Staging {
 protected:
  void Describe() override {
    CombatManager::RemoveCombatant("player");
    CombatManager::AddCombatant("pardner_dusty_0", 6);
  }
};

TEST_F(StagedFight, TheDemosFightersWalkSwingThrowAndShoot) {
  const Vec3 home11 = Stand(11);
  float farthest = 0;
  bool dynamite = false, beam = false, sooty = false;
  auto look = [&] {
    farthest = std::max(farthest, std::fabs(Pos(11).x - home11.x));
    for (engine::GameObject* root : engine::SceneGraph::instance().roots()) {
      if (!root->GetComponent<Projectile>()) continue;
      dynamite = dynamite || root->name() == "dynamite_stick";
      beam = beam || (root->name() == "pistol_shot" && !root->GetComponentsInChildren<BeamEmitter2>(true).empty());
    }
    // The beam leaves its projectile to stand on its own.
    if (engine::SceneGraph::instance().FindObjectOfType<BeamEmitter2>()) beam = true;
    const BodyBuilder::PartData* part = ActorOf(12)->bodybuilder()->PartDataFor("body");
    sooty = sooty || (part && part->sprend && part->sprend->sprite && part->sprend->sprite->name() == "npc_gravel_boy_sooty");
    return dynamite && beam && sooty && farthest > 100;
  };
  EXPECT_TRUE(RunUntil(look, 3600)) << "dynamite " << dynamite << ", beam " << beam << ", sooty " << sooty
                                    << ", the front Gravel Boy walked " << farthest;
  const auto& log = cm->logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "A Gravel Boy lights a stick of dynamite."), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Dusty Pete fires."), log.end());
  // The front Gravel Boy walks back home after his swing.
  EXPECT_TRUE(RunUntil([&] { return !ScriptQueue::hasQueue() && (Pos(11) - home11).Length() < 0.5f; }, 900));
}

}  // namespace

namespace {

// Every object in the scene whose name holds "player", whatever its case, by path.
std::vector<std::string> PlayerNamedObjects() {
  std::vector<std::string> found;
  std::function<void(engine::Transform&, const std::string&)> walk = [&](engine::Transform& t, const std::string& above) {
    const std::string path = above + "/" + t.gameObject().name();
    std::string name = t.gameObject().name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.find("player") != std::string::npos && !t.gameObject().isMarkedForDestroy()) found.push_back(path);
    for (engine::Transform* child : t.children()) walk(*child, path);
  };
  for (engine::GameObject* root : engine::SceneGraph::instance().roots()) walk(root->transform(), "");
  return found;
}

// The player's staged actions make no objects named after the player: the walking player stays the
// one object of that name, its fight body is named "actor_" + its actor id, and what a throw or a
// shot made is gone once it has landed.
TEST_F(Staging, ThePlayersStagedActionsLeaveNoObjectsNamedForThePlayer) {
  const std::vector<std::string> before = PlayerNamedObjects();
  EXPECT_NE(std::find(before.begin(), before.end(), "/Player"), before.end()) << "the walking player";
  for (const char* script : {"c_attack_melee", "c_attack_ranged", "c_throw_dynamite"}) {
    SCOPED_TRACE(script);
    At(11)->hp(At(11)->maxhp());
    At(11)->RemoveKey("corpse");
    cm->QueueScript(script, At(5), At(11));
    cm->UpdateEvents();
    ASSERT_TRUE(RunUntil([&] {
      return !ScriptQueue::hasQueue() && ActorOf(5)->bodybuilder()->state() == BodyBuilder::State::Idle && !Flying();
    }, 1200));
    Frames(2);
    EXPECT_EQ(PlayerNamedObjects(), before);
    EXPECT_EQ(Body(5)->name().rfind("actor_", 0), 0u) << Body(5)->name();
  }
}

}  // namespace
