// A new player's first minutes, played headless through the real start-up, states and input:
// title, new game, the shooting gallery, the class choice, the town, the deputy, the store and
// the storekeeper, the saloon and the drunk, a save, a quit and a continue. Each step checks the
// state stack, the player record, the area and the save on disk, and leaves a picture.

#include <nlohmann/json.hpp>

#include "ScenarioFixture.h"
#include "data/MPlayer.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"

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
    Frames(30);
    Key("Return");
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_flats") && !DialogOpen(); }, 1200))
        << Stack() << " " << WaaServices::Instance().Waaid() << " dialog " << DialogOpen() << " class "
        << MPlayer::instance().GetStr("class");
    EXPECT_FALSE(MPlayer::instance().GetStr("class").empty());
    EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
    Frames(30);
    Picture("05_cinder_flats");
  }

  std::string name;
};

TEST_F(FirstPlay, TitleToTheSaloonThenSaveQuitAndContinue) {
  NewCharacterInTown();
  if (HasFatalFailure()) return;

  // The deputy: walking right along the street into his trigger starts his conversation.
  ASSERT_TRUE(Walk({"Right"}, [&] { return DialogOpen(); }, 900)) << PlayerPos().x << "," << PlayerPos().z;
  Frames(30);
  Picture("06_deputy");
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }, 120));
  EXPECT_EQ(Top(), "gameplay");

  // The store: up to the row of doors, then left into the store's door.
  ASSERT_TRUE(Walk({"Up"}, [&] { return PlayerPos().z > 240; }, 300)) << PlayerPos().z;
  ASSERT_TRUE(Walk({"Left"}, [&] { return WaaServices::Instance().Waaid() == "cinder_store"; }, 900))
      << PlayerPos().x << "," << PlayerPos().z;
  ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_store"); }, 600));
  ASSERT_TRUE(Walk({"Right"}, [&] { return DialogOpen(); }, 600)) << PlayerPos().x << "," << PlayerPos().z;
  Frames(30);
  Picture("07_storekeeper");
  Key("Return");  // something to eat: two cans of beans
  Frames(30);
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 2);
  Key("Return");  // much obliged: her wares
  Frames(30);
  Picture("08_store");
  for (int i = 0; i < 4 && Top() != "gameplay"; ++i) Key("Escape");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && !DialogOpen(); }, 120)) << Stack();

  // Out of the store and along the street into the saloon.
  ASSERT_TRUE(Walk({"Left", "Up"}, [&] { return WaaServices::Instance().Waaid() == "cinder_flats"; }, 900))
      << PlayerPos().x << "," << PlayerPos().z;
  ASSERT_TRUE(RunUntil([&] { return AreaReady("cinder_flats"); }, 600));
  ASSERT_TRUE(Walk({"Right", "Up"}, [&] { return WaaServices::Instance().Waaid() == "thirsty_mule"; }, 1200))
      << PlayerPos().x << "," << PlayerPos().z;
  ASSERT_TRUE(RunUntil([&] { return AreaReady("thirsty_mule"); }, 600));
  Frames(30);
  Picture("09_saloon");

  // The drunk asks the name; an empty answer makes him call the player "Stranger", and he hands
  // over the key.
  ASSERT_TRUE(Walk({"Right"}, [&] { return Top() == "prompt"; }, 600)) << PlayerPos().x << "," << PlayerPos().z;
  Frames(20);
  Picture("10_drunk");
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 120)) << Stack();
  EXPECT_EQ(MPlayer::instance().GetInt("drunk_knows_name"), 1);
  Frames(30);
  Key("Down");
  Key("Return");
  Frames(30);
  EXPECT_EQ(MPlayer::instance().CItem("dam_key"), 1);
  Key("Return");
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
  EXPECT_EQ(SaveText(), saved) << "quitting from the saloon keeps the save as it was";
  Picture("11_title_again");
  ShootSign("continue");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("thirsty_mule"); }, 1200))
      << Stack() << " " << WaaServices::Instance().Waaid();
  EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
  EXPECT_EQ(MPlayer::instance().CItem("dam_key"), 1);
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 2);
  EXPECT_EQ(MPlayer::instance().GetInt("drunk_knows_name"), 1);
  Frames(30);
  Picture("12_continued");

  EXPECT_TRUE(MissingNames().empty()) << ::testing::PrintToString(MissingNames());
}

}  // namespace
}  // namespace scenario
