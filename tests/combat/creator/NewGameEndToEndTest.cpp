// The whole game, headless, driven by a simulated pointer on the world: from start-up to the
// title, a shot at the "new game" sign opens the shooting gallery, whose camera slides over;
// shots pick the look and the animal, a typed first name keeps only the characters its prompt
// allows, "play" asks "Play as ...?", yes starts the new character
// with the gallery's name on the player record, and after the class choice it walks into
// cinder_flats.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "GameServices.h"
#include "TempFolder.h"
#include "app/Bootstraps.h"
#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/states/GameStateMachine.h"
#include "combat/CombatComponents.h"
#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/physics/Physics.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "render/RenderComponents.h"
#include "render/RenderServices.h"
#include "ui/InterfaceComponents.h"
#include "ui/confirm/ConfirmState.h"
#include "ui/creator/ChooseClass.h"
#include "ui/dialog/Dialog.h"
#include "ui/prompt/DialogPrompt.h"
#include "ui/prompt/PromptState.h"
#include "world/DepthSortingComponents.h"
#include "world/areas/GameWaaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"
#include "world/scene/WorldInteraction.h"
#include "support/GameLookups.h"

namespace {

constexpr double DT = 1.0 / 60;

class NewGameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempFolder("gulch_newgame_");
    engine::UserDataFolder::SetOverride(dir);
    engine::Engine::instance = &driver.engine();
    ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
    AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
    GameServices::RegisterComponents();
    GameServices::Install();
    GameServices::CreateRenderScene();
  }
  void TearDown() override {
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    GameServices::Uninstall();
    engine::Engine::instance = nullptr;
    AssetBundleManager::SetPackFolder(std::nullopt);
    engine::Resets::RunAll();
    std::filesystem::remove_all(dir);
  }

  void Frames(int n) { driver.Run(n, DT); }
  // Frames until the condition holds (at most limit); whether it did.
  bool RunUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  std::string Top() const { return gametest::TopState(); }
  // A pointer press and release on the world where the shape's centre shows.
  void Shoot(const Shootable& shape) {
    engine::Camera* camera = RenderServices::Instance().WorldCamera();
    ASSERT_NE(camera, nullptr);
    const engine::Vec2 mid = (shape.posMin() + shape.posMax()) * 0.5f;
    const engine::Vec3 s = camera->WorldToScreenPoint(shape.transform().TransformPoint({mid.x, mid.y, 0}));
    WorldInteraction::s_posPointer = {s.x, s.y};
    WorldInteraction::s_fPointerDown = true;
    Frames(2);
    WorldInteraction::s_fPointerDown = false;
    Frames(2);
  }
  Shootable* Named(const std::string& id) {
    auto& creator = static_cast<GameCreatorServices&>(CreatorServices::Instance());
    if (!creator.gallery()) return nullptr;
    for (NamedShootable* n : creator.gallery()->gameObject().GetComponentsInChildren<NamedShootable>())
      if (n->id == id && n->isActiveAndEnabled()) return n->shootable.get();
    return nullptr;
  }

  std::string dir;
  engine::FrameDriver driver;
};

TEST_F(NewGameEndToEnd, TitleGalleryAndANewCharacterWithTheChosenName) {
  ASSERT_TRUE(Bootstraps::LoadFirstScene());
  ASSERT_TRUE(RunUntil([&] { return Top() == "title_waa" && WaaServices::Instance().FExists() &&
                                    !WaaServices::Instance().FIsLoadingOrGoingToLoad(); }));
  Frames(30);
  engine::GameObject* sign = engine::GameObject::Find("new_game");
  ASSERT_NE(sign, nullptr);
  auto* signShape = sign->GetComponentInChildren<Shootable>(true);
  ASSERT_NE(signShape, nullptr);
  Shoot(*signShape);
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120));

  auto& creator = static_cast<GameCreatorServices&>(CreatorServices::Instance());
  CharacterCreatorShootingGallery* gallery = creator.gallery();
  ASSERT_NE(gallery, nullptr);
  EXPECT_TRUE(gallery->isActivated());
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  ASSERT_TRUE(RunUntil([&] { return camera->transform().position().x == 1024; }, 1200));

  for (const char* id : {"female", "coyote"}) {
    Shootable* shape = Named(id);
    ASSERT_NE(shape, nullptr) << id;
    Shoot(*shape);
  }
  EXPECT_TRUE(gallery->isCowgirl());
  EXPECT_EQ(gallery->animal(), "coyote");

  // The first name typed at the prompt keeps only what the name style allows.
  Shoot(*Named("firstname"));
  ASSERT_TRUE(RunUntil([&] { return Top() == PromptState::NAME; }, 120));
  auto* promptState = dynamic_cast<PromptState*>(Gulchward::instance->state_machine().state());
  ASSERT_NE(promptState, nullptr);
  DialogPrompt* prompt = promptState->prompt();
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(prompt->input.get(), nullptr);
  Frames(10);  // the prompt takes no typing in its first frames
  prompt->input.get()->SetText("");
  engine::UIInputFrame typing;
  typing.hasPointer = false;
  typing.textInput = "Zo3e!<{Mc-Q";
  engine::EventSystem::instance().Process(typing);
  Frames(2);
  prompt->Submit();
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120));
  EXPECT_EQ(gallery->firstName(), "ZoeMc-Q");
  const std::string name = gallery->fullName();
  EXPECT_EQ(name, "ZoeMc-Q " + gallery->lastName());
  const int meat = gallery->meatReward();

  Shoot(*Named("play"));
  ASSERT_TRUE(RunUntil([&] { return Top() == ConfirmState::NAME; }, 120));
  auto* confirm = dynamic_cast<ConfirmState*>(Gulchward::instance->state_machine().state());
  ASSERT_NE(confirm, nullptr);
  confirm->OnConfirm(true);
  ASSERT_TRUE(RunUntil([&] { return MPlayer::instance().GetStr("name") == name; }, 600));
  EXPECT_EQ(MPlayer::instance().GetStr("gender"), "2");
  EXPECT_EQ(MPlayer::instance().GetStr("favoriteanimal"), "coyote");
  EXPECT_EQ(MPlayer::instance().GetInt("reward"), meat);
  EXPECT_TRUE(SavedGame::StrLastSaved().has_value());

  // The new character arrives at the class choice; a class and its confirmation ride on into
  // cinder_flats with the name kept.
  ASSERT_TRUE(RunUntil([&] { return Top() == "choose_class"; }, 600));
  auto* chooser = engine::SceneGraph::instance().FindObjectOfType<ChooseClass>();
  ASSERT_NE(chooser, nullptr);
  chooser->OnClassButton(1);
  ASSERT_TRUE(RunUntil([&] { return Dialog::instance && DialogServices::Instance().FIsTriggered(DialogServices::Window::Main); }, 120));
  Dialog::instance->OnButton("yes");
  ASSERT_TRUE(RunUntil([&] { return WaaServices::Instance().Waaid() == "cinder_flats" &&
                                    !WaaServices::Instance().FIsLoadingOrGoingToLoad(); }, 1200));
  EXPECT_EQ(MPlayer::instance().GetStr("name"), name);
  EXPECT_FALSE(MPlayer::instance().GetStr("class").empty());
  EXPECT_NE(Top(), "choose_class");
}

}  // namespace
