// The whole demo, played headless as a player plays it through the real start-up, states and
// input: the title and the gallery by shots, the class by keys, the town by the arrow keys (the
// deputy's errand and his advance), the store by the pointer (the hat bought with that Meat,
// beans sold), the saloon, the travel map by a click with the coyote on the road, the canyon by a
// controller, both fights played turn by turn by the skill keys, the target cursor and DO IT to a
// win, the dam, the ride home, the deputy's hero talk and the journal, the mine and its locked
// door, then a save, a quit and a continue by the C key.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/ScenarioFixture.h"
#include "combat/actions/CombatActionButton.h"
#include "combat/fight/CombatManager.h"
#include "data/records/MActor.h"
#include "world/player/PlayerController.h"
#include "data/player/MPlayer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapScroll.h"
#include "menus/store/NpcStore.h"
#include "menus/store/NpcStoreItem.h"
#include "menus/journal/Journal.h"
#include "menus/states/JournalState.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"

namespace scenario {
namespace {

namespace sdl = engine::SdlInputTesting;

class WholeDemo : public GameScenario {
 protected:
  void SetUp() override {
    sdl::AllowBackgroundControllerInput();  // a headless window never has the focus
    GameScenario::SetUp();
  }
  void TearDown() override {
    pad.reset();
    GameScenario::TearDown();
  }

  // The walking player (a fight's staging leaves other bodies that answer to "player").
  engine::Vec3 PlayerPos() {
    auto* player = engine::SceneGraph::instance().FindObjectOfType<PlayerController>();
    return player ? player->transform().position() : engine::Vec3{};
  }

  // --- Walking: arrow keys, or the controller's pad -----------------------------------------------
  // Holds the directions until done holds; each is an arrow key's SDL name ("Up", "Left").
  bool Walk(const std::string& dir, const std::function<bool()>& done, int limit = 600) {
    Press(dir, true);
    Frames(1);
    const bool held = RunUntil(done, limit);
    Press(dir, false);
    Frames(2);
    return held;
  }
  void Press(const std::string& dir, bool down) {
    if (fPad) {  // the left stick, pushed all the way
      const bool across = dir == "Left" || dir == "Right";
      const float sign = dir == "Right" || dir == "Down" ? 1.0f : -1.0f;
      pad->SetAxis(across ? "leftx" : "lefty", down ? sign : 0.0f);
    } else {
      sdl::PushKey(dir, down);
    }
  }
  // Into an element's trigger as a player lines up with it: along the depth to its middle, then
  // sideways until done holds.
  bool WalkInto(const std::string& id, const std::function<bool()>& done, int limit = 900) {
    Waa* waa = Area();
    Element* element = waa ? waa->ElementForId(id) : nullptr;
    if (!element || !element->trigger()) {
      ADD_FAILURE() << "no trigger on " << id << " in " << WaaServices::Instance().Waaid();
      return false;
    }
    const engine::Bounds b = element->trigger()->bounds();
    const float z = std::min(b.center.z, 370.0f);
    if (PlayerPos().z > z + 4) Walk("Down", [&] { return done() || PlayerPos().z <= z + 4; }, 300);
    if (PlayerPos().z < z - 4) Walk("Up", [&] { return done() || PlayerPos().z >= z - 4; }, 300);
    if (done()) return true;
    const bool held = Walk(PlayerPos().x < b.center.x ? "Right" : "Left", done, limit);
    if (!held) ADD_FAILURE() << id << " at " << b.center.x << "," << b.center.z << " player at " << PlayerPos().x << "," << PlayerPos().z;
    return held;
  }
  // A click on an element walks the player round what is in the way and into it.
  bool ClickInto(const std::string& id) {
    Waa* waa = Area();
    Element* element = waa ? waa->ElementForId(id) : nullptr;
    Shootable* area = element ? element->GetComponentInChildren<Shootable>() : nullptr;
    if (!area) {
      ADD_FAILURE() << "no click area on " << id;
      return false;
    }
    Shoot(*area);
    const bool reached = RunUntil([&] { return DialogOpen(); }, 1500);
    return reached;
  }
  // An answer once the conversation window has faded in and takes keys.
  void Answer(const std::string& key) {
    Frames(120);
    Key(key, 3);
  }
  // A picture of this step in the build folder; with GULCH_README_PICTURES naming a folder (the
  // README's docs/), a copy there as well.
  void Shot(const std::string& name) {
    Picture(name);
    if (const char* folder = std::getenv("GULCH_README_PICTURES"); folder && *folder)
      std::filesystem::copy_file(pictures + "/" + name + ".png", std::string(folder) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  void PadButton(const std::string& name) {
    pad->SetButton(name, true);
    Frames(3);
    pad->SetButton(name, false);
    Frames(2);
  }

  // --- The travel map ------------------------------------------------------------------------------
  // A click on a place's icon starts the ride there.
  void RideTo(const std::string& waaid) {
    MapScroll* map = OpenMap();
    ASSERT_NE(map, nullptr);
    MapIcon* icon = map->IconForWaaid(waaid);
    ASSERT_NE(icon, nullptr) << waaid;
    ClickRect(*icon->GetComponent<engine::RectTransform>());
    ASSERT_TRUE(map->isTravelling()) << "the click on " << waaid << " starts the ride";
  }

  // A fight played by the player's turns to its end: on each turn the skill is chosen by the
  // arrow keys, the target cursor moved by Tab onto a standing enemy, and DO IT pressed (Return)
  // while action points remain; the end panel is closed by its key. True when the fight was won.
  bool PlayFight(const std::string& skill) {
    EXPECT_TRUE(RunUntil([&] { return Top() == "combat" && CombatManager::instance; }, 900)) << Where();
    if (Top() != "combat") return false;
    Frames(30);
    if (fightPictures++ == 0) Shot("demo_fight");
    CombatResult result = CombatResult::Nil;
    auto cm = [] { return CombatManager::instance; };
    auto over = [&] {
      CombatManager* m = cm();
      if (m && m->combatresult() != CombatResult::Nil) result = m->combatresult();
      return !m || Top() != "combat" || m->state() == CombatManager::State::Done || m->state() == CombatManager::State::Exit;
    };
    auto playersTurn = [&] {
      CombatManager* m = cm();
      return m && m->state() == CombatManager::State::PlayerInput && m->actorCur() && m->actorCur()->isPlayer;
    };
    for (int action = 0; action < 40; ++action) {
      if (!RunUntil([&] { return over() || playersTurn(); }, 2400)) {
        ADD_FAILURE() << "the fight stalls in state " << static_cast<int>(cm()->state());
        return false;
      }
      if (over()) break;
      CombatManager& m = *cm();
      for (int i = 0; i < 8 && SelectedSkill() != skill; ++i) Key("Right");
      EXPECT_EQ(SelectedSkill(), skill);
      auto standing = [&](MActor* a) { return a && !a->isCorpse() && a->hp() > 0; };
      for (int i = 0; i < 18 && !standing(m.ActorAtGridPosition(m.gridposPlayerTarget())); ++i) Key("Tab");
      EXPECT_TRUE(standing(m.ActorAtGridPosition(m.gridposPlayerTarget()))) << "the cursor is on a standing enemy";
      Key("Return");
      RunUntil([&] { return over() || !playersTurn(); }, 120);
    }
    // The end panel: its button's key closes it and the fight's end runs.
    for (int i = 0; i < 20 && Top() == "combat"; ++i) {
      Key("Return", 3);
      Frames(30);
    }
    EXPECT_NE(Top(), "combat") << "the fight ended";
    return result == CombatResult::Won;
  }
  std::string SelectedSkill() const {
    CombatActionButton* cab = CombatActionButton::selected();
    return cab ? cab->action_id : "";
  }

  // --- The store by the pointer --------------------------------------------------------------------
  NpcStoreItem* Tile(NpcStore& store, bool fStore, const std::string& title) {
    for (const auto& rec : fStore ? store.storeRecords() : store.playerRecords())
      if (rec->title == title) return rec->nsi.get();
    return nullptr;
  }
  void ClickOn(engine::Component& c) { ClickRect(*c.GetComponent<engine::RectTransform>()); }

  std::unique_ptr<sdl::VirtualController> pad;
  bool fPad = false;
  int fightPictures = 0;
};

TEST_F(WholeDemo, TitleToTheMineThenSaveQuitAndContinue) {
  fPictures = true;  // only the README's three steps draw a frame
  MPlayer* player = nullptr;
  int hatsOwned = 0;

  // The title and the gallery by shots, the class by keys.
  NewCharacterToTheClassChoice("male");
  if (HasFatalFailure()) return;
  ChooseTheFirstClassIntoTown();
  if (HasFatalFailure()) return;
  player = &MPlayer::instance();
  const std::string name = player->GetStr("name");
  ASSERT_FALSE(player->GetStr("class").empty());
  Frames(30);
  Shot("demo_town");

  // The deputy's errand unlocks the canyon on the map, and the town's pot pays for an outfit.
  ASSERT_TRUE(WalkInto("deputy", [&] { return DialogOpen(); }));
  const int32_t meatBefore = player->meat();
  Answer("1");  // "I'll see to it."
  EXPECT_EQ(player->meat(), meatBefore + 40) << "the deputy's advance";
  Answer("1");  // "Much obliged."
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }, 120));

  // The store: Hattie's beans and her wares, then a hat bought and the beans sold by pointer.
  ASSERT_TRUE(WalkInto("store_door", [&] { return WaaServices::Instance().Waaid() == "cinder_store"; }));
  ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_store"); }, 600));
  ASSERT_TRUE(WalkInto("storekeeper", [&] { return DialogOpen(); }));
  Frames(120);
  Shot("demo_conversation");
  Answer("1");  // something to eat: two cans of beans, the well's story, ten Meat
  EXPECT_EQ(player->CItem("beans"), 2);
  for (int i = 0; i < 3 && Top() == "gameplay" && DialogOpen(); ++i) Answer("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "store"; }, 120)) << Where();
  auto* store = engine::SceneGraph::instance().FindObjectOfType<NpcStore>();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !store->loadingItems(); }, 120));
  Frames(30);
  {
    // The deputy's forty Meat and Hattie's ten buy her hat (42 after her discount).
    const int32_t meat = player->meat();
    EXPECT_GE(meat, 42);
    const int hats = player->CItem("hat");
    NpcStoreItem* hat = Tile(*store, true, "Dusty Hat");
    ASSERT_NE(hat, nullptr) << "Hattie stocks the hat";
    ClickOn(*hat);
    Frames(10);
    ClickOn(*store->transactButton);
    ASSERT_TRUE(RunUntil([&] { return !store->loadingItems() && player->CItem("hat") == hats + 1; }, 60)) << "the hat is bought";
    EXPECT_NE(Tile(*store, false, "Dusty Hat"), nullptr);
    hatsOwned = player->CItem("hat");
    EXPECT_EQ(player->meat(), meat - 42) << "the hat cost its price less Hattie's discount";

    const int32_t before = player->meat();
    NpcStoreItem* beans = Tile(*store, false, "Can of Beans");
    ASSERT_NE(beans, nullptr);
    ClickOn(*beans);
    Frames(10);
    EXPECT_EQ(store->transactButtonText->text(), "SELL FOR");
    ClickOn(*store->transactButton);
    ASSERT_TRUE(RunUntil([&] { return !store->loadingItems(); }, 60));
    Frames(10);
    EXPECT_LT(player->CItem("beans"), 2) << "a can of beans is sold";
    EXPECT_GT(player->meat(), before) << "the beans fetched Meat";
  }
  auto* storeClose = store->transform().Find("panel/close");
  ASSERT_NE(storeClose, nullptr);
  ClickRect(*storeClose->gameObject().GetComponent<engine::RectTransform>());
  for (int i = 0; i < 4 && (Top() != "gameplay" || DialogOpen()); ++i) Answer("Escape");
  ASSERT_TRUE(RunUntil([&] { return InArea("cinder_store"); }, 120)) << Where();

  // The saloon: the drunk asks the name and hands over the dam's key.
  ASSERT_TRUE(WalkInto("exit", [&] { return WaaServices::Instance().Waaid() == "cinder_flats"; }));
  ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_flats"); }, 600));
  ASSERT_TRUE(Walk("Right", [&] { return PlayerPos().x >= 850; }, 300)) << PlayerPos().x;
  ASSERT_TRUE(WalkInto("saloon_door", [&] { return WaaServices::Instance().Waaid() == "thirsty_mule"; }));
  ASSERT_TRUE(RunUntil([&] { return AreaReady("thirsty_mule"); }, 600));
  ASSERT_TRUE(WalkInto("drunk", [&] { return Top() == "prompt"; }));
  Frames(20);
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 120)) << Stack();
  Answer("2");
  EXPECT_EQ(player->CItem("dam_key"), 1);
  Answer("Keypad 1");
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }, 120));
  ASSERT_TRUE(WalkInto("exit", [&] { return WaaServices::Instance().Waaid() == "cinder_flats"; }));
  ASSERT_TRUE(RunUntil([&] { return InArea("cinder_flats"); }, 600)) << Where();
  Frames(30);

  // The map: a click on the canyon, the coyote on the road and its fight, played by the gun
  // and won, and the ride goes on to the canyon.
  RideTo("bonebrush_canyon");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 900)) << "the coyote stops the ride";
  EXPECT_TRUE(player->GetBool("road_coyote_met", false));
  Answer("1");  // stand your ground
  EXPECT_TRUE(PlayFight("attack_ranged")) << "the coyote is beaten";
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return InArea("bonebrush_canyon"); }, 1800)) << Where();
  EXPECT_EQ(player->location().value_or(""), "bonebrush_canyon");
  Frames(30);

  // The canyon by the controller and the pointer: the left stick walks up the canyon, a click on
  // the Gravel Boys walks round the sign to them, A takes the fight, and A closes the dam's page.
  pad = std::make_unique<sdl::VirtualController>();
  ASSERT_TRUE(pad->attached());
  Frames(5);
  fPad = true;
  const float z0 = PlayerPos().z;
  EXPECT_TRUE(Walk("Up", [&] { return PlayerPos().z >= z0 + 40; }, 300)) << "the stick walks the player";
  fPad = false;
  {
    // The click walks round the sign to the Gravel Boys' side; their trigger is met from the
    // right, at its own depth.
    if (!ClickInto("gravel_boys")) {
      Walk("Right", [&] { return PlayerPos().x >= 1100; }, 300);
      ASSERT_TRUE(WalkInto("gravel_boys", [&] { return DialogOpen(); }));
    }
    Frames(120);
    PadButton("a");  // the first option, "Not for long."
    // Shot after shot at the front one, then the one behind him: both go down before the player.
    EXPECT_TRUE(PlayFight("attack_ranged")) << "the Gravel Boys are beaten";
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 1800)) << Where();
    for (int i = 0; i < 3 && DialogOpen(); ++i) Answer("Return");
    ASSERT_TRUE(RunUntil([&] { return InArea("bonebrush_canyon"); }, 900)) << Where();
  }
  ASSERT_TRUE(player->GetBool("beat_gravel_boys", false)) << "the fight's own win state ran";

  // The dam: the key opens the gate.
  ASSERT_TRUE(ClickInto("dam"));
  EXPECT_TRUE(player->GetBool("dam_opened", false));
  EXPECT_EQ(player->CItem("dam_key"), 0) << "the key stays in the lock";
  Frames(120);
  PadButton("a");
  ASSERT_TRUE(RunUntil([&] { return InArea("bonebrush_canyon"); }, 240)) << Where();
  pad.reset();
  Frames(5);

  // Home again by the map.
  RideTo("cinder_flats");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return InArea("cinder_flats"); }, 1800)) << Where();
  Frames(30);
  // The deputy's hero talk, and from it the journal with the dam's entry.
  ASSERT_TRUE(WalkInto("deputy", [&] { return DialogOpen(); }, 1500));
  Answer("2");  // "Let me check my notes."
  ASSERT_TRUE(RunUntil([&] { return Top() == "journal"; }, 240)) << Where();
  {
    auto* journal = static_cast<JournalState*>(Gulchward::instance->state_machine().state())->journal();
    ASSERT_NE(journal, nullptr);
    Frames(10);
    std::vector<std::string> lines;
    for (engine::Text* t : journal->contentParent->GetComponentsInChildren<engine::Text>(true)) lines.push_back(t->text());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "You opened the dam at Bonebrush Canyon. The creek runs to town again."), lines.end())
        << ::testing::PrintToString(lines);
  }
  Key("Escape", 3);
  ASSERT_TRUE(RunUntil([&] { return InArea("cinder_flats"); }, 240)) << Where();

  // The mine: dark inside, and its door is locked.
  RideTo("old_tick_mine");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return InArea("old_tick_mine"); }, 1800)) << Where();
  Frames(30);
  ASSERT_TRUE(WalkInto("locked_door", [&] { return DialogOpen(); }, 1200));
  Answer("1");
  ASSERT_TRUE(RunUntil([&] { return InArea("old_tick_mine"); }, 240)) << Where();

  // The save, a quit and a continue by the key.
  Gulchward::AutoSave();
  const std::string saved = SaveText();
  ASSERT_NE(saved.find("dam_opened"), std::string::npos) << saved.substr(0, 400);
  QuitAndStartAgain();
  ReachTitle();
  Key("C");
  ASSERT_TRUE(RunUntil([&] { return InArea("old_tick_mine"); }, 1500)) << Where();
  player = &MPlayer::instance();
  EXPECT_EQ(player->GetStr("name"), name);
  EXPECT_TRUE(player->GetBool("dam_opened", false));
  EXPECT_TRUE(player->GetBool("beat_gravel_boys", false));
  EXPECT_EQ(player->CItem("hat"), hatsOwned);
  EXPECT_TRUE(MissingNames().empty()) << ::testing::PrintToString(MissingNames());
}

}  // namespace
}  // namespace scenario
