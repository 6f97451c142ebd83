// A new player's first minutes, played headless through the real start-up, states and input:
// title, new game, the shooting gallery, the class choice, the town, the deputy, the store and
// the storekeeper, the saloon and the drunk, a save, a quit and a continue. Each step checks the
// state stack, the player record, the area and the save on disk, and leaves a picture. Quitting
// in the gallery, in a conversation or during an area load loses nothing that was saved. Every
// step is a player's: arrow keys to walk, digit keys to answer, shots at the title's signs, also
// after a restart and after going back to the title from the options.

#include <nlohmann/json.hpp>

#include <algorithm>

#include "support/ScenarioFixture.h"
#include "app/options/Options.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "script/MEvalContext.h"
#include "script/MScript.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "engine/physics/BoxCollider.h"

namespace scenario {
namespace {

using Window = DialogServices::Window;

class FirstPlay : public GameScenario {
 protected:
  bool DialogOpen() { return DialogServices::Instance().FIsTriggered(Window::Main); }
  engine::Vec3 PlayerPos() {
    engine::GameObject* player = engine::GameObject::Find("player");
    return player ? player->transform().position() : engine::Vec3{};
  }
  // Holds the keys (SDL names) until done holds or the limit runs out; whether it held.
  bool Walk(std::initializer_list<const char*> keys, const std::function<bool()>& done, int limit = 600) {
    for (const char* k : keys) engine::SdlInputTesting::PushKey(k, true);
    Frames(1);
    const bool held = RunUntil(done, limit);
    for (const char* k : keys) engine::SdlInputTesting::PushKey(k, false);
    Frames(2);
    return held;
  }
  // Walks by the arrow keys into an element's trigger the way a player lines up with it: first
  // along the depth to its middle, then sideways until done holds.
  Waa* Area() {
    engine::GameObject* area = WaaServices::Instance().AreaObject();
    return area ? area->GetComponentInChildren<Waa>() : nullptr;
  }
  bool WalkInto(const std::string& id, const std::function<bool()>& done, int limit = 900) {
    Waa* waa = Area();
    Element* element = waa ? waa->ElementForId(id) : nullptr;
    if (!element || !element->trigger()) {
      ADD_FAILURE() << "no trigger on " << id;
      return false;
    }
    const engine::Bounds b = element->trigger()->bounds();
    const float z = std::min(b.center.z, 370.0f);
    if (PlayerPos().z > z + 4) Walk({"Down"}, [&] { return done() || PlayerPos().z <= z + 4; }, 300);
    if (PlayerPos().z < z - 4) Walk({"Up"}, [&] { return done() || PlayerPos().z >= z - 4; }, 300);
    if (done()) return true;
    const bool right = PlayerPos().x < b.center.x;
    const bool held = Walk({right ? "Right" : "Left"}, done, limit);
    if (!held) ADD_FAILURE() << id << " at " << b.center.x << "," << b.center.z << " player at " << PlayerPos().x << ","
                             << PlayerPos().z;
    return held;
  }
  // An answer to the conversation window once it has faded in and takes keys.
  void Answer(std::initializer_list<const char*> keys) {
    Frames(120);
    for (const char* k : keys) Key(k, 3);
  }
  // Options, then its way back to the title, as a player leaves a game.
  void BackToTheTitle() {
    Key("O");
    ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 120)) << Stack();
    Frames(30);
    auto* options = engine::SceneGraph::instance().FindObjectOfType<Options>();
    ASSERT_NE(options, nullptr);
    engine::GameObject* back = options->titleButton.get();
    ASSERT_TRUE(back && back->activeInHierarchy()) << "the options over the game offer the way back to the title";
    ClickRect(*back->GetComponent<engine::RectTransform>());
    ReachTitle();
    EXPECT_EQ(Stack().find("gameplay"), std::string::npos) << Stack();
  }
  float CameraX() { return RenderServices::Instance().WorldCamera()->transform().position().x; }
  // Every sign of the title shows inside the window.
  void ExpectSignsOnScreen(const char* when) {
    for (const char* name : {"new_game", "continue", "load", "options", "quit"}) {
      SignSwing* sign = Sign(name);
      ASSERT_NE(sign, nullptr) << name;
      const engine::Vec2 at = WindowPoint(sign->transform().position());
      EXPECT_TRUE(at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kHeight)
          << when << ": " << name << " at " << at.x << "," << at.y;
    }
  }
  nlohmann::json SavedJson() {
    const std::string text = SaveText();
    return nlohmann::json::parse(text, nullptr, false);
  }

  // Title to the town with a new character; the first steps of every case here.
  void NewCharacterInTown() {
    ReachTitle();
    EXPECT_EQ(Stack().find("gameplay"), std::string::npos) << Stack();
    EXPECT_FALSE(SavedGame::StrLastSaved().has_value()) << "a first start has no save";
    Picture("01_title");

    ShootSign("new_game");
    ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Stack();
    ASSERT_NE(Gallery(), nullptr);
    engine::Camera* camera = RenderServices::Instance().WorldCamera();
    ASSERT_TRUE(RunUntil([&] { return camera->transform().position().x == 1024; }, 1200));
    Picture("02_gallery");
    for (const char* id : {"female", "coyote"}) {
      Shootable* shape = Target(id);
      ASSERT_NE(shape, nullptr) << id;
      Shoot(*shape);
    }
    EXPECT_TRUE(Gallery()->isCowgirl());
    name = Gallery()->fullName();
    ASSERT_FALSE(name.empty());

    Shootable* play = Target("play");
    ASSERT_NE(play, nullptr);
    Shoot(*play);
    ASSERT_TRUE(RunUntil([&] { return Top() == "confirm"; }, 120)) << Stack();
    Picture("03_confirm");
    Key("Left");
    Key("Return");
    ASSERT_TRUE(RunUntil([&] { return Top() == "choose_class"; }, 900)) << Stack();
    EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
    ASSERT_TRUE(SavedGame::StrLastSaved().has_value()) << "the new character is saved at once";
    EXPECT_FALSE(SavedJson().is_discarded());
    Frames(30);
    Picture("04_class_choice");

    Key("Return");
    ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 120)) << "the class asks to be confirmed";
    Frames(150);  // the window fades in before it takes an answer
    Picture("05_confirm_class");
    Key("Return", 3);
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_flats") && !DialogOpen(); }, 1200))
        << Stack() << " " << WaaServices::Instance().Waaid() << " dialog " << DialogOpen() << " class "
        << MPlayer::instance().GetStr("class");
    EXPECT_FALSE(MPlayer::instance().GetStr("class").empty());
    EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
    Frames(30);
    Picture("06_cinder_flats");
  }

  // Quits now, starts again and checks nothing broke: the title comes back, the save on disk
  // (when there is one) parses and holds the character, and continuing reaches one of the areas.
  void QuitStartAgainAndContinue(const std::vector<std::string>& areas) {
    QuitAndStartAgain();
    ReachTitle();
    EXPECT_EQ(Stack().find("gameplay"), std::string::npos) << Stack();
    if (areas.empty()) {
      EXPECT_FALSE(SavedGame::StrLastSaved().has_value()) << "nothing was saved before the quit";
      return;
    }
    nlohmann::json save = SavedJson();
    ASSERT_FALSE(save.is_discarded()) << SaveText();
    ASSERT_TRUE(save.contains(SavedGame::PLAYER_KEY));
    ShootSign("continue");
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && !WaaServices::Instance().FIsLoadingOrGoingToLoad(); }, 1200))
        << Stack();
    const std::string waaid = WaaServices::Instance().Waaid();
    EXPECT_NE(std::find(areas.begin(), areas.end(), waaid), areas.end()) << waaid;
    EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
    EXPECT_FALSE(MPlayer::instance().GetStr("class").empty());
    EXPECT_FALSE(DialogOpen()) << "no conversation comes back half open";
  }

  std::string name;
};

TEST_F(FirstPlay, QuitInTheGalleryComesBackToACleanTitle) {
  ReachTitle();
  ShootSign("new_game");
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Stack();
  Frames(60);
  QuitStartAgainAndContinue({});
}

TEST_F(FirstPlay, QuitInAConversationKeepsTheSavedCharacter) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WalkInto("deputy", [&] { return DialogOpen(); }));
  Frames(60);
  QuitStartAgainAndContinue({"cinder_flats"});
}

TEST_F(FirstPlay, QuitDuringAnAreaLoadKeepsTheSavedCharacter) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WalkInto("store_door", [&] { return WaaServices::Instance().FIsLoadingOrGoingToLoad(); }));
  QuitStartAgainAndContinue({"cinder_flats", "cinder_store"});
}

TEST_F(FirstPlay, BackToTheTitleFromTheOptionsThenContinueByAShot) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  BackToTheTitle();
  if (HasFatalFailure()) return;
  ShootSign("continue");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_flats"); }, 1200))
      << Stack() << " " << WaaServices::Instance().Waaid();
  EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
}

// A click on a door walks the player to it and through it, from wherever the player stands: at
// the start, out of the store in front of the door itself, and beyond the crate (whose trigger
// lies on the way back). Nothing else the walk touches runs instead.
TEST_F(FirstPlay, AClickOnTheStoreDoorGoesInFromAnywhere) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  struct Case {
    const char* from;
    std::function<void()> place;
  };
  const Case cases[] = {
      {"the start", [] {}},
      {"the store's own door, just out of it", [] {}},
      {"beyond the crate",
       [&] {
         Walk({"Down"}, [&] { return PlayerPos().z <= 60; }, 300);
         Walk({"Right"}, [&] { return PlayerPos().x >= 1060; }, 300);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_TRUE(AreaReady("cinder_flats")) << WaaServices::Instance().Waaid();
    c.place();
    Frames(10);
    Element* door = Area() ? Area()->ElementForId("store_door") : nullptr;
    ASSERT_NE(door, nullptr);
    Shootable* area = door->GetComponentInChildren<Shootable>();
    ASSERT_NE(area, nullptr) << "the door has a click area";
    Shoot(*area);
    bool fDialog = false;
    EXPECT_TRUE(RunUntil([&] {
      fDialog = fDialog || DialogOpen();
      return WaaServices::Instance().Waaid() == "cinder_store";
    }, 900)) << "from " << c.from << " the player stopped at " << PlayerPos().x << "," << PlayerPos().z;
    EXPECT_FALSE(fDialog) << "something on the way ran its script";
    if (WaaServices::Instance().Waaid() != "cinder_store") return;
    ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_store"); }, 600));
    ASSERT_TRUE(WalkInto("exit", [&] { return WaaServices::Instance().Waaid() == "cinder_flats"; }));
    ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_flats"); }, 600));
    Frames(30);
  }
}

// Every state of every script of the demo, run through the real runner with the game's own
// dialog windows and world: none reports an error (a wrong argument count, an unknown name, a bad
// expression), which the player would never hear of. An element's script runs in the element's
// own area, loaded for it; the others run in the town.
TEST_F(FirstPlay, EveryDemoScriptRunsWithoutAScriptError) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  std::vector<std::string> errors;
  std::string running;
  MEvalContext::s_errorObserver = [&](const std::string& text) { errors.push_back(running + ": " + text); };
  // The area each script belongs to: the first area with an element that runs it.
  std::map<std::string, std::string> areaOf;
  for (const auto& [waaid, waa] : ModelManager::Instance().waas)
    for (const auto& element : waa->elements)
      if (std::string script = element->GetStr("script"); !script.empty()) areaOf.emplace(script, waaid);
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> statesByArea;
  size_t cStates = 0;
  for (const auto& [id, script] : ModelManager::Instance().scripts)
    for (const auto& [state, unused] : script->states) {
      auto area = areaOf.find(id);
      statesByArea[area == areaOf.end() ? "cinder_flats" : area->second].emplace_back(id, state);
      ++cStates;
    }
  ASSERT_GT(cStates, 20u);
  ASSERT_GE(statesByArea.size(), 4u) << "the town, the store, the saloon, the canyon, the mine";
  // The town first, where the game starts.
  std::vector<std::string> areas{"cinder_flats"};
  for (const auto& [waaid, unused] : statesByArea)
    if (waaid != "cinder_flats") areas.push_back(waaid);
  for (const std::string& waaid : areas) {
    SCOPED_TRACE(waaid);
    if (WaaServices::Instance().Waaid() != waaid) {
      WaaServices::Instance().TeleportWithPoint(waaid, {300, 0, 150}, false);
      ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady(waaid); }, 900)) << WaaServices::Instance().Waaid();
      Frames(10);
    }
    MWaa* waa = Area() ? Area()->waa() : nullptr;
    ASSERT_NE(waa, nullptr);
    // The travel map names the ride's ends before it runs "randomencounter".
    MPlayer::instance().SetString("travelfrom", "cinder_flats");
    MPlayer::instance().SetString("travelto", "bonebrush_canyon");
    for (const auto& [id, state] : statesByArea[waaid]) {
      running = id + "/" + state;
      // An element's script runs from that element, as walking into it does.
      MData* object = nullptr;
      for (const auto& element : waa->elements)
        if (element->GetStr("script") == id) object = element.get();
      {
        ScriptContext ctx(id, state, &MPlayer::instance(), waa, object, false);
        ctx.RunState(state);
      }
      // A question it asked (a prompt, the dials) is left unanswered.
      while (Gulchward::instance->state_machine().state() && Top() != "gameplay")
        Gulchward::instance->state_machine().PopUnsafe();
    }
    // What the scripts asked of the world (teleports, queued steps of fights that are not
    // running) is not followed.
    WaaServices::Instance().SetWaareqTeleport({});
    ScriptQueue::ClearAllQueues();
  }
  MEvalContext::s_errorObserver = nullptr;
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// The crate's conversation comes from the command queue: its one option still takes its digit.
TEST_F(FirstPlay, AQueuedOptionTakesItsDigit) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WalkInto("crate", [&] { return DialogOpen(); }));
  Frames(400);  // the deputy walks over, waves and speaks
  ASSERT_TRUE(DialogOpen());
  Key("1", 3);
  EXPECT_TRUE(RunUntil([&] { return !DialogOpen(); }, 120)) << "the digit did not pick the queued option";
}

// Leaving from the far side of a town: the title comes up framed on its signs, as at the start.
TEST_F(FirstPlay, BackToTheTitleFromTheFarSideOfTheTownFramesTheSigns) {
  ReachTitle();
  const float xTitle = CameraX();
  ExpectSignsOnScreen("the first title");
  NewCharacterInTown();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Walk({"Right"}, [&] { return PlayerPos().x >= 1200; }, 900)) << PlayerPos().x;
  Frames(60);
  BackToTheTitle();
  if (HasFatalFailure()) return;
  EXPECT_NEAR(CameraX(), xTitle, 1.0f);
  ExpectSignsOnScreen("back from the town");
  Frames(120);
  EXPECT_NEAR(CameraX(), xTitle, 1.0f) << "the camera stays on the signs";
}

TEST_F(FirstPlay, TitleToTheSaloonThenSaveQuitAndContinue) {
  fPictures = true;
  NewCharacterInTown();
  if (HasFatalFailure()) return;

  // The deputy: walking into his trigger starts his conversation; "1" takes his errand and his
  // advance from the town's pot, and "1" thanks him for it.
  ASSERT_TRUE(WalkInto("deputy", [&] { return DialogOpen(); }));
  Picture("07_deputy");
  Answer({"1"});
  Answer({"1"});
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }, 120));
  EXPECT_EQ(Top(), "gameplay");

  // The store: back to the row of doors, then sideways into the store's door.
  ASSERT_TRUE(WalkInto("store_door", [&] { return WaaServices::Instance().Waaid() == "cinder_store"; }));
  ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_store"); }, 600));
  ASSERT_TRUE(WalkInto("storekeeper", [&] { return DialogOpen(); }));
  Picture("08_storekeeper");
  Answer({"1"});  // something to eat: two cans of beans
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 2);
  // Much obliged: her wares. A long page takes a first press to scroll to its end.
  for (int i = 0; i < 3 && Top() == "gameplay" && DialogOpen(); ++i) Answer({"Return"});
  Frames(60);
  Picture("09_store");
  EXPECT_NE(Top(), "gameplay") << "the store opens over the game";
  for (int i = 0; i < 4 && (Top() != "gameplay" || DialogOpen()); ++i) Answer({"Escape"});
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && !DialogOpen(); }, 120)) << Stack();

  // Out of the store and along the street into the saloon. The player comes out in front of the
  // store's door: straight up leads back in, and along the street the dry well stands in the way.
  // So a few steps to the right first, then up to the row of doors and along it.
  ASSERT_TRUE(WalkInto("exit", [&] { return WaaServices::Instance().Waaid() == "cinder_flats"; }));
  ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_flats"); }, 600));
  ASSERT_TRUE(Walk({"Right"}, [&] { return PlayerPos().x >= 850; }, 300)) << PlayerPos().x << "," << PlayerPos().z;
  ASSERT_EQ(WaaServices::Instance().Waaid(), "cinder_flats") << "the steps to the right led back in";
  ASSERT_TRUE(WalkInto("saloon_door", [&] { return WaaServices::Instance().Waaid() == "thirsty_mule"; }));
  ASSERT_TRUE(RunUntil([&] { return AreaReady("thirsty_mule"); }, 600));
  Frames(30);
  Picture("10_saloon");

  // The drunk asks the name; an empty answer makes him call the player "Stranger", and he hands
  // over the key.
  ASSERT_TRUE(WalkInto("drunk", [&] { return Top() == "prompt"; }));
  Frames(20);
  Picture("11_drunk_asks");
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 120)) << Stack();
  EXPECT_EQ(MPlayer::instance().GetInt("drunk_knows_name"), 1);
  Answer({"2"});  // what he is clutching
  EXPECT_EQ(MPlayer::instance().CItem("dam_key"), 1);
  Picture("12_drunk_key");
  Answer({"Keypad 1"});
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }, 120));

  // The save the game makes on its timer and at an area change.
  Gulchward::AutoSave();
  nlohmann::json save = SavedJson();
  ASSERT_FALSE(save.is_discarded()) << SaveText();
  EXPECT_EQ(save.value(SavedGame::WAA_KEY, std::string()).rfind("thirsty_mule", 0), 0u) << save.dump();
  const std::string saved = SaveText();
  EXPECT_NE(saved.find("dam_key"), std::string::npos);
  EXPECT_NE(saved.find(name), std::string::npos);

  QuitAndStartAgain();
  ReachTitle();
  nlohmann::json again = SavedJson();
  ASSERT_FALSE(again.is_discarded()) << SaveText();
  EXPECT_EQ(again.value(SavedGame::WAA_KEY, std::string()).rfind("thirsty_mule", 0), 0u) << again.dump();
  Picture("13_title_again");
  ShootSign("continue");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("thirsty_mule"); }, 1200))
      << Stack() << " " << WaaServices::Instance().Waaid();
  EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
  EXPECT_EQ(MPlayer::instance().CItem("dam_key"), 1);
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 2);
  EXPECT_EQ(MPlayer::instance().GetInt("drunk_knows_name"), 1);
  Frames(30);
  Picture("14_continued");

  EXPECT_TRUE(MissingNames().empty()) << ::testing::PrintToString(MissingNames());
}

}  // namespace
}  // namespace scenario
