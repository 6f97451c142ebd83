#pragma once
// The whole game as a player starts it, headless: a real (dummy driver) window, the game's own
// services and start-up, input pushed through the platform's keyboard and mouse. A restart keeps
// only the data folder, as a new process would. Each step can leave a PNG picture in the build
// folder (scenario/NN_step.png) for a person to look at. Frames run whole but are drawn only
// where a step looks at the picture, which is most of a software renderer's time saved. The
// steps every new game takes (the gallery, the class, the ride into town), a new game straight
// past them, a teleport into an area and the map's key are here, for the scenario tests that all
// begin that way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "menus/map/MapScroll.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"
#include "render/signs/SignSwing.h"
#include "ui/DialogServices.h"
#include "support/BootedGame.h"
#include "support/GameBoot.h"
#include "support/GameLookups.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"

namespace scenario {

constexpr int kWidth = 640, kHeight = 360;
constexpr double kDt = 1.0 / 60;

class GameScenario : public gametest::BootedGame {
 protected:
  void SetUp() override {
    home = MakeTempFolder("gulch_scenario_");
    pictures = std::string(GULCH_RUNTIME_DIR) + "/../scenario";
    std::filesystem::create_directories(pictures);
    Boot();
  }

  // A process start: everything fresh but the data folder.
  void Boot() {
    ASSERT_TRUE(boot.Start(home, kWidth, kHeight)) << boot.error();
    engine = &boot.engine();
    driver = &boot.driver();
    engine->SetDrawsFrames(false);
  }
  // The player quits the game the way the window's close does, and starts it again.
  void QuitAndStartAgain() {
    Gulchward::instance->QuitGame();
    ASSERT_TRUE(engine->quitRequested());
    engine::SceneGraph::instance().SendApplicationQuit();
    boot.Stop();
    Boot();
  }

  std::string Top() const { return gametest::TopState(); }
  // The state stack, bottom first, joined by spaces.
  std::string Stack() const { return gametest::StateStack(); }
  bool AreaReady(const std::string& waaid) const { return gametest::FAreaReadyNow(waaid); }
  void ReachTitle() {
    ASSERT_TRUE(RunUntil([&] { return Top() == "title_waa" && AreaReady("title_screen"); })) << Stack();
    Frames(30);  // the signs settle
  }

  // --- The steps every new game takes ------------------------------------------------------------
  // From the title to the class choice: the new-game sign shot, the gallery's camera at rest, a
  // look (a gallery target's id) when one is named, the play target shot and the look confirmed.
  void NewCharacterToTheClassChoice(const std::string& look = "") {
    ReachTitle();
    ShootSign("new_game");
    ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Stack();
    engine::Camera* camera = RenderServices::Instance().WorldCamera();
    ASSERT_TRUE(RunUntil([&] { return camera->transform().position().x == 1024; }, 1200));
    if (Shootable* target = look.empty() ? nullptr : Target(look)) Shoot(*target);
    Shootable* play = Target("play");
    ASSERT_NE(play, nullptr);
    Shoot(*play);
    ASSERT_TRUE(RunUntil([&] { return Top() == "confirm"; }, 120)) << Stack();
    Key("Left");
    Key("Return");
    ASSERT_TRUE(RunUntil([&] { return Top() == "choose_class"; }, 900)) << Stack();
  }
  // The first class by the confirm key, its confirmation ("Sure as sunrise."), the ride into town.
  void ChooseTheFirstClassIntoTown() {
    Frames(30);
    Key("Return");
    ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }, 120)) << "the class asks to be confirmed";
    Frames(150);
    Key("Return", 3);
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_flats") && !DialogOpen(); }, 1200)) << Stack();
  }
  bool DialogOpen() const { return DialogServices::Instance().FIsTriggered(DialogServices::Window::Main); }
  // In play in that area, with no conversation open.
  bool InArea(const std::string& waaid) { return Top() == "gameplay" && AreaReady(waaid) && !DialogOpen(); }
  // The state stack and the current area, for failure messages.
  std::string Where() { return Stack() + " in " + WaaServices::Instance().Waaid(); }
  Waa* Area() {
    engine::GameObject* area = WaaServices::Instance().AreaObject();
    return area ? area->GetComponentInChildren<Waa>() : nullptr;
  }
  Element* El(const std::string& id) { return Area() ? Area()->ElementForId(id) : nullptr; }

  // The title reached and settled, then a new game past the gallery and the class (see
  // NewGameFromTheTitle).
  void NewGameWithoutTheClass() {
    ASSERT_NO_FATAL_FAILURE(ReachTitle());
    NewGameFromTheTitle();
  }
  // The player put in an area at a point, as a door does; once it plays, the windows its arrival
  // opened are closed and 30 frames pass.
  void TeleportInto(const std::string& waaid, engine::Vec3 pos) {
    WaaServices::Instance().TeleportWithPoint(waaid, pos, false);
    ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady(waaid); }, 1500)) << Stack();
    CloseDialogs();
    Frames(30);
  }

  // The travel map by its key, once it takes picks and the interface has faded back in over it.
  MapScroll* OpenMap() {
    Key("M");
    EXPECT_TRUE(RunUntil([&] { return Top() == "map" && MapScroll::instance && MapScroll::instance->state() == MapScroll::State::Interactable; }, 300))
        << Stack() << " in " << WaaServices::Instance().Waaid();
    Frames(30);
    return MapScroll::instance;
  }

  // --- Input through the platform ---------------------------------------------------------------
  void Key(const std::string& sdlName, int holdFrames = 1) {
    engine::SdlInputTesting::PushKey(sdlName, true);
    Frames(holdFrames);
    engine::SdlInputTesting::PushKey(sdlName, false);
    Frames(2);
  }
  void Click(engine::Vec2 window) {
    engine::SdlInputTesting::WarpMouse(*engine, static_cast<int>(window.x), static_cast<int>(window.y));
    Frames(1);
    engine::SdlInputTesting::PushMouseButton(0, true);
    Frames(3);
    engine::SdlInputTesting::PushMouseButton(0, false);
    Frames(2);
  }
  // A click on the middle of an interface rectangle (its world corners are canvas pixels, y up).
  void ClickRect(engine::RectTransform& rect) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    const engine::Vec2 canvas = engine::Canvas::renderSize();
    const float sx = static_cast<float>(kWidth) / canvas.x, sy = static_cast<float>(kHeight) / canvas.y;
    Click({(c[0].x + c[2].x) * 0.5f * sx, (canvas.y - (c[0].y + c[2].y) * 0.5f) * sy});
  }
  // The window pixel (from the top-left) where a world point shows.
  engine::Vec2 WindowPoint(engine::Vec3 world) {
    engine::Vec3 screen = RenderServices::Instance().WorldCamera()->WorldToScreenPoint(world);
    const float sx = static_cast<float>(kWidth) / static_cast<float>(UpRender::renderWidth());
    const float sy = static_cast<float>(kHeight) / static_cast<float>(UpRender::renderHeight());
    return {screen.x * sx, (static_cast<float>(UpRender::renderHeight()) - screen.y) * sy};
  }
  void Shoot(const Shootable& shape) {
    const engine::Vec2 mid = (shape.posMin() + shape.posMax()) * 0.5f;
    Click(WindowPoint(shape.transform().TransformPoint({mid.x, mid.y, 0})));
  }
  SignSwing* Sign(const std::string& name) { return gametest::FindSign(name); }
  void ShootSign(const std::string& name) {
    SignSwing* sign = Sign(name);
    ASSERT_NE(sign, nullptr) << name;
    auto* shape = sign->GetComponent<Shootable>();
    ASSERT_NE(shape, nullptr) << name;
    Shoot(*shape);
  }
  CharacterCreatorShootingGallery* Gallery() { return gametest::FindShootingGallery(); }
  Shootable* Target(const std::string& id) { return gametest::FindGalleryTarget(id); }

  // --- What a person looks at -------------------------------------------------------------------
  void Picture(const std::string& name) {
    if (!fPictures) return;
    DrawFrame();
    engine::Renderer* renderer = engine::RenderPipeline::renderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->SavePng(pictures + "/" + name + ".png")) << name;
  }
  // One frame drawn in full, for a step that looks at the screen.
  void DrawFrame() {
    engine->SetDrawsFrames(true);
    Frames(1);
    engine->SetDrawsFrames(false);
  }

  // --- The save on disk -------------------------------------------------------------------------
  std::string SaveText() {
    std::optional<std::string> id = SavedGame::StrLastSaved();
    if (!id) return {};
    std::ifstream in(SavedGame::StrSavePathFromSaveid(*id), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Log lines that say a name was not found.
  std::vector<std::string> MissingNames() const {
    std::vector<std::string> out;
    for (const std::string& line : boot.log())
      for (const char* word : {"missing", "not found", "no such", "unknown", "could not", "failed"})
        if (Lower(line).find(word) != std::string::npos) {
          out.push_back(line);
          break;
        }
    return out;
  }
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  engine::Engine* engine = nullptr;
  engine::FrameDriver* driver = nullptr;
  std::string pictures;
  bool fPictures = false;  // one test of a path leaves its pictures
};

}  // namespace scenario
