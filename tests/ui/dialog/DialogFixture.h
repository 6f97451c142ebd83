#pragma once
// The dialog window of the demo's main scene with the real clocks, controls, blur and script
// language: the interface root is made from the scene file, the game data and packs are the
// demo's own, frames run through a frame driver, and keys come from the scripted fake device.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/GameAppServices.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "app/input/ControlComponents.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIReflect.h"
#include "render/Blur.h"
#include "render/GameRenderServices.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptLanguage.h"
#include "ui/InterfaceComponents.h"
#include "ui/dialog/Dialog.h"
#include "ui/dialog/GameDialogServices.h"
#include "ui/dialog/OptionButton.h"
#include "world/areas/GameWaaServices.h"
#include "world/player/PlayerComponents.h"

namespace dialogtest {

// An exact binary step, so that sums of frames land on the times the window works with.
constexpr double kFrame = 1.0 / 64.0;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DialogFixture : public ::testing::Test {
 protected:
  ScriptLanguage language;
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  GameDialogServices dialogs;
  engine::ServiceScope<DialogServices> dialogScope{&dialogs};
  GameAppServices app;
  engine::ServiceScope<AppServices> appScope{&app};
  GameRenderServices render;
  engine::ServiceScope<RenderServices> renderScope{&render};
  // The world side of the commands a conversation ends in (the store, teleports) runs as in the game.
  GameWaaServices area;
  engine::ServiceScope<WaaServices> areaScope{&area};

  void SetUp() override {
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
    for (const char* file : {"static_data", "data", "house"})
      ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json", false));
    ModelManager::Instance().IncrementLoadCount();
    engine::RegisterUIComponents();
    RegisterInterfaceComponents();
    RegisterControlComponents();
    RegisterPlayerComponents();  // the portrait builder of the portrait template
    engine::Canvas::SetRenderSize(1280, 720);
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
    main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();

    nlohmann::json scene = nlohmann::json::parse(ReadFile(GULCH_CONTENT_DIR "/packs/main_scene/assets/scenes/Gulchward.scene"));
    nlohmann::json node;
    for (const auto& o : scene["objects"])
      if (o.value("name", "") == "UI") node = o;
    ASSERT_FALSE(node.is_null());
    auto tmpl = engine::Template::Parse(nlohmann::json{{"objects", {node}}}.dump(), "UI");
    ASSERT_NE(tmpl, nullptr);
    engine::InstantiateScene(*tmpl);
    dialog = Dialog::instance;
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    engine::Log::SetSink(nullptr);
    engine::Resets::RunAll();  // the scene goes before the fixture
  }

  // Scripts of the test, as the "scripts" section of a data file.
  void AddScripts(const std::string& scriptsJson) {
    ModelManager::Instance().Parse(R"({"scripts": )" + scriptsJson + "}", false);
  }
  void Frames(int n = 1, double dt = kFrame) { driver.Run(n, dt); }
  // One frame with the key held, then one without it.
  void Press(engine::KeyCode code) {
    fake->Hold(code);
    Frames();
    fake->Release(code);
    Frames();
  }
  // Runs until every waiting group and the window have faded in.
  void Settle(int limit = 200) {
    for (int i = 0; i < limit && (dialog->fadeInCount() > 0 || (dialog->windowGroup() && dialog->windowGroup()->alpha < 1 &&
                                                               dialog->isTriggered()));
         ++i)
      Frames();
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const auto& b : dialog->buttons())
      if (b) out.push_back(b->label());
    return out;
  }
  // The "dialog_state" namespace of the conversation on screen.
  MData* DialogState() const {
    ScriptContext* ctx = dialog->scriptContext();
    return ctx && ctx->m_ectx ? ctx->m_ectx->GetNamespace(std::string_view("dialog_state")) : nullptr;
  }

  engine::FrameDriver driver;
  engine::FakeInputDevice* fake = nullptr;
  Gulchward* main = nullptr;
  Dialog* dialog = nullptr;
  std::vector<std::string> log;
};

}  // namespace dialogtest
