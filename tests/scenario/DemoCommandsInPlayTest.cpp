// The demo's smaller scripts played as a player plays them, through the real start-up: the
// saloon's piano tune and a night of drinks with the drunk (rewards, daily flags, the random
// ramblings, a jump to another script and a forced reload of the saloon), the mine's lantern and
// its locked door (element properties, props, decals, idles and teleports of elements), and the
// dam opened for good (the used dam, a particle burst, the player thrown back, the area record
// changed, permanent flags), and the rattlers' fight in the dark mine
// (a fight described with overrides and without the pardner, its fighters' turns, fought in the
// shaft under its own fight camera and gloom), the canyon's rail sign and dust warning, and
// Hattie's stock once the creek runs.

#include <cmath>
#include <map>
#include <set>

#include "support/ScenarioFixture.h"
#include "app/input/Controls.h"
#include "combat/CombatServices.h"
#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/camera/CameraCombat.h"
#include "combat/overlays/StatusIndicator.h"
#include "combat/shooting/RectShootable.h"
#include "combat/fight/CombatManager.h"
#include "combat/log/CombatLog.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextMesh.h"
#include "engine/ui/Text.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/player/Store.h"
#include "menus/store/NpcStore.h"
#include "render/PostProcessEffect.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"
#include "render/lights/LightSource.h"
#include "ui/DialogServices.h"
#include "ui/TiledImage.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/bodies/BodyBuilder.h"
#include "world/elements/Element.h"
#include "world/player/PlayerController.h"

namespace scenario {
namespace {

class DemoInPlay : public GameScenario {
 protected:
  engine::Vec3 PlayerPos() {
    auto* player = engine::SceneGraph::instance().FindObjectOfType<PlayerController>();
    return player ? player->transform().position() : engine::Vec3{};
  }

  void IntoTown() {
    ASSERT_NO_FATAL_FAILURE(NewCharacterToTheClassChoice());
    ASSERT_NO_FATAL_FAILURE(ChooseTheFirstClassIntoTown());
    Frames(30);
  }
  // The ride there is another test's: the player is put at the area's start, as a door does.
  void GoTo(const std::string& waaid, engine::Vec3 pos) {
    WaaServices::Instance().TeleportWithPoint(waaid, pos, false);
    ASSERT_TRUE(RunUntil([&] { return InArea(waaid); }, 900)) << Where();
    Frames(30);
  }
  // A click on an element walks the player to it and opens its conversation.
  void Talk(const std::string& id, const std::function<bool()>& open) {
    Element* element = El(id);
    ASSERT_NE(element, nullptr) << id;
    Shootable* area = element->GetComponentInChildren<Shootable>();
    ASSERT_NE(area, nullptr) << "no click area on " << id;
    Shoot(*area);
    ASSERT_TRUE(RunUntil(open, 1500)) << "the conversation of " << id << " opens; player at " << PlayerPos().x << ","
                                      << PlayerPos().z;
  }
  void Talk(const std::string& id) { Talk(id, [&] { return DialogOpen(); }); }
  // An answer once the page has faded in and takes keys.
  void Answer(const std::string& key) {
    Frames(120);
    Key(key, 3);
    Frames(5);
  }
  void AnswerAndClose(const std::string& key) {
    Answer(key);
    EXPECT_TRUE(RunUntil([&] { return !DialogOpen(); }, 240)) << "option " << key << " closes the page";
    Frames(10);
  }
  // A few steps to the left, out of the trigger the player stands in.
  void StepAway() {
    engine::SdlInputTesting::PushKey("Left", true);
    Frames(30);
    engine::SdlInputTesting::PushKey("Left", false);
    Frames(5);
  }
  static BodyBuilder* Body(Element* element) { return element ? element->bodybuilder() : nullptr; }
};

// The piano's tune and three rounds with the drunk: experience, the daily flags, the random
// ramblings, a night on the floor that clears effects and flags and costs a perk, and the
// morning reloading the saloon with the player's keys held a moment.
TEST_F(DemoInPlay, TheSaloonsTuneAndANightOfDrinksWithTheDrunk) {
  IntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  player.AddMeat(10 - player.meat());
  player.AddEffect("dusty");
  player.AddEffect("well_fed");
  player.dailyflags->SetInt("looked_in_dry_well", 1);
  ASSERT_GT(player.NSkillLevel("thick_hide"), 0) << "every class starts with the perk";
  GoTo("thirsty_mule", {400, 0, 90});
  if (HasFatalFailure()) return;

  // The piano: a plink, then a real tune, which makes up for the plinking.
  const int32_t xp0 = player.xp();
  Talk("piano");
  EXPECT_EQ(player.dailyflags->GetInt("piano_plinks"), 1);
  Answer("2");
  EXPECT_FALSE(player.dailyflags->HasKey("piano_plinks")) << "the tune takes back the plinks";
  EXPECT_EQ(player.xp(), xp0 + 4) << "the tune's mysticality experience";
  // The drunk's encore comes from the queue after a second, Dusty's thought beside it.
  auto said = [](const std::string& text) {
    for (const auto& bubble : CombatSpeechBubble::all())
      if (bubble.get())
        for (const std::string& line : bubble->lines())
          if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(said("Encore!")) << "the encore waits in the queue";
  AnswerAndClose("1");
  // The world runs again: the encore comes after a second, Dusty's thought half a second in.
  EXPECT_TRUE(RunUntil([&] { return said("Encore!") && said("Not bad."); }, 240))
      << "the drunk's encore and the pardner's thought";
  ASSERT_TRUE(RunUntil([&] { return InArea("thirsty_mule"); }, 240)) << Where();

  // The drunk asks the name first; then a round, with a random rambling.
  Talk("drunk", [&] { return Top() == "prompt"; });
  Frames(20);
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && DialogOpen(); }, 120)) << Stack();
  EXPECT_TRUE(player.GetBool("drunk_knows_name", false));
  Answer("3");  // buy him a drink
  EXPECT_EQ(player.meat(), 8);
  EXPECT_FALSE(player.effects.Contains("dusty")) << "the whiskey washes the dust down";
  EXPECT_TRUE(player.effects.Contains("well_fed"));
  EXPECT_EQ(player.xp(), xp0 + 7) << "the round's moxie experience";
  ASSERT_TRUE(DialogOpen());
  Answer("1");  // another round
  EXPECT_EQ(player.meat(), 6);
  EXPECT_EQ(player.xp(), xp0 + 10);
  Answer("1");  // one too many
  EXPECT_EQ(player.meat(), 4);
  EXPECT_EQ(player.xp(), xp0 + 10) << "the third round ends on the floor";
  EXPECT_TRUE(player.effects.empty()) << "the night clears every effect";
  EXPECT_FALSE(player.dailyflags->HasKey("looked_in_dry_well")) << "a new day clears the daily flags";
  EXPECT_EQ(player.NSkillLevel("thick_hide"), 0) << "the perk lost on the floorboards";
  EXPECT_FALSE(player.GetBool("drunk_knows_name", false)) << "he forgets the name";

  // The morning: the saloon is loaded again with the player at its start.
  const engine::Vec3 before = PlayerPos();
  EXPECT_GT(std::abs(before.x - 400), 40) << "the player stands by the drunk";
  Answer("1");
  EXPECT_TRUE(Controls::isPlayerInputDisabled()) << "the player's keys wait a moment on a pounding head";
  ASSERT_TRUE(RunUntil([&] { return InArea("thirsty_mule") && std::abs(PlayerPos().x - 400) < 2; }, 900))
      << Where() << " player at " << PlayerPos().x << "," << PlayerPos().z;
  EXPECT_NEAR(PlayerPos().z, 90, 2);
}

// The lantern turned up and blown out, and a knock on the mine's door that brings the old miner
// over with his pipe, waving, and sends him back.
TEST_F(DemoInPlay, TheMinesLanternAndItsLockedDoor) {
  IntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  GoTo("old_tick_mine", {200, 0, 120});
  if (HasFatalFailure()) return;
  MWaa* mine = Area()->waa();
  ASSERT_NE(mine, nullptr);
  auto lights = [&] {
    Element* lantern = El("lantern");
    return lantern ? lantern->GetComponentsInChildren<LightSource>(true) : std::vector<LightSource*>{};
  };
  ASSERT_EQ(lights().size(), 1u);
  EXPECT_FLOAT_EQ(lights()[0]->radius, 130);

  const int32_t xp0 = player.xp();
  Talk("lantern");
  Answer("2");  // turn up the wick
  EXPECT_EQ(mine->ElementForId("lantern")->GetStr("lightsource"), "40,60,220");
  ASSERT_EQ(lights().size(), 1u) << "the lantern is made again with its new light";
  EXPECT_FLOAT_EQ(lights()[0]->radius, 220);
  EXPECT_EQ(player.xp(), xp0 + 4);
  AnswerAndClose("1");

  StepAway();
  Talk("lantern");
  Answer("3");  // blow it out
  EXPECT_FALSE(mine->ElementForId("lantern")->HasKey("lightsource"));
  Frames(2);
  EXPECT_TRUE(lights().empty()) << "no light once the lantern is out";
  AnswerAndClose("1");
  auto surprised = [&] {
    auto* pc = engine::SceneGraph::instance().FindObjectOfType<PlayerController>();
    if (!pc) return false;
    for (engine::SpriteRenderer* rend : pc->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
      if (rend->sprite && rend->sprite->name().find("surprised") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(RunUntil(surprised, 60)) << "the player's face in the dark";

  // A knock: the old miner lights his pipe, waves and, once the page is closed, stands by the
  // door; a second knock sends him back.
  Element* miner = El("old_miner");
  ASSERT_NE(Body(miner), nullptr);
  const engine::Vec3 home = Body(miner)->transform().position();
  auto waving = [&] {
    engine::Animator* ator = Body(miner)->animator();
    return ator && ator->GetCurrentAnimatorStateInfo(0).shortNameHash == engine::Animator::StringToHash("wave");
  };
  Talk("locked_door");
  Answer("2");
  EXPECT_NE(Body(miner)->GobjProp("pipe"), nullptr) << "his pipe puffs";
  BodyBuilder* door = Body(El("locked_door"));
  ASSERT_NE(door, nullptr);
  EXPECT_NE(door->GobjProp("chalk"), nullptr) << "the knock's chalk mark";
  AnswerAndClose("1");
  EXPECT_TRUE(RunUntil([&] { return std::abs(Body(miner)->transform().position().x - 720) < 1; }, 120))
      << "the miner by the door, at " << Body(miner)->transform().position().x;
  EXPECT_NEAR(Body(miner)->transform().position().z, 270, 1);
  EXPECT_TRUE(RunUntil(waving, 60)) << "he idles waving";
  // The puff of smoke goes by itself once it has ended.
  EXPECT_TRUE(RunUntil([&] { return Body(miner)->GobjProp("pipe") == nullptr; }, 120)) << "the puff has ended";

  StepAway();
  Talk("locked_door");
  Answer("2");
  EXPECT_EQ(Body(miner)->GobjProp("pipe"), nullptr);
  EXPECT_EQ(door->GobjProp("chalk"), nullptr);
  AnswerAndClose("1");
  EXPECT_TRUE(RunUntil([&] { return std::abs(Body(miner)->transform().position().x - home.x) < 1; }, 120))
      << "back in his corner, at " << Body(miner)->transform().position().x;
  EXPECT_NEAR(home.x, 620, 1);
  EXPECT_TRUE(RunUntil([&] { return !waving(); }, 60)) << "back to his own idle";
  EXPECT_TRUE(InArea("old_tick_mine")) << Where();
}

// The dam opened with the key after the Gravel Boys: it stays open (used), bursts dust, throws
// the player back, quiets the canyon's wind and leaves the permanent flags of a finished demo.
TEST_F(DemoInPlay, TheDamOpensForGood) {
  IntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  // The fight and the drunk's key are other tests'.
  player.SetInt("beat_gravel_boys", 1);
  player.AddItem("dam_key", 1, TFN::False);
  GoTo("bonebrush_canyon", {1200, 0, 300});
  if (HasFatalFailure()) return;
  EXPECT_FALSE(player.IsUsed("bonebrush_canyon.dam"));
  const int32_t xp0 = player.xp();

  Talk("dam");
  EXPECT_TRUE(player.GetBool("dam_opened", false));
  EXPECT_TRUE(player.IsUsed("bonebrush_canyon.dam")) << "the dam is marked used";
  EXPECT_NEAR(PlayerPos().x, 1300, 1) << "the rush throws the player back";
  EXPECT_NEAR(PlayerPos().z, 225, 1);
  EXPECT_EQ(Area()->waa()->GetStr("ambientvolume1"), "0.1");
  EXPECT_EQ(player.xp(), xp0 + 10);
  EXPECT_EQ(player.permaflags->GetInt("opened_the_dam"), 1);
  EXPECT_EQ(player.permaflags->GetInt("dams_opened"), 1);
  EXPECT_EQ(player.permaflags->GetInt("journal_dam_opened"), 1);
  EXPECT_NE(engine::GameObject::Find("dust"), nullptr) << "the burst of dust at the gate";
  AnswerAndClose("1");
  // The dam shows open from now on, also after the area is loaded again.
  GoTo("bonebrush_canyon", {1200, 0, 300});
  if (HasFatalFailure()) return;
  Element* dam = El("dam");
  ASSERT_NE(dam, nullptr);
  EXPECT_TRUE(dam->used()) << "the open dam's picture";
}

// The lantern blown out, the player stomps on what rattles: a fight with two rattlers, the old
// one named and toughened and out of cover, the pardner left outside, its own end states and
// sounds. The player's turns are played by the end-turn key; the rattlers' turns strike, hiss a
// friend some courage, rattle at everybody, call a third snake and slither off.
TEST_F(DemoInPlay, TheRattlersInTheDarkMine) {
  IntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  player.SetInt("pardner", 1);  // hired in the saloon, but he stays out of snake holes
  ASSERT_TRUE(CombatManager::StrActorPardner().has_value());
  player.SetInt("nerdmode", 1);  // the fight's log shows, and keeps its lines
  GoTo("old_tick_mine", {200, 0, 120});
  if (HasFatalFailure()) return;
  Talk("lantern");
  Answer("3");  // blow it out
  Answer("2");  // stomp on it

  const CombatManager::CombatDescription* desc = CombatManager::combatdesc();
  ASSERT_NE(desc, nullptr) << "the fight is described";
  EXPECT_EQ(desc->waaid, "c_mine") << "fought down in the shaft";
  std::map<int32_t, std::string> roster;
  for (const auto& cd : desc->combatants) roster[cd.gridpos] = cd.strActor;
  EXPECT_EQ(roster.size(), 3u) << "the player and two rattlers, no pardner";
  EXPECT_EQ(roster[13], "rattler");
  EXPECT_EQ(roster[14], "rattler");
  for (const auto& cd : desc->combatants)
    if (cd.gridpos == 14) {
      ASSERT_TRUE(cd.properties.has_value());
      std::map<std::string, std::optional<std::string>> props;
      for (const auto& p : *cd.properties) props[p.key] = p.val;
      EXPECT_EQ(props["name"], std::optional<std::string>("Old Rattler"));
      EXPECT_EQ(props["hp"], std::optional<std::string>("6"));
      ASSERT_TRUE(props.contains("cover"));
      EXPECT_FALSE(props["cover"].has_value()) << "the old one's cover is taken away";
    }
  EXPECT_EQ(CombatManager::winscriptState().value_or(""), "rattlers_beaten");
  EXPECT_EQ(desc->winsound.value_or(""), "skill_up");
  EXPECT_EQ(desc->losesound.value_or(""), "item_lose");
  EXPECT_EQ(CombatManager::runawayscript().value_or(""), "lantern");

  ASSERT_TRUE(RunUntil([&] { return Top() == "combat" && AreaReady("c_mine"); }, 900)) << Where();
  // The shaft's own fight camera, placed by the area to look at both grids, and its gloom over the
  // world's picture; a shake moves the camera and it comes back to its place.
  {
    engine::Camera* camera = RenderServices::Instance().WorldCamera();
    ASSERT_NE(camera, nullptr);
    auto* fightCamera = camera->GetComponent<CameraCombat>();
    ASSERT_NE(fightCamera, nullptr);
    auto* combat = engine::SceneGraph::instance().FindObjectOfType<CombatManager>();
    ASSERT_NE(combat, nullptr);
    for (int cell : {5, 14}) {
      engine::GameObject* tile = combat->GridTileObject(cell);
      ASSERT_NE(tile, nullptr) << cell;
      const engine::Vec3 at = camera->WorldToScreenPoint(tile->transform().position());
      EXPECT_GT(at.x, 0) << cell;
      EXPECT_LT(at.x, UpRender::renderWidth()) << cell;
      EXPECT_GT(at.y, 0) << cell;
      EXPECT_LT(at.y, UpRender::renderHeight()) << cell;
    }
    const engine::Vec3 place = camera->transform().position();
    CombatServices::Instance().Shake(20, 0.5f, 0);
    Frames(2);
    EXPECT_GT(std::abs(camera->transform().position().x - place.x), 1) << "the fight's camera shakes";
    Frames(40);
    EXPECT_EQ(camera->transform().position(), place) << "and is back in its place";
    fPictures = true;
    Picture("mine_fight");
    bool gloom = false;
    for (PostProcessEffect* effect : PostProcessEffect::running()) gloom = gloom || dynamic_cast<BasicPostProcess*>(effect);
    EXPECT_TRUE(gloom) << "the shaft's gloom darkens the fight";
  }
  std::set<std::string> lines;
  auto readLog = [&] {
    if (CombatLog* log = CombatLog::instance; log && log->contentParent.get())
      for (engine::Text* text : log->contentParent->gameObject().GetComponentsInChildren<engine::Text>(true))
        lines.insert(text->text());
  };
  bool thirdSnake = false;
  for (int i = 0; i < 80 && Top() == "combat"; ++i) {
    Key("Return", 3);
    for (int f = 0; f < 6 && Top() == "combat"; ++f) {
      Frames(10);
      readLog();
      if (auto* combat = engine::SceneGraph::instance().FindObjectOfType<CombatManager>())
        thirdSnake = thirdSnake || combat->ActorAtGridPosition(15) != nullptr;
    }
  }
  ASSERT_NE(Top(), "combat") << "the fight ended";
  auto logged = [&](const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("another snake drops from the ceiling")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(thirdSnake) << "the called snake stands on cell 15";
  EXPECT_TRUE(logged("the whole cave rattles")) << ::testing::PrintToString(lines);
  // Won, the lantern's own state rewards the player; lost, its "lose" state tells of the bites.
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 1800)) << Where();
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 600)) << "the fight's end state speaks";
  AnswerAndClose("1");
  for (PostProcessEffect* effect : PostProcessEffect::running())
    EXPECT_EQ(dynamic_cast<BasicPostProcess*>(effect), nullptr) << "the gloom stays in the fight";
}

// The canyon's long rail sign: its planks are one strip of tiles across the board, the sign is a
// rig whose helpers the game leaves out (its bone is not measured, its handle is hidden), and a
// click on the board, whose shape follows the board's rectangle, opens its words.
TEST_F(DemoInPlay, TheCanyonsRailSignIsAStripOfPlanksToClick) {
  IntoTown();
  if (HasFatalFailure()) return;
  GoTo("bonebrush_canyon", {200, 0, 150});
  if (HasFatalFailure()) return;
  Element* sign = El("rails");
  ASSERT_NE(sign, nullptr);
  fPictures = true;
  Picture("canyon_rail_sign");
  auto* planks = sign->GetComponentInChildren<TiledImage>(true);
  ASSERT_NE(planks, nullptr);
  ASSERT_NE(planks->sprite(), nullptr) << "the planks' picture";
  const size_t quads = planks->mesh().verts().size() / 4;
  EXPECT_GE(quads, 4u) << "several planks along the board";
  // Each tile is a whole plank: the strip fills the board exactly.
  const engine::Rect rect = planks->rectTransform()->rect();
  float xMax = rect.x;
  for (const auto& v : planks->mesh().verts()) xMax = std::max(xMax, v.position.x);
  EXPECT_NEAR(xMax, rect.xMax(), 0.01f);

  engine::Transform* handle = sign->transform().Find("trail_sign/handle");
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(handle->gameObject().activeSelf()) << "the rig's handle is hidden";
  EXPECT_LT(sign->width, 300) << "the rig's bone, far to the side, is not measured";
  EXPECT_GT(sign->width, 200) << "the posts and the board are";

  auto* shape = sign->GetComponentInChildren<RectShootable>(true);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->points, nullptr);
  ASSERT_EQ(shape->points->size(), 4u);
  EXPECT_NEAR((*shape->points)[0].x, rect.x, 0.01f);
  EXPECT_NEAR((*shape->points)[2].y, rect.yMax(), 0.01f) << "the shape is the board's rectangle";
  Talk("rails");
  EXPECT_TRUE(DialogOpen());
  AnswerAndClose("1");

  // Further on, a post warns of the Gravel Boys with the dusty effect's own icon and a 2.
  Element* warning = El("dust_warning");
  ASSERT_NE(warning, nullptr);
  auto* indicator = warning->GetComponentInChildren<StatusIndicator>(true);
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->statusEffect(), "dusty");
  EXPECT_EQ(indicator->statusValue(), 2);
  ASSERT_NE(indicator->iconRenderer.get(), nullptr);
  ASSERT_NE(indicator->iconRenderer->sprite, nullptr);
  EXPECT_NE(indicator->iconRenderer->sprite->name().find("icon_dusty"), std::string::npos) << indicator->iconRenderer->sprite->name();
  ASSERT_NE(indicator->valueText.get(), nullptr);
  EXPECT_EQ(indicator->valueText->text(), "2");
  Picture("canyon_dust_warning");
}

// Hattie's dynamite is gone once the creek runs: she says so, and her store opens without it.
TEST_F(DemoInPlay, HattieSellsOutOfDynamiteOnceTheCreekRuns) {
  IntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  player.SetInt("met_hattie", 1);
  GoTo("cinder_store", {400, 0, 150});
  if (HasFatalFailure()) return;
  // The first visit stocks her shelves, dynamite too.
  Talk("storekeeper");
  Answer("1");
  ASSERT_TRUE(RunUntil([&] { return Top() == "store"; }, 240)) << Where();
  EXPECT_EQ(Store::CItem("cinder_store", "dynamite"), 3);
  Gulchward::instance->state_machine().Pop("store");
  ASSERT_TRUE(RunUntil([&] { return InArea("cinder_store"); }, 240)) << Where();

  player.SetInt("dam_opened", 1);  // the dam is another test's
  StepAway();
  Talk("storekeeper");
  Answer("1");
  ASSERT_TRUE(DialogOpen()) << "she tells of the mining crew first";
  EXPECT_EQ(Store::CItem("cinder_store", "dynamite"), 0);
  EXPECT_TRUE(player.GetBool("hattie_dynamite_gone", false));
  Answer("1");
  ASSERT_TRUE(RunUntil([&] { return Top() == "store"; }, 240)) << Where();
  auto* store = engine::SceneGraph::instance().FindObjectOfType<NpcStore>();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !store->loadingItems(); }, 120));
  bool dynamite = false, hat = false;
  for (const auto& rec : store->storeRecords()) {
    dynamite = dynamite || (rec && rec->item && rec->item->id == "dynamite");
    hat = hat || (rec && rec->item && rec->item->id == "hat");
  }
  EXPECT_FALSE(dynamite) << "no dynamite on her shelves";
  EXPECT_TRUE(hat) << "the rest of her stock is there";
}

}  // namespace
}  // namespace scenario
