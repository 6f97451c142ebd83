// A fight set up from a script in the running game: the description, the combat state on real
// frames and clocks, the grid and placement in the fight's area, the overlays, and a picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/GameStateMachine.h"
#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/fight/CombatManager.h"
#include "combat/log/CombatLog.h"
#include "combat/poptext/PopText.h"
#include "combat/fight/CombatState.h"
#include "combat/fight/PackName.h"
#include "combat/overlays/CombatActorDisplay.h"
#include "combat/overlays/HPBar.h"
#include "combat/overlays/StatusIndicators.h"
#include "data/records/MActor.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"
#include "script/ScriptLanguage.h"
#include "script/ScriptServices.h"
#include "ui/DialogServices.h"
#include "ui/ScreenServices.h"
#include "support/BootedGame.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "support/GameLookups.h"

namespace {

// Tests fights at three depths. Plain tests check cell numbers and pack names, FightDescription
// loads the demo data and checks the list of combatants before any fight exists, and Fight boots
// the game, starts a scripted fight and steps frames until the manager reaches a wanted state.
// From there commands are given by hand, and actors, bodies, overlays, script errors or pixels are
// read back. Nothing moves between frames, so a check on clocks, destroyed objects or displays has
// to step first. The manager and its actors are gone once the fight has returned to town.
constexpr int kWidth = 640, kHeight = 360;
constexpr double kDt = 1.0 / 60;

class Fight : public gametest::BootedGame {
 protected:
  void SetUp() override {
    // A failed ASSERT inside a helper leaves only that helper. The wrapper makes SetUp stop too,
    // instead of going on with a game that has not started.
    ASSERT_NO_FATAL_FAILURE(StartGame("gulch_fight_", kWidth, kHeight));
    // A new character chooses a class first; here it takes the first and rides into town.
    ASSERT_NO_FATAL_FAILURE(NewGameFromTheTitle());
    MPlayer::instance().SetString("class", "gunslinger");
    WaaServices::Instance().TeleportWithPoint("cinder_flats", {300, 0, 150}, false);
    // The ride takes many frames. First the area has to change and finish loading, then Settle
    // closes what the arrival opened, and after that the area is awaited until it is ready.
    ASSERT_TRUE(RunUntil([&] { return WaaServices::Instance().Waaid() == "cinder_flats" && !WaaServices::Instance().FIsLoadingOrGoingToLoad(); }, 900)) << Stack();
    Settle();
    ASSERT_TRUE(RunUntil([&] { return Ready("cinder_flats"); }, 600)) << Stack();
  }
  // Back to plain gameplay: the class chooser and any dialog of the arrival closed.
  void Settle() {
    if (Top() == "choose_class") Gulchward::instance->state_machine().Pop("choose_class");
    CloseDialogs();
    // A condition that never holds turns RunUntil into a plain wait for that many frames, here 5.
    // The tests below use the same form wherever they need time to pass.
    RunUntil([] { return false; }, 5);
    ASSERT_EQ(Top(), "gameplay") << Stack();
  }
  std::string Top() const { return gametest::TopState(); }
  std::string Stack() const { return gametest::StateStack(); }
  bool Ready(const std::string& waaid) const { return gametest::FAreaReadyNow(waaid); }
  // Runs a state of a content script as the game does.
  void Run(const std::string& script, const std::string& state) {
    // The context is built for one state of the script. Its error flag is checked before running,
    // so a misspelt script or state stops the test here.
    ScriptContext ctx(script, state, &MPlayer::instance(), nullptr, nullptr, false);
    ASSERT_FALSE(ctx.isError);
    ctx.RunState(state);
  }
  // The Gravel Boys' own fight, with a coyote and overrides added before it starts.
  // Quiet: nobody acts on its own (no "ai" scripts), so only the test changes the fight.
  void StartGravelBoysFight(bool fQuiet = false) {
    Run("gravel_boys", "fight");
    if (fQuiet)
      for (int cell : {11, 12}) CombatManager::AddCombatantProperty(cell, "ai", "");
    // The script's STARTFIGHT pushed the state behind its delay; the description can still grow
    // until the area has loaded.
    CombatManager::AddCombatant("coyote", 14);
    // The three values are chosen to pull against each other: "hp" 3 disagrees with "maxhp" 20,
    // and "maxap" 5 comes without an "ap". The placement test shows which of them win.
    CombatManager::AddCombatantProperty(14, "maxhp", "20");
    CombatManager::AddCombatantProperty(14, "hp", "3");
    CombatManager::AddCombatantProperty(14, "maxap", "5");
    if (fQuiet) CombatManager::AddCombatantProperty(14, "ai", "");
    // The empty value switches off the initscript for the Gravel Boy on 12 while the one on 11
    // keeps his, so a test can compare the two.
    CombatManager::AddCombatantProperty(12, "initscript", "");
    // States are compared by their order, so a fight that has already gone past OnStartFight
    // counts as started. The area must be ready too, since the bodies stand on its tiles.
    ASSERT_TRUE(RunUntil([&] {
      return CombatManager::instance && CombatManager::instance->state() >= CombatManager::State::OnStartFight &&
             Ready("c_desert");
    }, 1500)) << Stack();
  }
  // How fast the World clock runs against the Dialog clock over a few real frames.
  double WorldOverDialog() {
    // Both clocks are read before and after the same 20 frames and the two advances are divided.
    // With the Dialog clock as the measure, a combat speed of 2 gives about 2.0 and normal play
    // 1.0.
    const double w0 = ClockState::T(ClockState::Clock::World), d0 = ClockState::T(ClockState::Clock::Dialog);
    RunUntil([] { return false; }, 20);
    return (ClockState::T(ClockState::Clock::World) - w0) / (ClockState::T(ClockState::Clock::Dialog) - d0);
  }
  // Gives null outside a fight as well as for an empty cell, so it can be used in wait conditions
  // before the manager exists.
  MActor* At(int cell) { return CombatManager::instance ? CombatManager::instance->ActorAtGridPosition(cell) : nullptr; }
  engine::GameObject* Body(int cell) {
    // The body is looked up by the actor's own key and not by its record id, because both Gravel
    // Boys have the record id "gravel_boy".
    MActor* a = At(cell);
    return a ? CombatManager::instance->ActorBody(a->GetStr(MActor::ACTORID_KEY)) : nullptr;
  }
};

// The demo game's data, without a running game.
class FightDescription : public ::testing::Test {
 protected:
  // Declared before the scope that installs it, so it is built first and destroyed last; the
  // service never points at a dead object.
  ScriptLanguage language;
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  void SetUp() override {
    for (const char* file : {"static_data", "data", "house"})
      ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json", false));
    ModelManager::Instance().IncrementLoadCount();
  }
};

TEST_F(FightDescription, TheDemoFightAreasAndActorsNameWhatExists) {
  for (const char* id : {"c_desert", "bonebrush_canyon"}) {
    MWaa* waa = ModelManager::GetWaa(id);
    ASSERT_NE(waa, nullptr) << id;
    for (int cell = 1; cell <= 18; ++cell) {
      const std::string key = "grid_" + std::to_string(cell);
      MWaa::MElement* element = waa->ElementForId(key);
      ASSERT_NE(element, nullptr) << id << " " << key;
      // Cells 1 to 9 are the player's side and use the left tile, 10 to 18 the enemies' side and
      // the right one.
      EXPECT_EQ(element->GetStr("prefab"), cell < 10 ? "grid_tile_left" : "grid_tile_right") << id << " " << key;
    }
  }
  const std::filesystem::path prefabs =
      std::filesystem::path(GULCH_CONTENT_DIR) / "packs/core/assets/assetbundleassets/prefabs";
  for (const char* id : {"player", "gravel_boy", "coyote", "pardner_dusty_0", "pardner_dusty_1"}) {
    MActor* actor = ModelManager::GetActor(id);
    ASSERT_NE(actor, nullptr) << id;
    const std::string prefab = actor->GetStr("prefab");
    // A record may do without a prefab or an initscript. Only a name that is given has to lead to
    // an existing file or script.
    if (!prefab.empty()) {
      EXPECT_TRUE(std::filesystem::exists(prefabs / (prefab + ".prefab"))) << id;
    }
    const std::string init = actor->GetStr("initscript");
    if (!init.empty()) {
      EXPECT_NE(ModelManager::GetScript(init), nullptr) << id;
    }
  }
}

TEST(PackNames, OnlyNamesInsideThePacksAreTaken) {
  struct Row {
    const char* name;
    bool fTaken;
  };
  // A name is taken when it is a relative path with forward slashes and plain parts. The refused
  // rows break that in different ways: no name, a step upwards, a leading slash, a drive, a
  // backslash, an empty or "." part, a slash at the end, and a control character.
  const Row rows[] = {
      {"actor_coyote", true},   {"ui/combat_manager", true}, {"", false},          {"../secret", false},
      {"a/../../b", false},     {"/etc/passwd", false},      {"c:/x", false},      {"a\\b", false},
      {"a//b", false},          {"./a", false},              {"a/", false},        {"a\nb", false},
  };
  for (const Row& r : rows) EXPECT_EQ(PackName::FCheck(r.name, "test"), r.fTaken) << r.name;
}

TEST(CombatCells, NumberingFacesAndValidity) {
  struct Row {
    bool fPlayer;
    int col, row, cell;
  };
  // Column 0 is the back and column 2 the front. The player's cell is 1 + 3 * row + col, the
  // enemies' is 12 + 3 * row - col, as their side is mirrored: column 2 in row 1 gives 6 for the
  // player and 13 for the enemy.
  const Row rows[] = {
      {true, 0, 0, 1},   {true, 1, 0, 2},   {true, 2, 0, 3},   {false, 2, 0, 10}, {false, 1, 0, 11}, {false, 0, 0, 12},
      {true, 0, 1, 4},   {true, 1, 1, 5},   {true, 2, 1, 6},   {false, 2, 1, 13}, {false, 1, 1, 14}, {false, 0, 1, 15},
      {true, 0, 2, 7},   {true, 1, 2, 8},   {true, 2, 2, 9},   {false, 2, 2, 16}, {false, 1, 2, 17}, {false, 0, 2, 18},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CombatManager::GridposFor(r.fPlayer, r.col, r.row), r.cell) << r.fPlayer << " c" << r.col << " r" << r.row;
  // The player's front cells face the enemy's front cells on the same row: 3-10, 6-13, 9-16.
  const std::pair<int, int> faces[] = {{3, 10}, {6, 13}, {9, 16}};
  for (int row = 0; row < 3; ++row) {
    // Cells that face each other differ by 7: 3 and 10, 6 and 13, 9 and 16.
    EXPECT_EQ(CombatManager::GridposFor(true, 2, row), faces[row].first);
    EXPECT_EQ(CombatManager::GridposFor(false, 2, row), faces[row].second);
  }
  // The values tried lie just outside the range, 0 and 19, and further off; the loop below takes
  // both ends and the seam between the sides, 9 and 10.
  for (int cell : {0, -1, 19, 100}) EXPECT_FALSE(CombatManager::FIsValidGridpos(cell)) << cell;
  for (int cell : {1, 9, 10, 18}) EXPECT_TRUE(CombatManager::FIsValidGridpos(cell)) << cell;
}

TEST_F(FightDescription, IsBuiltByTheFightCommandsWithItsEdges) {
  // Without an area the fight falls back to c_desert, and the player is described before any
  // command has run.
  CombatManager::InitFight(std::nullopt);
  ASSERT_NE(CombatManager::combatdesc(), nullptr);
  EXPECT_EQ(CombatManager::waaid(), "c_desert");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::pair<int, std::string>> want;  // cell, actor in description order
  };
  // The steps work on one description, each starting from what the last one left. "coyote" sits on
  // 12 when it is added again on 13, so removing it takes the entry on 12 and leaves 13.
  const Step steps[] = {
      {"the player is described at 5", [] {}, {{5, "player"}}},
      {"cell 5 is the player's", [] { CombatManager::AddCombatant("coyote", 5); }, {{5, "player"}}},
      {"cells outside 1..18 are ignored", [] { CombatManager::AddCombatant("coyote", 19); CombatManager::AddCombatant("coyote", 0); }, {{5, "player"}}},
      {"a cell keeps its first combatant", [] { CombatManager::AddCombatant("coyote", 12); CombatManager::AddCombatant("gravel_boy", 12); },
       {{5, "player"}, {12, "coyote"}}},
      {"an id described twice loses its first entry", [] { CombatManager::AddCombatant("coyote", 13); CombatManager::RemoveCombatant("coyote"); },
       {{5, "player"}, {13, "coyote"}}},
      {"no pardner: removing the pardner does nothing", [] { CombatManager::RemoveCombatant("pardner"); }, {{5, "player"}, {13, "coyote"}}},
  };
  for (const Step& s : steps) {
    s.act();
    std::vector<std::pair<int, std::string>> got;
    for (const auto& cd : CombatManager::combatdesc()->combatants) got.emplace_back(cd.gridpos, cd.strActor);
    // Vectors compare in order, so this checks the order of the description as well as its
    // content.
    EXPECT_EQ(got, s.want) << s.what;
  }
  // Properties go to the first combatant of the cell; a cell without one drops them.
  CombatManager::AddCombatantProperty(13, "maxhp", "9");
  CombatManager::RemoveCombatantProperty(13, "initscript");
  // Nobody is described on 7, so this has no entry to go to; the size check below would not notice
  // it, but the player's missing properties would show a stray one there.
  CombatManager::AddCombatantProperty(7, "maxhp", "9");
  const auto& coyote = CombatManager::combatdesc()->combatants[1];
  ASSERT_TRUE(coyote.properties);
  ASSERT_EQ(coyote.properties->size(), 2u);
  // Removing a property is itself stored as an entry, with the key and no value. That is how a
  // fight can cancel a value that the actor's record brings along.
  EXPECT_EQ((*coyote.properties)[1].val, std::nullopt);
  // The player was given no property, so the list itself is absent and not merely empty.
  EXPECT_FALSE(CombatManager::combatdesc()->combatants[0].properties);
}

TEST_F(FightDescription, APardnerIsDescribedOnlyOnAFreeCellAndOnlyThePardnerIsMarked) {
  MPlayer& player = MPlayer::instance();
  player.SetInt(MPlayer::KEY_PARDNER_INDEX, 1);
  EXPECT_EQ(CombatManager::StrActorPardner(), "pardner_dusty_0");
  struct Row {
    int position;
    bool fDescribed;
  };
  // The three positions are a free cell, the player's own cell 5, and one outside 1 to 18. In the
  // last two the pardner stays out of the fight without disturbing the rest.
  for (const Row& r : {Row{1, true}, Row{5, false}, Row{19, false}}) {
    player.SetInt(MPlayer::KEY_PARDNER_POSITION, r.position);
    // Each round starts a new description, so a pardner from the round before cannot be counted
    // again.
    CombatManager::InitFight("c_desert");
    int marked = 0;
    bool described = false;
    for (const auto& cd : CombatManager::combatdesc()->combatants) {
      if (cd.strActor == "pardner_dusty_0") described = true;
      if (cd.properties)
        for (const auto& cp : *cd.properties)
          if (cp.key == CombatManager::KEY_ISPARDNER) {
            ++marked;
            // The mark belongs on the pardner's entry alone; on another actor it would make the
            // fight take that one for the pardner.
            EXPECT_EQ(cd.strActor, "pardner_dusty_0") << r.position;
          }
    }
    EXPECT_EQ(described, r.fDescribed) << r.position;
    EXPECT_EQ(marked, r.fDescribed ? 1 : 0) << r.position;
  }
  CombatManager::RemoveCombatant("pardner");
  for (const auto& cd : CombatManager::combatdesc()->combatants) EXPECT_NE(cd.strActor, "pardner_dusty_0");
}

TEST_F(Fight, AScriptedFightLoadsTheAreaAndPlacesEachActorOnItsTile) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  EXPECT_TRUE(CombatState::isActive());
  // The fight lies on top of gameplay and does not replace it, so popping the combat state
  // uncovers gameplay again.
  EXPECT_EQ(Stack(), "gameplay combat");
  CombatManager& cm = *CombatManager::instance;

  // A value of -1 for hp or ap means that it is not checked: the player's numbers come from the
  // character, not from a fixed record.
  struct Row {
    int cell;
    const char* id;
    int hp, ap;
  };
  // 14: maxhp 20 sets the starting hp over the "hp" override; a "maxap" override leaves "ap" at
  // the record's own.
  for (const Row& r : {Row{5, "player", -1, -1}, Row{11, "gravel_boy", 8, 2}, Row{12, "gravel_boy", 8, 2},
                       Row{14, "coyote", 20, 2}}) {
    MActor* a = At(r.cell);
    ASSERT_NE(a, nullptr) << r.cell;
    EXPECT_EQ(a->id, r.id) << r.cell;
    EXPECT_EQ(a->GetInt(CombatManager::KEY_GRID_POSITION), r.cell);
    if (r.hp >= 0) { EXPECT_EQ(a->hp(), r.hp) << r.cell; }
    if (r.ap >= 0) { EXPECT_EQ(a->ap(), r.ap) << r.cell; }
    engine::GameObject* body = Body(r.cell);
    ASSERT_NE(body, nullptr) << r.cell;
    engine::GameObject* tile = cm.GridTileObject(r.cell);
    ASSERT_NE(tile, nullptr) << r.cell;
    // Only x and z are compared, the two directions of the ground; the height may differ between a
    // body and its tile.
    EXPECT_NEAR(body->transform().position().x, tile->transform().position().x, 0.01) << r.cell;
    EXPECT_NEAR(body->transform().position().z, tile->transform().position().z, 0.01) << r.cell;
    auto* display = body->GetComponentInChildren<CombatActorDisplay>(true);
    ASSERT_NE(display, nullptr) << r.cell;
    // Compares addresses: the display has to follow the very actor on this cell, and the second
    // Gravel Boy would be equal in name only.
    EXPECT_EQ(display->actor(), a);
  }
  EXPECT_EQ(At(14)->maxap(), 5);
  EXPECT_TRUE(At(5)->isPlayer);
  EXPECT_EQ(cm.actorPlayer(), At(5));
  EXPECT_EQ(At(5)->GetStr("name"), MPlayer::instance().name());
  // Copies: the data's records are untouched.
  EXPECT_EQ(cm.aryActorPlayerSide().size(), 1u);
  // The enemies are the two Gravel Boys on 11 and 12 and the coyote added on 14; the player stands
  // alone on his side.
  EXPECT_EQ(cm.aryActorEnemySide().size(), 3u);
  for (int cell = 1; cell <= 18; ++cell) EXPECT_NE(cm.GridTileObject(cell), nullptr) << cell;

  // The initscript ran on 11 (its status count), and the emptied one on 12 did not.
  EXPECT_EQ(At(11)->GetInt("dusty"), 1);
  EXPECT_EQ(At(12)->GetInt("dusty"), 0);
  // The icons may follow the status a few frames later, so they are given up to 10 frames to
  // appear before they are read.
  ASSERT_TRUE(RunUntil([&] { return !Body(11)->GetComponentInChildren<StatusIndicators>(true)->icons().empty(); }, 10));
  const auto& icons = Body(11)->GetComponentInChildren<StatusIndicators>(true)->icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].effectid, "dusty");
  ASSERT_NE(icons[0].text.get(), nullptr);
  EXPECT_EQ(icons[0].text->text(), "1");

  // Scripts see the placed actors by cell.
  EXPECT_EQ(ScriptServices::Instance().Evaluate("actor:14.hp"), 20);
  EXPECT_EQ(ScriptServices::Instance().Evaluate("actor:11.maxhp"), 8);
}

TEST_F(Fight, TheCoyoteBehindTheCanyonSignIsFoughtInTheCanyon) {
  Run("canyon_sign", "coyote");
  DialogServices& dialogs = DialogServices::Instance();
  // The condition also acts: whenever the main dialog is open it is closed, because the script
  // would otherwise wait for a player to answer. The fight then starts behind it.
  ASSERT_TRUE(RunUntil([&] {
    if (dialogs.FIsTriggered(DialogServices::Window::Main)) dialogs.ForceUntrigger(DialogServices::Window::Main);
    return CombatManager::instance && CombatManager::instance->state() >= CombatManager::State::OnStartFight &&
           Ready("bonebrush_canyon");
  }, 1500)) << Stack();
  ASSERT_NE(At(14), nullptr);
  EXPECT_EQ(At(14)->id, "coyote");
  EXPECT_EQ(At(14)->GetInt("scared"), 1) << "its initscript ran";
  ASSERT_NE(Body(14), nullptr);
  ASSERT_NE(CombatManager::instance->GridTileObject(14), nullptr);
  EXPECT_NEAR(Body(14)->transform().position().x, CombatManager::instance->GridTileObject(14)->transform().position().x, 0.01);
  EXPECT_EQ(CombatManager::winscript(), "canyon_sign");
}

TEST_F(Fight, APictureOfThePlacedFightShowsActorsOnBothGridsWithTheirBars) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  // The fade has to be over before the picture is taken, since it would change the colours that
  // the pixel tests look for.
  ASSERT_TRUE(RunUntil([&] { return !RenderServices::Instance().FIsFading(); }, 300));
  RunUntil([] { return false; }, 10);
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  ASSERT_NE(renderer, nullptr);
  const std::string pictures = std::string(GULCH_RUNTIME_DIR) + "/../scenario";
  std::filesystem::create_directories(pictures);
  EXPECT_TRUE(renderer->SavePng(pictures + "/fight_placed.png"));
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  ASSERT_NE(camera, nullptr);
  // Takes a world point to a window pixel. The camera's y grows upwards and the window's
  // downwards, so y is flipped before scaling: with a render height of 720, y = 600 lands on row
  // (720 - 600) * 360 / 720 = 60.
  auto window = [&](engine::Vec3 world) {
    engine::Vec3 screen = camera->WorldToScreenPoint(world);
    return std::pair<int, int>{static_cast<int>(screen.x * kWidth / UpRender::renderWidth()),
                               static_cast<int>((UpRender::renderHeight() - screen.y) * kHeight / UpRender::renderHeight())};
  };
  // Pixels of a box around a window point that match a test.
  auto count = [&](std::pair<int, int> at, int half, const std::function<bool(engine::Pixel)>& match) {
    // The box reaches half pixels to each side of the point: 12 gives 25 by 25 pixels, 3 gives 7
    // by 7. Pixels outside the window are skipped, so a body at the edge lowers the count but
    // never reads out of range.
    int n = 0;
    for (int y = at.second - half; y <= at.second + half; ++y)
      for (int x = at.first - half; x <= at.first + half; ++x)
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight && match(renderer->ReadPixel(x, y))) ++n;
    return n;
  };
  // The limits are loose on purpose of scaling: a line that shares its pixel with the ground is
  // still dark, and the bar's red need not be pure.
  auto dark = [](engine::Pixel p) { return p.r < 90 && p.g < 90 && p.b < 90; };
  auto red = [](engine::Pixel p) { return p.r > 150 && p.g < 90 && p.b < 90; };
  for (int cell : {5, 11, 12, 14}) {
    SCOPED_TRACE(cell);
    engine::GameObject* body = Body(cell);
    ASSERT_NE(body, nullptr);
    // The line art of the body, a little above its feet.
    EXPECT_GT(count(window(body->transform().position() + engine::Vec3{0, 40, 0}), 12, dark), 3);
    auto* bar = body->GetComponentInChildren<HPBar>(true);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject().activeInHierarchy());
    ASSERT_NE(bar->fillTransform.get(), nullptr);
    // The 7 by 7 box holds 49 pixels and more than 10 must be red, so a stray spot of red is not
    // enough for a bar.
    EXPECT_GT(count(window(bar->fillTransform->position()), 3, red), 10) << "the bar's fill";
  }
  // Between the grids, at body height, no actor is drawn.
  const engine::Vec3 mid = (Body(5)->transform().position() + Body(14)->transform().position()) * 0.5f;
  EXPECT_EQ(count(window(mid + engine::Vec3{0, 200, 0}), 3, red), 0);
}

TEST_F(Fight, EmptySpaceFindsTheHintedCellThenItsNeighboursAndAnOccupantIsReplacedEntirely) {
  // There are two answers for "no cell": 0 when no fight is running, and -1, checked at the end,
  // when a side is full.
  EXPECT_EQ(CombatManager::EmptySpace("front", "top"), 0) << "outside a fight";
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  CombatManager& cm = *CombatManager::instance;
  struct Row {
    bool fPlayer;
    const char* col;
    const char* row;
    std::vector<int> allowed;
  };
  // When the wanted cell is taken, the choice falls on a free cell one step away, with rows
  // wrapping round. The enemies' middle top is 11: beside it 12 is taken and 10 free, below it 14
  // is taken, and above it the row wraps to 17. Words that are not known count as the middle, here
  // 14, whose free neighbours are 13, 15 and 17.
  const Row rows[] = {
      {true, "front", "top", {3}},
      {true, "back", "bottom", {7}},
      {true, "middle", "middle", {2, 4, 6, 8}},  // 5 is the player's: one step out, wrapping
      {false, "front", "top", {10}},
      {false, "middle", "top", {10, 17}},  // 11, 12 and 14 are taken
      {false, "anything", "else", {13, 15, 17}},
  };
  // The pick among several free neighbours is random. Eight seeds try different picks, and each
  // must stay within the allowed cells.
  for (int seed = 0; seed < 8; ++seed) {
    engine::Random::InitState(static_cast<uint64_t>(seed));
    for (const Row& r : rows) {
      const int cell = cm.EmptySpaceOnSide(r.fPlayer, r.col, r.row);
      EXPECT_NE(std::find(r.allowed.begin(), r.allowed.end(), cell), r.allowed.end())
          << r.fPlayer << " " << r.col << " " << r.row << " gave " << cell;
      EXPECT_TRUE(cm.FIsSpaceEmpty(cell));
    }
  }
  MActor* before = At(11);
  // A Ref reads as null once its object has been destroyed, which a plain pointer could not tell.
  // The frame after the placement lets that destruction take effect.
  engine::Ref<engine::GameObject> oldBody = Body(11);
  cm.PlaceActorAt(11, "coyote", {});
  boot.driver().Step(kDt);
  ASSERT_NE(At(11), nullptr);
  EXPECT_NE(At(11), before);
  EXPECT_EQ(At(11)->id, "coyote");
  EXPECT_EQ(oldBody.get(), nullptr) << "the previous body is gone";
  EXPECT_EQ(cm.aryActorEnemySide().size(), 3u) << "no ghost left in the side's list";
  for (const auto& a : cm.aryActorEnemySide()) EXPECT_NE(a.get(), before);
  // Removing with an actor that no longer stands there does nothing.
  cm.RemoveActorAt(11, before);
  EXPECT_NE(At(11), nullptr);
  // A removal names both the cell and the actor expected there, and acts only when they agree. A
  // late removal therefore cannot hit a newcomer on the same cell.
  cm.RemoveActorAt(11, At(11));
  EXPECT_EQ(At(11), nullptr);
  EXPECT_EQ(cm.aryActorEnemySide().size(), 2u);
  // An unknown actor leaves its cell empty.
  cm.PlaceActorAt(11, "no_such_actor", {});
  EXPECT_EQ(At(11), nullptr);
  // A body name from data that climbs out of the packs is refused: the generic body stands in.
  cm.PlaceActorAt(16, "coyote", {{"prefab", std::string("../../outside")}});
  // The fight still gets a body to show, so a bad name in the data costs the look of an actor but
  // not the actor.
  ASSERT_NE(Body(16), nullptr);
  EXPECT_TRUE(boot.Logged("does not name a file inside the asset packs; refused"));
  // A full side has no empty cell.
  for (int cell = 10; cell <= 18; ++cell)
    if (cm.FIsSpaceEmpty(cell)) cm.PlaceActorAt(cell, "coyote", {});
  EXPECT_EQ(cm.EmptySpaceOnSide(false, "front", "top"), -1);
}

TEST_F(Fight, TheCombatStateRunsAtCombatSpeedAndRunsTheLabelAfterTheReturn) {
  // Set before the fight starts, because the state takes up the speed for the clock and the sound
  // as it begins.
  MPlayer::instance().combatSpeed(2.0f);
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  CombatState* state = CombatState::s_combatstate;
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->state(), CombatState::State::Started);
  EXPECT_TRUE(MCommand::isCombatGoingOn);
  EXPECT_NEAR(WorldOverDialog(), 2.0, 0.01);
  ASSERT_NE(SoundPlayer::instance(), nullptr);
  EXPECT_FLOAT_EQ(SoundPlayer::instance()->audioRate(), 2.0f);

  // The fight is won: inactive at once, popped after the zero delay, the label after the return.
  ASSERT_FALSE(MPlayer::instance().HasKey("beat_gravel_boys"));
  // Reports the victory directly to whoever listens for the end of the fight, without playing any
  // turns or showing the end panel.
  CombatManager::instance->onCompleteCombat.Invoke(CombatResult::Won);
  EXPECT_EQ(state->state(), CombatState::State::Ended);
  EXPECT_FALSE(CombatState::isActive());
  // Two things have to be over: the area must be the town again and the combat state gone. The
  // manager is checked after that, as it leaves with the fight.
  ASSERT_TRUE(RunUntil([&] { return Ready("cinder_flats") && !CombatState::s_combatstate; }, 1500)) << Stack();
  EXPECT_EQ(CombatManager::instance, nullptr);
  EXPECT_FALSE(MCommand::isCombatGoingOn);
  EXPECT_NEAR(WorldOverDialog(), 1.0, 0.01);
  EXPECT_FLOAT_EQ(SoundPlayer::instance()->audioRate(), 1.0f);
  // The script's label runs only once the town is back, so the flag it sets is awaited separately
  // and may take some more frames.
  EXPECT_TRUE(RunUntil([&] { return MPlayer::instance().HasKey("beat_gravel_boys"); }, 120));
}

TEST_F(Fight, SurrenderLosesAndCloseEndsWithoutALabel) {
  struct Row {
    const char* what;
    std::function<void()> end;
    bool fLoseLabel;
  };
  const Row rows[] = {
      {"surrender", [] { CombatState::ForceSurrender(); }, true},
      {"close", [] { Gulchward::instance->PushStateByName("close:combat"); }, false},
  };
  // Each row plays a whole fight from start to return, so whatever a row leaves behind, such as an
  // open dialog, would meet the next start.
  for (const Row& r : rows) {
    ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight()) << r.what;
    r.end();
    RunUntil([] { return false; }, 3);
    // A result shows the end panel, which holds until its button is pressed.
    if (r.fLoseLabel) {
      ASSERT_NE(CombatManager::instance, nullptr) << r.what;
      EXPECT_EQ(CombatManager::instance->state(), CombatManager::State::Done) << r.what;
      EXPECT_EQ(CombatManager::instance->combatresult(), CombatResult::Lost) << r.what;
      // Stands for the player's click. Without it the fight stays on its end panel and the return
      // to town below would never come.
      CombatManager::instance->OnEndCombatButton();
    }
    // Read before the area is back, while the label still waits. Surrender leaves the script and
    // its "lose" state; closing the fight leaves neither.
    EXPECT_EQ(Waa::scriptRunAfterTransition.value_or(""), r.fLoseLabel ? "gravel_boys" : "") << r.what;
    EXPECT_EQ(Waa::scriptStateRunAfterTransition.value_or(""), r.fLoseLabel ? "lose" : "") << r.what;
    // The area takes the label up once it is back.
    ASSERT_TRUE(RunUntil([&] { return Ready("cinder_flats") && !CombatState::s_combatstate; }, 1500)) << r.what << Stack();
    EXPECT_EQ(Waa::scriptRunAfterTransition, std::nullopt) << r.what;
    EXPECT_EQ(CombatManager::instance, nullptr) << r.what;
    DialogServices& dialogs = DialogServices::Instance();
    // The label may have opened a dialog in town. It is closed here so that the next fight starts
    // from plain gameplay.
    if (dialogs.FIsTriggered(DialogServices::Window::Main)) dialogs.ForceUntrigger(DialogServices::Window::Main);
    RunUntil([] { return false; }, 10);
  }
}

}  // namespace

namespace {

// The Gravel Boys against the coyote and a pardner, nobody under the player's hand.
void DescribeAiFight() {
  // Has to run after the script has described the fight and before its area has loaded, as the
  // description is read then. The two newcomers take 3 and 6, front cells facing the enemies'
  // side.
  CombatManager::RemoveCombatant("player");
  CombatManager::AddCombatant("coyote", 3);
  CombatManager::AddCombatant("pardner_dusty_0", 6);
}

}  // namespace

TEST_F(Fight, AnAiFightPlaysItselfOutAndTheEndPanelReportsTheResult) {
  Run("gravel_boys", "fight");
  DescribeAiFight();
  ASSERT_TRUE(RunUntil([&] { return CombatManager::instance && Ready("c_desert"); }, 1500)) << Stack();
  CombatManager* cm = CombatManager::instance;
  // The fight is left to itself, with 6000 frames as the limit; if it never ends, the state it
  // hangs in is printed.
  ASSERT_TRUE(RunUntil([&] { return cm->state() == CombatManager::State::Done; }, 6000)) << static_cast<int>(cm->state());
  const CombatResult result = cm->combatresult();
  // Who wins depends on the random draws, so both results are accepted and the checks below are
  // chosen by the result.
  ASSERT_TRUE(result == CombatResult::Won || result == CombatResult::Lost);
  ASSERT_FALSE(cm->logLines().empty());
  EXPECT_EQ(cm->logLines().front(), "A fight breaks out!");
  // Each actor's script says what it does; the losers are corpses.
  const auto& losers = result == CombatResult::Won ? cm->aryActorEnemySide() : cm->aryActorPlayerSide();
  EXPECT_TRUE(std::any_of(losers.begin(), losers.end(), [](const auto& a) { return a->isCorpse(); }));
  EXPECT_TRUE(std::count(cm->logLines().begin(), cm->logLines().end(), "A Gravel Boy swings a fist.") >= 1);
  // The demo's scripts reach the fight's displays: the fallen are announced in the log, which
  // holds every line; the end panel shows the result.
  EXPECT_TRUE(std::any_of(cm->logLines().begin(), cm->logLines().end(),
                          [](const std::string& l) { return l.ends_with(" is down."); }));
  ASSERT_NE(CombatLog::instance, nullptr);
  // The log keeps one child for each line, so equal counts mean that no line was dropped or shown
  // twice.
  EXPECT_EQ(CombatLog::instance->contentParent->childCount(), static_cast<int>(cm->logLines().size()));
  ASSERT_NE(cm->endCombat.get(), nullptr);
  EXPECT_TRUE(cm->endCombat->activeSelf());
  EXPECT_EQ(cm->endCombatWin->activeSelf(), result == CombatResult::Won);
  EXPECT_EQ(cm->endCombatLose->activeSelf(), result == CombatResult::Lost);
  // The panel holds the result for at least half a second and until its button.
  RunUntil([] { return false; }, 60);
  // After 60 more frames the panel is still up: time alone does not close it.
  EXPECT_EQ(cm->state(), CombatManager::State::Done);
  cm->OnEndCombatButton();
  EXPECT_EQ(Waa::scriptStateRunAfterTransition.value_or(""), result == CombatResult::Won ? "win" : "lose");
  ASSERT_TRUE(RunUntil([&] { return Ready("cinder_flats") && !CombatState::s_combatstate; }, 1500)) << Stack();
  // Only a victory sets this flag. After a defeat the "lose" label has already been checked above
  // and there is no flag to wait for.
  if (result == CombatResult::Won) {
    EXPECT_TRUE(RunUntil([&] { return MPlayer::instance().HasKey("beat_gravel_boys"); }, 120));
  }
}

TEST_F(Fight, ForcedResultsEndTheFightAtTheNextFrameWhateverTheTurn) {
  struct Row {
    const char* what;
    const char* command;
    CombatResult result;
  };
  const Row rows[] = {
      {"win", "WINFIGHT", CombatResult::Won},
      {"lose", "LOSEFIGHT", CombatResult::Lost},
  };
  for (const Row& r : rows) {
    ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight()) << r.what;
    CombatManager* cm = CombatManager::instance;
    // Goes past the opening states first, so that the result is forced in the middle of the turns
    // and not during the set-up.
    ASSERT_TRUE(RunUntil([&] { return cm->state() >= CombatManager::State::NextTurn; }, 120)) << r.what;
    MCommand cmd{std::string_view(r.command)};
    // The actor on 12, an enemy, gives the command. The outcome has to follow the command and not
    // the side of whoever spoke.
    std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(cm->ActorAtGridPosition(12), nullptr);
    EXPECT_TRUE(cm->HandleCommand(*ectx, cmd)) << r.what;
    // One frame is enough, whichever state the turn was in.
    RunUntil([] { return false; }, 1);
    EXPECT_EQ(cm->state(), CombatManager::State::Done) << r.what;
    EXPECT_EQ(cm->combatresult(), r.result) << r.what;
    cm->OnEndCombatButton();
    ASSERT_TRUE(RunUntil([&] { return Ready("cinder_flats") && !CombatState::s_combatstate; }, 1500)) << r.what << Stack();
    DialogServices& dialogs = DialogServices::Instance();
    if (dialogs.FIsTriggered(DialogServices::Window::Main)) dialogs.ForceUntrigger(DialogServices::Window::Main);
    RunUntil([] { return false; }, 10);
  }
}

TEST_F(Fight, AFightNobodyCanEndIsBoundedPerFrameAndGoesOnInTheNext) {
  Run("gravel_boys", "fight");
  // Nobody has a script or a status effect: every actor's turn passes at once and no side ever
  // falls.
  for (int cell : {11, 12}) {
    CombatManager::AddCombatantProperty(cell, "ai", "");
    CombatManager::AddCombatantProperty(cell, "initscript", "");
  }
  ASSERT_TRUE(RunUntil([&] { return CombatManager::instance && CombatManager::instance->state() >= CombatManager::State::NextTurn; }, 1500)) << Stack();
  CombatManager* cm = CombatManager::instance;
  // The turn counter is read around one frame and again after five more, to see both how much a
  // frame does and that the next ones carry on.
  const int32_t t0 = cm->iTurnCur();
  RunUntil([] { return false; }, 1);
  const int32_t t1 = cm->iTurnCur();
  RunUntil([] { return false; }, 5);
  const int32_t t2 = cm->iTurnCur();
  EXPECT_GT(t1, t0);
  EXPECT_GT(t2, t1) << "the turns go on frame after frame";
  // No side can fall and no turn takes time here, so without a limit on state changes a single
  // frame would loop for ever. The limit hands control back, and the next frame goes on from
  // there.
  EXPECT_LT(t1 - t0, CombatManager::MAX_STATE_CHANGES_PER_FRAME) << "one frame did a bounded amount of work";
  EXPECT_NE(cm->state(), CombatManager::State::Done);
}

TEST_F(Fight, CoverAndTargetScoresFollowTheGrid) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  CombatManager* cm = CombatManager::instance;
  // Player side: 4 back, 5 middle, 6 front of row 1.
  cm->PlaceActorAt(4, "coyote", {{"initscript", std::nullopt}});
  // A property without a value cancels the coyote's own initscript, so the newcomers arrive
  // without running it and the scores depend on the grid alone.
  cm->PlaceActorAt(6, "coyote", {{"initscript", std::nullopt}});
  MActor* back = At(4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(cm->ActorCoverForActor(back), At(6)) << "the front column covers first";
  EXPECT_EQ(cm->ActorCoverForActor(At(6)), At(6)) << "the front column is never covered";
  // Makes the front coyote a corpse by hand. Cover is looked for from the front backwards,
  // skipping corpses, so for the actor on 4 the next candidate is the player on 5.
  At(6)->isCorpse(true);
  EXPECT_EQ(cm->ActorCoverForActor(back), At(5)) << "a corpse gives no cover; the player in 5 does";
  cm->UpdateCover();
  // Scripts see cover as the name stored under this key. It is a copy that UpdateCover refreshes,
  // so it has to be called again after somebody falls or moves.
  EXPECT_EQ(back->GetStr(CombatManager::KEY_COVEREDBY), At(5)->name());
  // Enemy side: 12 (back of row 0) is covered by 11; only the two Gravel Boys stand there.
  cm->RemoveActorAt(14, At(14));
  // The flag stands for the side opposite the one whose turn it is. While the player's side is
  // current it is false, which selects the enemies.
  const bool fEnemy = !cm->isCurrentSidePlayer();
  EXPECT_EQ(cm->ActorCoverForActor(At(12)), At(11));

  struct Row {
    const char* name;
    int32_t hp11, hp12;
    int expect;
  };
  // The Gravel Boys have 8 hit points at most, so 4 leaves the one on 11 four short and 9 puts the
  // one on 12 one over. In the last two rows both have 9, and the column alone decides.
  const Row rows[] = {
      {"highesthp", 4, 9, 12}, {"lowesthp", 4, 9, 11}, {"mostdamaged", 4, 9, 11}, {"leastdamaged", 4, 9, 12},
      {"front", 9, 9, 11},     {"rear", 9, 9, 12},
  };
  for (const Row& r : rows) {
    At(11)->hp(r.hp11);
    At(12)->hp(r.hp12);
    At(11)->isCorpse(false);
    EXPECT_EQ(cm->DataTarget(fEnemy, CombatManager::ScoreFnForName(r.name)), At(r.expect)) << r.name;
  }
  // A corpse with the most hit points still scores worse.
  At(11)->hp(50);
  At(11)->isCorpse(true);
  // The corpse on 11 has 50 hit points against 9 and still loses, so a fallen actor is not chosen
  // while a living one stands.
  EXPECT_EQ(cm->DataTarget(fEnemy, CombatManager::ScoreFnForName("highesthp")), At(12));
}

namespace {

// Gives a command to the fight as a combat script would, in a context of me and target.
bool Give(CombatManager& cm, MEvalContext& ectx, MCommand::Op op, const std::string& args) {
  // An empty text gives a command with no arguments at all, which is what the "got nothing" errors
  // and an empty REPLACEME need. Otherwise the whole text is one chunk, commas included, and the
  // command splits it.
  MCommand cmd(op, args.empty() ? std::vector<std::string>{} : std::vector<std::string>{args});
  return cm.HandleCommand(ectx, cmd);
}

// Every actor in a side's list stands on its cell with a body, and every occupied cell is listed.
void ExpectRosterMatchesTheGrid(CombatManager& cm, const std::string& what) {
  int listed = 0;
  for (const auto* side : {&cm.aryActorPlayerSide(), &cm.aryActorEnemySide()})
    for (const auto& a : *side) {
      ++listed;
      const int cell = a->GetInt(CombatManager::KEY_GRID_POSITION, 0);
      // An actor that was moved or replaced but left in its side's list would be caught here: the
      // cell it names holds another actor or none.
      EXPECT_EQ(cm.ActorAtGridPosition(cell), a.get()) << what << " cell " << cell;
      EXPECT_NE(cm.ActorBody(a->GetStr(MActor::ACTORID_KEY)), nullptr) << what << " cell " << cell;
    }
  int occupied = 0;
  for (int cell = 1; cell <= CombatManager::LAST_GRIDPOS; ++cell) occupied += cm.ActorAtGridPosition(cell) ? 1 : 0;
  // Catches the reverse case: an occupant missing from both lists makes the cells outnumber the
  // entries.
  EXPECT_EQ(listed, occupied) << what;
}

}  // namespace

TEST_F(Fight, DamageGoesToTheTargetOrItsCoverAndOndamageDecidesWhoFalls) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  CombatManager* cm = CombatManager::instance;
  MActor* player = At(CombatManager::PLAYER_GRIDPOS);
  ASSERT_NE(player, nullptr);
  // target is the one the command aims at, damaged the one who loses the hit points. They differ
  // when cover takes the shot, or when the player, who gives each command, hurts himself.
  struct Row {
    const char* what;
    MCommand::Op op;
    const char* args;
    int target, damaged, hpAfter;
  };
  // 12 is the back of the enemies' top row, 11 its middle: 11 covers 12.
  const Row rows[] = {
      {"a melee hit lands on the target", MCommand::DAMAGETARGET, "3", 12, 12, 5},
      {"a ranged hit goes to the cover", MCommand::DAMAGETARGET, "3,physical,ranged", 12, 11, 5},
      {"a negative amount deals nothing", MCommand::DAMAGETARGET, "-4", 11, 11, 8},
      {"more than is left goes below zero", MCommand::DAMAGETARGET, "30", 14, 14, -10},
      {"damage to oneself", MCommand::DAMAGESELF, "2", 11, 5, 10},
  };
  for (const Row& r : rows) {
    // Everybody is refilled before each row, so hpAfter follows from the maximum: 8 - 3 = 5 for a
    // Gravel Boy, 20 - 30 = -10 for the coyote, 12 - 2 = 10 for the player.
    for (int cell : {5, 11, 12, 14}) At(cell)->hp(At(cell)->maxhp());
    std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(player, At(r.target));
    EXPECT_TRUE(Give(*cm, *ectx, r.op, r.args)) << r.what;
    EXPECT_EQ(At(r.damaged)->hp(), r.hpAfter) << r.what;
    // The other three must be untouched, so a hit that reached both the target and its cover would
    // show.
    for (int cell : {5, 11, 12, 14})
      if (cell != r.damaged) {
        EXPECT_EQ(At(cell)->hp(), At(cell)->maxhp()) << r.what << " cell " << cell;
      }
  }
  // The damaged actor's "ondamage" script is queued, and decides that it falls.
  cm->UpdateEvents();
  // The call above works off the scripts that the rows had queued. The coyote was back at full
  // strength by then, so it is still standing when this second hit is dealt.
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(player, At(14));
  Give(*cm, *ectx, MCommand::DAMAGETARGET, "30");
  // Below zero hit points and not yet a corpse: the damage only queues the script, and
  // UpdateEvents runs it. Code that checks for the fallen must come after that call.
  EXPECT_FALSE(At(14)->isCorpse());
  cm->UpdateEvents();
  EXPECT_TRUE(At(14)->isCorpse());
  EXPECT_FALSE(At(11)->isCorpse());
  EXPECT_EQ(At(12)->GetStr(CombatManager::KEY_COVEREDBY), At(11)->name());
}

TEST_F(Fight, TargetsSelectTheRowOrTheWholeSideAndTheRosterFollowsTheGrid) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  CombatManager* cm = CombatManager::instance;
  MActor* player = At(CombatManager::PLAYER_GRIDPOS);
  ASSERT_TRUE(cm->isCurrentSidePlayer()) << "before the first turn the player's side targets the enemies";
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(player, nullptr);
  // Reads both forms of a target. A single target is an actor with its own key; several are one
  // record marked as multiple, with the keys listed under "name".
  auto ids = [&](MData* t) {
    std::vector<std::string> out;
    if (!t) return out;
    if (!t->GetBool(CombatManager::KEY_TARGET_IS_MULTIPLE, false)) return std::vector<std::string>{t->GetStr(MActor::ACTORID_KEY)};
    return t->GetArray("name");
  };
  auto id = [&](int cell) { return At(cell)->GetStr(MActor::ACTORID_KEY); };
  struct Row {
    const char* select;
    std::vector<int> cells;
    bool fManagerTarget;
  };
  // The rows build on each other: "targetsrow" widens the target chosen just before it, so after
  // "12" it gives 11 and 12. Several targets live in the script's context only, and the manager's
  // own target is then null.
  const Row rows[] = {
      {"14", {14}, true},
      {"targetsrow", {14}, true},  // 13 and 15 are empty: it stays on 14
      {"12", {12}, true},
      {"targetsrow", {11, 12}, false},  // front to back of the row
      {"all", {11, 12, 14}, false},
      {"5_friendly", {5}, true},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(Give(*cm, *ectx, MCommand::TARGET, r.select)) << r.select;
    std::vector<std::string> want;
    for (int cell : r.cells) want.push_back(id(cell));
    EXPECT_EQ(ids(ectx->GetNamespace("target")), want) << r.select;
    EXPECT_EQ(cm->dataTarget() != nullptr, r.fManagerTarget) << r.select;
  }
  // A target lasts past the frame's refresh, until the next TARGET.
  Give(*cm, *ectx, MCommand::TARGET, "12");
  cm->UpdateTargets();
  // The refresh finds the actor again and marks it, so the displays agree with the target that the
  // script chose.
  EXPECT_EQ(cm->dataTarget(), At(12));
  EXPECT_TRUE(At(12)->GetBool(CombatManager::KEY_IS_TARGET_ACTOR, false));

  // The roster: a new actor, one onto a taken cell, a replacement and a departure.
  EXPECT_TRUE(Give(*cm, *ectx, MCommand::ADDACTOR, "13,coyote"));
  ASSERT_NE(At(13), nullptr);
  EXPECT_EQ(At(13)->id, "coyote");
  ExpectRosterMatchesTheGrid(*cm, "added");
  EXPECT_TRUE(Give(*cm, *ectx, MCommand::ADDACTOR, "11,coyote"));
  // Adding onto a taken cell replaces the occupant. The roster check then makes sure that the old
  // actor has left its side's list too.
  EXPECT_EQ(At(11)->id, "coyote");
  ExpectRosterMatchesTheGrid(*cm, "added onto a taken cell");
  // A new context is made for the actor on 12, because REPLACEME acts on "me" and the context
  // above belongs to the player.
  std::shared_ptr<MEvalContext> mine = cm->EctxPrepare(At(12), nullptr);
  EXPECT_TRUE(Give(*cm, *mine, MCommand::REPLACEME, "coyote"));
  EXPECT_EQ(At(12)->id, "coyote");
  EXPECT_EQ(mine->GetNamespace("me"), At(12)) << "the rest of the script acts for the newcomer";
  ExpectRosterMatchesTheGrid(*cm, "replaced");
  // Without a name the command removes the actor and puts nobody in its place, and "me" becomes
  // null for the rest of the script.
  EXPECT_TRUE(Give(*cm, *mine, MCommand::REPLACEME, ""));
  EXPECT_EQ(At(12), nullptr);
  EXPECT_EQ(mine->GetNamespace("me"), nullptr);
  ExpectRosterMatchesTheGrid(*cm, "left");
}

TEST_F(Fight, FlowCommandsSetTheTurnFlagTheEndSoundsAndTheLog) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight());
  CombatManager* cm = CombatManager::instance;
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(11), nullptr);
  struct Row {
    const char* what;
    MCommand::Op op;
    const char* args;
    std::function<bool()> holds;
  };
  // The order matters for the missing sound name: the earlier row set "yeehaw", and the empty
  // command has to leave it there.
  const Row rows[] = {
      {"continue the turn", MCommand::CONTINUETURN, "", [&] { return cm->fReadyForAction(); }},
      {"end the turn", MCommand::ENDTURN, "", [&] { return !cm->fReadyForAction(); }},
      {"win sound", MCommand::WINSOUND, "yeehaw", [&] { return cm->strWinSound() == "yeehaw"; }},
      {"lose sound", MCommand::LOSESOUND, "wahwah", [&] { return cm->strLoseSound() == "wahwah"; }},
      {"a sound needs its name", MCommand::WINSOUND, "", [&] { return cm->strWinSound() == "yeehaw"; }},
      {"say writes the log", MCommand::SAY, "Howdy.", [&] { return cm->logLines().back() == "Howdy."; }},
      {"a command the fight does not take", MCommand::ADDFLAG, "x", [&] { return true; }},
  };
  for (const Row& r : rows) {
    const bool taken = Give(*cm, *ectx, r.op, r.args);
    // The return value tells whether the fight knows the command. ADDFLAG is the one row it leaves
    // to others.
    EXPECT_EQ(taken, r.op != MCommand::ADDFLAG) << r.what;
    EXPECT_TRUE(r.holds()) << r.what;
  }
  EXPECT_EQ(cm->logLines().front(), "A fight breaks out!") << "the title line comes first";
}

namespace {

// The script errors given while it lives.
struct ScriptErrors {
  std::vector<std::string> seen;
  // The observer is one shared hook and it holds this object's address. Two of these at once would
  // take it from each other, and the destructor clears it so that no later error reaches a dead
  // object.
  ScriptErrors() { MEvalContext::s_errorObserver = [this](const std::string& e) { seen.push_back(e); }; }
  ~ScriptErrors() { MEvalContext::s_errorObserver = nullptr; }
  bool Saw(const std::string& text) const {
    return std::any_of(seen.begin(), seen.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
  }
};

std::vector<PopText*> LivePopTexts() {
  std::vector<PopText*> out;
  // Without an interface root there are no texts and the list is empty. Texts marked for
  // destruction are still children until the frame ends, so they are left out; inactive ones are
  // counted.
  if (engine::Transform* root = ScreenServices::Instance().UIRoot())
    for (PopText* p : root->gameObject().GetComponentsInChildren<PopText>(true))
      if (!p->isMarkedForDestroy()) out.push_back(p);
  return out;
}

}  // namespace

TEST_F(Fight, PopTextsStackPerCellBounceTwiceFadeAndGo) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  ASSERT_TRUE(cm->poptextPrefab);
  // Clears whatever the start of the fight popped up, so that the counts and heights below begin
  // from nothing. The frame after it lets the destruction take effect.
  for (PopText* p : LivePopTexts()) engine::Destroy(p->gameObject());
  RunUntil([] { return false; }, 1);
  // Three texts over the same actor stand one above the other; a text in no group counts for none.
  cm->PopText(At(11), "<color=#c81e1e>-3</color> hp");
  cm->PopText(engine::Vec3{0, 0, 0}, "elsewhere", -1);
  cm->PopText(At(11), "b");
  cm->PopText(At(11), "c");
  std::vector<PopText*> texts = LivePopTexts();
  ASSERT_EQ(texts.size(), 4u);
  // One text's height is the unit of the stack, measured from the template so that a change of its
  // size does not break the checks.
  const float h = texts[0]->foreground->gameObject().GetComponent<engine::RectTransform>()->rect().height;
  ASSERT_GT(h, 0);
  EXPECT_EQ(texts[0]->text(), "<color=#c81e1e>-3</color> hp");
  // The shadow shows the same words without the colour tag; with the tag left in, it would turn
  // red instead of dark.
  EXPECT_EQ(texts[0]->shadow->text(), "-3 hp");
  EXPECT_FLOAT_EQ(texts[0]->dYIndex(), 0);
  EXPECT_FLOAT_EQ(texts[1]->dYIndex(), 0) << "no group";
  EXPECT_FLOAT_EQ(texts[2]->dYIndex(), h);
  EXPECT_FLOAT_EQ(texts[3]->dYIndex(), 2 * h);
  // The group is the cell number. Of the four texts three belong to 11, and the one in group -1 is
  // counted nowhere.
  EXPECT_EQ(PopText::CPoptextCur(11), 3);
  EXPECT_EQ(PopText::CPoptextCur(-1), 0);

  // Bounces on the World clock: the first peak at 60 frames a second is a little under half the
  // bounce height, the second lower; then it rests, opaque until 0.8 s and gone by 1 s.
  engine::Ref<PopText> first(texts[0]);
  const double t0 = ClockState::T(ClockState::Clock::World);
  float peak1 = 0, peak2 = 0;
  double tRest = -1;
  // Stops at 0.75 s, before the fade begins at 0.8 s, so that the colour can still be checked as
  // opaque after the loop.
  while (first.get() && ClockState::T(ClockState::Clock::World) - t0 < 0.75) {
    boot.driver().Step(kDt);
    if (!first.get()) break;
    (first->cBounce() == 0 ? peak1 : peak2) = std::max(first->cBounce() == 0 ? peak1 : peak2, first->dY());
    // Notes the first moment at which two bounces are done; later frames leave it alone. The text
    // then rests for the remainder of its second.
    if (tRest < 0 && first->cBounce() == 2) tRest = ClockState::T(ClockState::Clock::World) - t0;
  }
  ASSERT_NE(first.get(), nullptr);
  EXPECT_NEAR(peak1, 13.1, 1.0);
  EXPECT_GT(peak2, 0);
  // The second bounce rises to less than half of the first, so about 6.5 at most when the first
  // reaches 13.1.
  EXPECT_LT(peak2, peak1 * 0.5f);
  EXPECT_GT(tRest, 0.25);
  EXPECT_LT(tRest, 0.5);
  EXPECT_FLOAT_EQ(first->dY(), 0);
  EXPECT_FLOAT_EQ(first->foreground->color().a, 1) << "opaque before 0.8 s";
  ASSERT_TRUE(RunUntil([&] { return ClockState::T(ClockState::Clock::World) - t0 > 0.9; }, 120));
  ASSERT_NE(first.get(), nullptr);
  // At 0.9 s the text is halfway from 0.8 s to its end at 1 s. An even fade would be near 0.5, and
  // 0.6 leaves room for the length of a frame.
  EXPECT_LT(first->foreground->color().a, 0.6f) << "fading";
  ASSERT_TRUE(RunUntil([&] { return !first.get(); }, 20)) << "gone at its lifetime";
  RunUntil([] { return false; }, 2);
  // The texts leave their group's count as they die. If they did not, each new text over the actor
  // would start higher than the last.
  EXPECT_EQ(PopText::CPoptextCur(11), 0);
  // A text after the others have died starts at the bottom again.
  cm->PopText(At(11), "again");
  texts = LivePopTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0]->dYIndex(), 0);

  // POPTEXT names an actor by namespace; damage without an "ondamage" script pops its loss.
  ScriptErrors errors;
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(5), At(12));
  MEvalContextPusher push(ectx);
  struct Row {
    const char* args;
    const char* error;
    size_t added;
  };
  // Too few arguments and an unknown actor stop the command. One argument too many is reported as
  // well, but the text still pops.
  const Row rows[] = {
      {"target,ouch", nullptr, 1},
      {"target", "expects an actor and a string, got [target]", 0},
      {"nobody,ouch", "couldn't find actor [nobody].", 0},
      {"me,ouch,extra", "expects an actor and a string, got [me,ouch,extra]", 1},
  };
  for (const Row& r : rows) {
    const size_t before = LivePopTexts().size();
    errors.seen.clear();
    EXPECT_TRUE(Give(*cm, *ectx, MCommand::POPTEXT, r.args)) << r.args;
    EXPECT_EQ(LivePopTexts().size(), before + r.added) << r.args;
    if (r.error) {
      EXPECT_TRUE(errors.Saw(r.error)) << r.args;
    } else {
      EXPECT_TRUE(errors.seen.empty()) << r.args;
    }
  }
  // With its "ondamage" script gone, the actor has nothing to answer the hit, and the fight pops
  // the loss itself: "-4 hp" in the group of cell 12.
  At(12)->RemoveKey("ondamage");
  const size_t before = LivePopTexts().size();
  Give(*cm, *ectx, MCommand::DAMAGETARGET, "4");
  texts = LivePopTexts();
  ASSERT_EQ(texts.size(), before + 1);
  EXPECT_EQ(texts.back()->text(), "-4 hp");
  EXPECT_EQ(texts.back()->nGroup(), 12);
}

TEST_F(Fight, BubblesShowOverTheirSpeakerForTheirTimeAndGoWithTheFight) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  // Clears bubbles from the start of the fight, so that the newest in the list is the one a
  // command has just made.
  CombatSpeechBubble::DestroyAll();
  RunUntil([] { return false; }, 1);
  ScriptErrors errors;
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(11), At(5));
  MEvalContextPusher push(ectx);
  // Unlike Give, this passes several chunks: the speaker with its offset and time, then the words.
  // With one chunk it is the words, and "me" speaks.
  auto give = [&](MCommand::Op op, std::vector<std::string> chunks) {
    MCommand cmd(op, chunks);
    return cm->HandleCommand(*ectx, cmd);
  };
  // Say text only: over "me" for 2 seconds.
  auto newest = [] { return CombatSpeechBubble::all().empty() ? nullptr : CombatSpeechBubble::all().back().get(); };
  EXPECT_TRUE(give(MCommand::SPEECHBUBBLE, {"Howdy."}));
  // Held as a Ref because the bubble destroys itself when its time is up, and the test waits for
  // just that.
  engine::Ref<CombatSpeechBubble> bubble(newest());
  ASSERT_NE(bubble.get(), nullptr);
  EXPECT_FLOAT_EQ(bubble->timeout, 2);
  EXPECT_EQ(bubble->lines(), std::vector<std::string>{"Howdy."});
  EXPECT_EQ(bubble->transform().parent(), ScreenServices::Instance().SpeechBubbleParent());
  // A cell as the speaker, an offset and a time; a thought bubble from its own template.
  EXPECT_TRUE(give(MCommand::THOUGHTBUBBLE, {"12,0,40,0.5", "Hmm."}));
  engine::Ref<CombatSpeechBubble> thought(newest());
  ASSERT_NE(thought.get(), bubble.get());
  EXPECT_FLOAT_EQ(thought->timeout, 0.5f);
  // rfind with position 0 tests for a prefix, so anything added after the template's name does not
  // matter.
  EXPECT_EQ(thought->gameObject().name().rfind("thought_bubble", 0), 0u) << thought->gameObject().name();
  // The bubble sits on the side of its anchor's half of the screen: 11 is on the right.
  EXPECT_TRUE(bubble->fRightSide());
  // A pivot of 1 puts the anchor at the bubble's right edge, so the bubble grows to the left, into
  // the screen.
  EXPECT_EQ(bubble->GetComponent<engine::RectTransform>()->pivot().x, 1);
  // No say text, or no speaker: nothing.
  const size_t before = CombatSpeechBubble::all().size();
  EXPECT_TRUE(give(MCommand::SPEECHBUBBLE, {"me,0,0", ""}));
  EXPECT_TRUE(errors.Saw("expects at least a message argument, got nothing"));
  // Cell 7 is empty in this fight, so there is nobody to speak. Like the empty text above, it
  // reports an error and still counts as handled.
  EXPECT_TRUE(give(MCommand::SPEECHBUBBLE, {"7", "Nobody here."}));
  EXPECT_TRUE(errors.Saw("needs a target combat actor, didn't find one."));
  EXPECT_EQ(CombatSpeechBubble::all().size(), before);
  // The short one goes first, the other after its 2 seconds of World clock.
  ASSERT_TRUE(RunUntil([&] { return !thought.get(); }, 60));
  EXPECT_NE(bubble.get(), nullptr);
  // The thought lasted half a second and went first. This one has used part of its 2 seconds by
  // then, and 120 frames cover the rest.
  ASSERT_TRUE(RunUntil([&] { return !bubble.get(); }, 120));
  // Bubbles still showing when the fight ends go with it.
  give(MCommand::SPEECHBUBBLE, {"Last word."});
  EXPECT_FALSE(CombatSpeechBubble::all().empty());
  // Puts the fight straight into its last state, so the button can be pressed without playing the
  // turns.
  cm->SetState(CombatManager::State::Done);
  cm->OnEndCombatButton();
  EXPECT_TRUE(CombatSpeechBubble::all().empty());
}

TEST_F(Fight, TheCombatLogTakesEveryLineShowsInNerdModeAndSlides) {
  // Set before the fight starts, so that the log is visible when it first appears.
  MPlayer::instance().nerdMode(true);
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  CombatLog* log = CombatLog::instance;
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->gameObject().activeInHierarchy());
  auto lines = [&] {
    std::vector<std::string> out;
    // Reads the texts under the log's content, including inactive ones, because later in the test
    // the log is hidden and still has to be read.
    for (engine::Text* t : log->contentParent->gameObject().GetComponentsInChildren<engine::Text>(true)) out.push_back(t->text());
    return out;
  };
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(11), nullptr);
  MEvalContextPusher push(ectx);
  Give(*cm, *ectx, MCommand::SAY, "Howdy, @me.name@.");
  // The panel and the manager must hold the same lines in the same order. The name between the @
  // signs is filled in before either of them gets the line.
  EXPECT_EQ(lines(), cm->logLines());
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().front(), "A fight breaks out!");
  EXPECT_EQ(lines().back(), "Howdy, Gravel Boy.");
  // It starts closed and slides open over a quarter second of World clock.
  EXPECT_FALSE(log->isOpen());
  EXPECT_FLOAT_EQ(log->uOpen(), 0);
  const float yClosed = log->transform().localPosition().y;
  log->ToggleOpen();
  RunUntil([] { return false; }, 6);
  // A few frames in, the log is partly open: it slides and does not jump.
  EXPECT_GT(log->uOpen(), 0);
  EXPECT_LT(log->uOpen(), 1);
  ASSERT_TRUE(RunUntil([&] { return log->uOpen() >= 1; }, 30));
  // Open is closedOffset below the closed position, so a closed y of 100 with an offset of 30
  // would end at 70.
  EXPECT_NEAR(log->transform().localPosition().y, yClosed - log->closedOffset(), 0.01);
  EXPECT_EQ(log->scroll->verticalScrollbar.get(), log->scrollbar.get());
  log->SetOpen(false);
  // Closing takes the scrollbar away at once, without waiting for the slide, and SetOpen detaches
  // it from the scroll view as well as hiding it.
  EXPECT_EQ(log->scroll->verticalScrollbar.get(), nullptr);
  EXPECT_FALSE(log->scrollbar->gameObject().activeSelf());
  // Without nerd mode the log hides, and still takes lines.
  MPlayer::instance().nerdMode(false);
  CombatLog::RefreshVisible();
  EXPECT_FALSE(log->gameObject().activeSelf());
  Give(*cm, *ectx, MCommand::SAY, "Unseen.");
  // The line went to a hidden log, so nothing is missing if nerd mode is switched on again later.
  EXPECT_EQ(lines().back(), "Unseen.");
  // The closed offset follows the font mode a log starts with.
  EXPECT_FLOAT_EQ(log->closedOffset(), log->closedOffsetDefault);
}

// The log's own button, clicked with the mouse in the fight, slides it open and then closed.
TEST_F(Fight, TheLogsButtonClickedInTheFightOpensAndClosesIt) {
  MPlayer::instance().nerdMode(true);
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  ASSERT_TRUE(RunUntil([&] { return !RenderServices::Instance().FIsFading(); }, 300));
  EXPECT_FALSE(boot.Logged("no handler [ToggleOpen]")) << "the template's button finds the log's handler";
  CombatLog* log = CombatLog::instance;
  ASSERT_NE(log, nullptr);
  engine::Button* button = nullptr;
  for (engine::Button* b : log->GetComponentsInChildren<engine::Button>())
    if (b->gameObject().name() == "toggle") button = b;
  ASSERT_NE(button, nullptr) << "the log's button";
  auto ClickButton = [&] {
    // The corners are read at each click and not once, since the button moves with the log as it
    // slides.
    auto* rect = button->GetComponent<engine::RectTransform>();
    engine::Vec3 c[4];
    rect->GetWorldCorners(c);
    // Its middle in canvas pixels (y up), carried to window pixels (y down).
    const engine::Vec2 canvas = engine::Canvas::renderSize();
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle. The y is then
    // flipped for the window: on a canvas 720 high, y = 660 becomes row 30.
    const float x = (c[0].x + c[2].x) * 0.5f, y = (c[0].y + c[2].y) * 0.5f;
    engine::SdlInputTesting::WarpMouse(boot.engine(), static_cast<int>(x * kWidth / canvas.x),
                                       static_cast<int>((canvas.y - y) * kHeight / canvas.y));
    // One frame lets the pointer arrive over the button before the press; the press is then held
    // for 3 frames, and the release gets 2 to count as a click.
    RunUntil([] { return false; }, 1);
    engine::SdlInputTesting::PushMouseButton(0, true);
    RunUntil([] { return false; }, 3);
    engine::SdlInputTesting::PushMouseButton(0, false);
    RunUntil([] { return false; }, 2);
  };
  ASSERT_FALSE(log->isOpen());
  ClickButton();
  EXPECT_TRUE(log->isOpen()) << "the click opened the log";
  // The slide must be over before the second click, or the button would have moved on between
  // reading its place and pressing.
  ASSERT_TRUE(RunUntil([&] { return log->uOpen() >= 1; }, 60)) << "and it slid open";
  ClickButton();  // where the button has slid to
  EXPECT_FALSE(log->isOpen()) << "a second click closes it";
  ASSERT_TRUE(RunUntil([&] { return log->uOpen() <= 0; }, 60));
}

TEST_F(Fight, TargetMarkersArePooledAndTheDescriptionComesFromItsScript) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  ScriptErrors errors;
  MEvalContextPusher push(cm->EctxPrepare(At(5), nullptr));
  // Places a marker directly, outside the usual refresh. The second call for the same cell below
  // must not add another.
  cm->TargetGridpos(14);
  engine::GameObject* marker = cm->TargetIndicator(14);
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_NEAR(marker->transform().position().x, cm->GridTileObject(14)->transform().position().x, 1.0);
  cm->TargetGridpos(14);
  EXPECT_EQ(cm->targetIndicatorCells(), std::vector<int32_t>{14}) << "one marker a cell";
  cm->TargetGridpos(0);
  EXPECT_TRUE(errors.Saw("can't target invalid grid position [0]!"));
  // A refresh hides the markers into the pool; the next marker reuses one.
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(5), nullptr);
  Give(*cm, *ectx, MCommand::TARGET, "12");
  // TARGET only chooses the target; markers and description change at this refresh. The marker on
  // 14 goes into the pool instead of being destroyed.
  cm->UpdateTargets();
  EXPECT_TRUE(cm->targetIndicatorCells().empty()) << "not the player's turn: no markers";
  EXPECT_EQ(cm->cTargetIndicatorsPooled(), 1u);
  EXPECT_FALSE(marker->activeSelf());
  cm->TargetGridpos(11);
  // The same object as before, now on 11, which empties the pool again. Markers are moved between
  // cells, so a kept pointer does not stand for a fixed cell.
  EXPECT_EQ(cm->TargetIndicator(11), marker);
  EXPECT_EQ(cm->cTargetIndicatorsPooled(), 0u);
  // The description: the demo's "ui_desctarget", else the stats; a multi-target says so.
  EXPECT_TRUE(At(12)->GetBool(CombatManager::KEY_IS_TARGET_ACTOR, false));
  EXPECT_EQ(cm->targetDescription(), "Gravel Boy\nhp: 8 of 8");
  ASSERT_NE(cm->targetDescriptionText.get(), nullptr);
  EXPECT_EQ(cm->targetDescriptionText->text(), cm->targetDescription());
  // A script that does not exist gives a readable text in place of a description, so the panel
  // shows the mistake.
  EXPECT_EQ(cm->StrDescribeTarget("no_such_script", At(5), At(12)), "Error running target description script [no_such_script]");
  Give(*cm, *ectx, MCommand::TARGET, "all");
  cm->UpdateTargets();
  EXPECT_EQ(cm->targetDescription(), "Multiple targets");
  for (int cell : {11, 12, 14}) EXPECT_TRUE(At(cell)->GetBool(CombatManager::KEY_IS_TARGET_ACTOR, false)) << cell;
  // The description script's handler collects SAY and refuses the rest.
  errors.seen.clear();
  std::shared_ptr<MEvalContext> dctx = cm->EctxPrepare(At(5), At(12));
  // WINFIGHT would end a fight if it were handled as usual. Here it comes from a description
  // script, which may describe but not change the fight.
  MCommand wait(MCommand::WINFIGHT, {});
  EXPECT_TRUE(cm->HandleCommandButtonDescription(*dctx, wait));
  EXPECT_TRUE(errors.Saw("Unhandled script command ["));
  // The command was reported as an error and had no effect: the fight has not ended.
  EXPECT_EQ(cm->state() == CombatManager::State::Done, false);
}

TEST_F(Fight, ActorPropsGoOnAndOffTheBodyAndBadArgumentsAreReported) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  ScriptErrors errors;
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(11), At(12));
  // Adds a name that exists but holds plain data, to tell "is not an actor" from "doesn't exist".
  ectx->AddNamespace("notactor", std::make_shared<MData>(MData::FLAGS, "x"));
  MEvalContextPusher push(ectx);
  auto prop = [&](int cell, const std::string& key) -> engine::GameObject* {
    // Looks through the whole body, inactive parts included, and passes over a prop that is
    // already marked for destruction.
    for (engine::Transform* t : Body(cell)->GetComponentsInChildren<engine::Transform>(true))
      if (t->gameObject().name() == key && !t->gameObject().isMarkedForDestroy()) return &t->gameObject();
    return nullptr;
  };
  // cell and key say where to look after the command, and fThere whether the prop must be there.
  // The rows build on each other: "smoke" stays from the first row through the failing ones until
  // the last takes it off.
  struct Row {
    MCommand::Op op;
    const char* args;
    const char* error;
    int cell;
    const char* key;
    bool fThere;
  };
  const Row rows[] = {
      {MCommand::ADDACTORPROP, "me,smoke,dust_puff", nullptr, 11, "smoke", true},
      {MCommand::ADDACTORPROP, "target,feather", nullptr, 12, "feather", false},  // no such prop template
      {MCommand::ADDACTORPROP, "target,puff,dust_puff", nullptr, 12, "puff", true},
      {MCommand::ADDACTORPROP, "me", "expects at least an actor name and a prefab name, got [me].", 11, "smoke", true},
      {MCommand::ADDACTORPROP, "nobody,x", "object [nobody] doesn't exist!", 11, "x", false},
      {MCommand::ADDACTORPROP, "notactor,x", "object [notactor] is not an actor!", 11, "x", false},
      {MCommand::REMOVEACTORPROP, "puff,target", nullptr, 12, "puff", false},
      {MCommand::REMOVEACTORPROP, "", "expects a prop name, got nothing", 11, "smoke", true},
      {MCommand::REMOVEACTORPROP, "smoke,nobody", "command [REMOVEACTORPROP]: object [nobody] doesn't exist!", 11, "smoke", true},
      {MCommand::REMOVEACTORPROP, "smoke,me", nullptr, 11, "smoke", false},
  };
  for (const Row& r : rows) {
    errors.seen.clear();
    EXPECT_TRUE(Give(*cm, *ectx, r.op, r.args)) << r.args;
    RunUntil([] { return false; }, 1);
    EXPECT_EQ(prop(r.cell, r.key) != nullptr, r.fThere) << r.args;
    if (r.error) {
      EXPECT_TRUE(errors.Saw(r.error)) << r.args;
    } else {
      // Looks for the start of the command's own complaint only. The "feather" row has no
      // template, and a message about that from elsewhere is allowed.
      EXPECT_FALSE(errors.Saw("Command [")) << r.args;
    }
  }
}

TEST_F(Fight, ABubbleFlipsSideOnlyPastItsSlackAndMirrors) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  engine::Transform* parent = ScreenServices::Instance().SpeechBubbleParent();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(parent, nullptr);
  engine::GameObject* anchor = engine::GameObject::Create("anchor");
  const engine::Vec3 base = Body(11)->transform().position();
  // Where the anchor stands so that it shows at x in the bubbles' parent (found by halving: the
  // picture's x grows with the world's).
  auto placeAt = [&](float x) {
    // The search covers 3000 units to each side of the actor on 11. Each round halves it, so 60
    // rounds go beyond what a float can tell apart.
    float lo = base.x - 3000, hi = base.x + 3000;
    for (int i = 0; i < 60; ++i) {
      const float mid = (lo + hi) / 2;
      engine::Vec3 s = camera->WorldToScreenPoint({mid, base.y, base.z});
      // The screen point's z is the depth from the camera. The bubbles' parent is flat, so it is
      // cleared before the point is converted.
      s.z = 0;
      (parent->InverseTransformPoint(s).x < x ? lo : hi) = mid;
    }
    anchor->transform().SetPosition({(lo + hi) / 2, base.y, base.z});
  };
  placeAt(0);
  // The time of 100 seconds keeps the bubble alive through all the steps.
  CombatSpeechBubble* bubble = CombatSpeechBubble::Spawn(false, anchor->transform(), "Hey.", {0, 0, 0}, 100);
  ASSERT_NE(bubble, nullptr);
  auto* rt = bubble->GetComponent<engine::RectTransform>();
  engine::Transform* background = bubble->background.get();
  ASSERT_NE(background, nullptr);
  EXPECT_TRUE(bubble->fRightSide()) << "exactly at 0 on the first placement: the right side";
  EXPECT_EQ(rt->pivot().x, 1);
  EXPECT_LT(background->localScale().x, 0) << "mirrored";
  struct Step {
    float x;
    bool fRight;
  };
  // From the left side: -25 goes left; -5 and 15 stay left; 25 is past the slack of 20.
  for (const Step& s : {Step{-25, false}, Step{-5, false}, Step{15, false}, Step{25, true}, Step{-15, true}, Step{-25, false}}) {
    // The anchor moves while the bubble stays the same, so the side depends on where it was
    // before. Coming back from the right, -15 is within the slack of 20 and stays right, and -25
    // flips it to the left.
    placeAt(s.x);
    RunUntil([] { return false; }, 1);
    EXPECT_EQ(bubble->fRightSide(), s.fRight) << s.x;
    EXPECT_EQ(rt->pivot().x, s.fRight ? 1 : 0) << s.x;
    // A negative x scale mirrors the background, so that its picture fits the side; it has to
    // change together with the pivot.
    EXPECT_EQ(background->localScale().x < 0, s.fRight) << s.x;
  }
  // A bubble whose object is gone stays where it was.
  const engine::Vec3 at = bubble->transform().localPosition();
  // The bubble outlives the object that it follows. It must cope with the anchor being gone and
  // keep its last place instead of jumping.
  engine::Destroy(anchor);
  RunUntil([] { return false; }, 2);
  EXPECT_NEAR(bubble->transform().localPosition().x, at.x, 0.01);
}

TEST_F(Fight, TheEndPanelShowsTheResultHidesTheFightsPanelsAndBlurs) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  ASSERT_NE(cm->endCombat.get(), nullptr);
  ASSERT_EQ(cm->endCombatHide.size(), 1u);
  EXPECT_FALSE(cm->endCombat->activeSelf()) << "hidden while the fight runs";
  // The same panels are checked three times: shown during the fight, hidden under the result, and
  // shown again once the turns go on.
  for (const auto& go : cm->endCombatHide) EXPECT_TRUE(go->activeSelf());
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(11), nullptr);
  // The command sets the result and the next frame moves the fight to its end, hence the wait
  // before the panel is read.
  Give(*cm, *ectx, MCommand::LOSEFIGHT, "");
  RunUntil([] { return false; }, 1);
  ASSERT_EQ(cm->state(), CombatManager::State::Done);
  EXPECT_TRUE(cm->endCombat->activeSelf());
  EXPECT_TRUE(cm->endCombatLose->activeSelf());
  EXPECT_FALSE(cm->endCombatWin->activeSelf());
  for (const auto& go : cm->endCombatHide) EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(cm->strLoseSound(), "lose_fight") << "the template's default sound";
  // Leaving the panel for the turns again (as after a data reload) takes it down.
  cm->SetState(CombatManager::State::NextTurn);
  // Leaving the final state has to undo what entering it did, both the panel and the hidden parts.
  EXPECT_FALSE(cm->endCombat->activeSelf());
  for (const auto& go : cm->endCombatHide) EXPECT_TRUE(go->activeSelf());
}

TEST_F(Fight, TheTargetKeysMoveTheCursorAndOneInputTakesOneAction) {
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatManager* cm = CombatManager::instance;
  // The cursor starts on the lowest occupied enemy cell: 10 is empty, so it is 11. The steps below
  // count from there.
  ASSERT_EQ(cm->gridposPlayerTarget(), 11) << "the first enemy's cell";
  // Presses all the keys before one frame and releases them after it, so that keys listed together
  // arrive in the same frame. The releases are seen in the frame that follows.
  auto press = [&](std::initializer_list<const char*> keys) {
    for (const char* k : keys) engine::SdlInputTesting::PushKey(k, true);
    boot.driver().Step(kDt);
    for (const char* k : keys) engine::SdlInputTesting::PushKey(k, false);
  };
  auto onlyCoyote = [](MActor* a) { return a->id == "coyote"; };
  struct Step {
    std::initializer_list<const char*> keys;
    bool fWithCheck;
    int32_t want;
  };
  // The cursor carries over from step to step. The enemies' rows run 10 to 12, 13 to 15 and 16 to
  // 18 from left to right, so down and left from 12 goes by way of 15 to 14.
  const Step steps[] = {
      {{"L"}, false, 12},       // right: the back column
      {{"L"}, false, 12},       // the edge
      {{"K", "J"}, false, 14},  // down and left in the same frame
      {{"Tab"}, false, 14},     // Next without a selected action does nothing
      {{"I"}, true, 11},        // up to 11
      {{"Tab"}, true, 14},      // Next: the first accepted actor after the cell, wrapping
      {{"J", "Tab"}, true, 14}, // left to 13, then on to the coyote
  };
  for (const Step& s : steps) {
    press(s.keys);
    // The check stands for a selected action and says whom it accepts. With none there is nothing
    // for Next to look for, so the cursor stays.
    cm->UpdateTargetCursor(s.fWithCheck ? std::function<bool(MActor*)>(onlyCoyote) : nullptr);
    EXPECT_EQ(cm->gridposPlayerTarget(), s.want) << *s.keys.begin();
    boot.driver().Step(kDt);
  }
  // No accepted target: the cursor stays where the arrows put it.
  EXPECT_EQ(cm->GridposNextAccepted(13, [](MActor*) { return false; }), 13);
  // The search starts after 18, the last cell, wraps round to the enemies' first and finds the
  // Gravel Boy on 11.
  EXPECT_EQ(cm->GridposNextAccepted(18, [](MActor* a) { return a->id == "gravel_boy"; }), 11);

  // The first action asked for in the player's input is taken; a second in the same stay is not.
  EXPECT_FALSE(cm->FTakePlayerAction()) << "not the player's input";
  cm->SetState(CombatManager::State::PlayerInput);
  EXPECT_TRUE(cm->FTakePlayerAction());
  // The first request uses up this stay in the player's input, so a second one cannot act again
  // before the state has changed.
  EXPECT_FALSE(cm->FTakePlayerAction()) << "a click and a key in one frame act once";
  cm->SetState(CombatManager::State::PlayerAction);
  // Entering the state anew allows one action again, which the next line checks.
  cm->SetState(CombatManager::State::PlayerInput);
  EXPECT_TRUE(cm->FTakePlayerAction()) << "the next choice";
}

TEST_F(Fight, OutsideAFightTheSameBubbleFollowsAnElement) {
  WaaServices::Instance().TeleportWithPoint("thirsty_mule", {300, 0, 150}, false);
  ASSERT_TRUE(RunUntil([&] { return Ready("thirsty_mule"); }, 900)) << Stack();
  Settle();
  CombatSpeechBubble::DestroyAll();
  Run("piano", "start");
  // The bubble is made while the script runs, so no frame is needed before looking. The speaker
  // here is an element of the area, as there is no fight and no combat actor.
  ASSERT_EQ(CombatSpeechBubble::all().size(), 1u);
  CombatSpeechBubble* bubble = CombatSpeechBubble::all().back().get();
  EXPECT_EQ(bubble->lines(), std::vector<std::string>{"Play us a tune!"});
  // The script gives its own time of 4 seconds, in place of the 2 seconds a bubble gets by
  // default.
  EXPECT_FLOAT_EQ(bubble->timeout, 4);
  EXPECT_EQ(bubble->transform().parent(), ScreenServices::Instance().SpeechBubbleParent());
}

TEST_F(Fight, APictureOfTheFightShowsTheLogAPopTextAndABubble) {
  MPlayer::instance().nerdMode(true);
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  ASSERT_TRUE(RunUntil([&] { return !RenderServices::Instance().FIsFading(); }, 300));
  CombatManager* cm = CombatManager::instance;
  CombatSpeechBubble::DestroyAll();
  cm->PopText(At(14), "-3 hp");
  // Five seconds keep the bubble on screen past the 30 frames before the picture.
  cm->Bubble(At(12), "This here's our creek.", 5, {0, 0, 0}, false);
  ASSERT_NE(CombatLog::instance, nullptr);
  CombatLog::instance->SetOpen(true);
  // Long enough for the log to slide open, and short enough for the pop text, which lives for one
  // second, to be still there and opaque.
  RunUntil([] { return false; }, 30);
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  ASSERT_NE(renderer, nullptr);
  const std::string pictures = std::string(GULCH_RUNTIME_DIR) + "/../scenario";
  std::filesystem::create_directories(pictures);
  EXPECT_TRUE(renderer->SavePng(pictures + "/fight_texts.png"));
  // Render pixels (y up) to window pixels (y down).
  auto window = [&](float x, float y) {
    return std::pair<int, int>{static_cast<int>(x * kWidth / UpRender::renderWidth()),
                               static_cast<int>((UpRender::renderHeight() - y) * kHeight / UpRender::renderHeight())};
  };
  auto count = [&](std::pair<int, int> from, std::pair<int, int> to, const std::function<bool(engine::Pixel)>& match) {
    int n = 0;
    // The corners may come in either order: flipping y puts the higher render point on the lower
    // row number. The smaller and larger values are therefore sorted out here and kept inside the
    // window.
    for (int y = std::max(0, std::min(from.second, to.second)); y <= std::min(kHeight - 1, std::max(from.second, to.second)); ++y)
      for (int x = std::max(0, std::min(from.first, to.first)); x <= std::min(kWidth - 1, std::max(from.first, to.first)); ++x)
        if (match(renderer->ReadPixel(x, y))) ++n;
    return n;
  };
  auto red = [](engine::Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; };
  auto paper = [](engine::Pixel p) { return p.r > 235 && p.g > 230 && p.b > 215; };
  auto panel = [](engine::Pixel p) { return p.r < 70 && p.g < 60 && p.b < 50; };
  // The pop text's red digits just above its point.
  std::vector<PopText*> texts = LivePopTexts();
  ASSERT_EQ(texts.size(), 1u);
  const engine::Vec3 at = texts[0]->transform().position();
  EXPECT_GT(count(window(at.x - 150, at.y + 300), window(at.x + 150, at.y + 420), red), 10) << "the pop text";
  // The bubble's pale paper on the side away from the screen's edge.
  ASSERT_EQ(CombatSpeechBubble::all().size(), 1u);
  CombatSpeechBubble* bubble = CombatSpeechBubble::all().back().get();
  const engine::Vec3 b = bubble->transform().position();
  // A bubble on the right side has its pivot at its right edge and spreads to the left, so the box
  // is taken in the direction where its paper lies.
  const float dir = bubble->fRightSide() ? -1.0f : 1.0f;
  EXPECT_GT(count(window(b.x + dir * 20, b.y + 4), window(b.x + dir * 200, b.y + 30), paper), 50) << "the bubble";
  // The combat log's dark panel in the top left corner.
  const float h = static_cast<float>(UpRender::renderHeight());
  // The box is measured down from the top edge, because the log hangs there whatever the render
  // height.
  EXPECT_GT(count(window(60, h - 220), window(600, h - 160), panel), 100) << "the combat log";
}

TEST_F(Fight, ASecondCombatLogReplacesTheFirstAndNoLogDropsTheLine) {
  CombatLog::Log("Nobody hears this.");
  EXPECT_TRUE(boot.Logged("CombatLog.Log was called, but there's no instance available (log string: [Nobody hears this.])"));
  MPlayer::instance().nerdMode(true);
  ASSERT_NO_FATAL_FAILURE(StartGravelBoysFight(true));
  CombatLog* first = CombatLog::instance;
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->closedOffset(), first->closedOffsetDefault);
  // A log made after the font mode changed takes the readable font's offset.
  MPlayer::instance().bestFontMode(true);
  // Created switched off, so that both offsets are set before the log starts and picks one of them
  // by the font mode.
  engine::GameObject* go = engine::GameObject::Create("second_log", nullptr, false);
  auto* second = go->AddComponent<CombatLog>();
  second->closedOffsetDefault = 10;
  second->closedOffsetArial = 20;
  go->SetActive(true);
  EXPECT_TRUE(boot.Logged("Two CombatLog instances are present, what happened?"));
  // The newest log takes over the shared instance, and lines logged from now on go to it.
  EXPECT_EQ(CombatLog::instance, second);
  EXPECT_FLOAT_EQ(second->closedOffset(), 20);
  EXPECT_FLOAT_EQ(first->closedOffset(), first->closedOffsetDefault) << "a live log keeps its offset";
  engine::Destroy(go);
  RunUntil([] { return false; }, 1);
  // When the second log goes, the instance becomes null and does not fall back to the first, so
  // code that uses it has to check.
  EXPECT_EQ(CombatLog::instance, nullptr);
  MPlayer::instance().bestFontMode(false);
}

TEST_F(Fight, OnThePlayersTurnTheCursorCellIsMarkedEvenWhenEmpty) {
  // The player wakes with a script every turn, so each frame ends with the player as the actor.
  Run("gravel_boys", "fight");
  // Nobody else acts, so each round comes back to the player soon and the same state can be met
  // again below.
  for (int cell : {11, 12}) CombatManager::AddCombatantProperty(cell, "ai", "");
  CombatManager::AddCombatantProperty(5, "wakeup", "c_prefight");
  CombatManager::AddCombatantProperty(5, "speed", "9");
  CombatManager::AddCombatantProperty(5, "playercontrolled", "1");
  // Looks for a frame that ended in the wake state with the player, who stands on 5, as the
  // current actor. The area must be ready too, or the markers would have no tiles.
  auto playersWake = [&] {
    CombatManager* cm = CombatManager::instance;
    return cm && Ready("c_desert") && cm->state() == CombatManager::State::Wake && cm->iActorCur() == 5;
  };
  ASSERT_TRUE(RunUntil(playersWake, 1500)) << Stack();
  CombatManager* cm = CombatManager::instance;
  EXPECT_EQ(cm->targetIndicatorCells(), std::vector<int32_t>{11}) << "the first enemy's cell";
  EXPECT_TRUE(At(11)->GetBool(CombatManager::KEY_IS_TARGET_ACTOR, false));
  EXPECT_EQ(cm->targetDescription(), "Gravel Boy\nhp: 8 of 8");
  // The cursor on an empty cell (a TARGET by cell moves it too): its marker shows all the same.
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(At(5), nullptr);
  Give(*cm, *ectx, MCommand::TARGET, "14");
  ASSERT_EQ(cm->gridposPlayerTarget(), 14);
  // The coyote is added by StartGravelBoysFight, which is not used here, so 14 is free and serves
  // as the empty cell.
  ASSERT_EQ(At(14), nullptr);
  // Steps once out of the present wake state first. Without it the wait below would be satisfied
  // at once, before the markers were refreshed.
  boot.driver().Step(kDt);
  ASSERT_TRUE(RunUntil(playersWake, 60));
  EXPECT_EQ(cm->targetIndicatorCells(), std::vector<int32_t>{14});
  // The marker follows the cursor even to an empty cell, but a description needs an actor to
  // describe.
  EXPECT_EQ(cm->targetDescription(), "") << "no target outside the player's input";
}
