#pragma once
// The modal questions' test scene: the main component with its state stack, the interface root
// with its dialog parent, the demo's packs (so the states load the real templates), the installed
// dialog and screen services, scripted keys through a test key mapping, and frames run by the
// engine's own frame loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/Gulchward.h"
#include "app/input/Controls.h"
#include "app/input/KeyFixtures.h"
#include "app/states/GameStateMachine.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIReflect.h"
#include "script/MEvalContext.h"
#include "ui/InterfaceComponents.h"
#include "ui/UI.h"
#include "ui/dialog/GameDialogServices.h"

namespace modaltest {

using engine::KeyCode;
constexpr double kFrame = 1.0 / 60.0;

class ModalScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterUIComponents();
    RegisterInterfaceComponents();
    engine::Canvas::SetRenderSize(1280, 720);
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources",
                                   std::string(GULCH_RUNTIME_DIR) + "/packs"));
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
    UseTestMapping({{Key::UI_Up, KeyCode::UpArrow},
                    {Key::UI_Down, KeyCode::DownArrow},
                    {Key::UI_Left, KeyCode::LeftArrow},
                    {Key::UI_Right, KeyCode::RightArrow},
                    {Key::UI_Confirm, KeyCode::Space}});
    main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
    engine::GameObject* root = engine::GameObject::Create("UI");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    ui = root->AddComponent<UI>();
    engine::GameObject* dialog = engine::GameObject::Create("dialog", &root->transform());
    auto* rt = dialog->AddComponent<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    ui->dialog = &dialog->transform();
    DialogServices::Set(&dialogs);
    ScreenServices::Set(&screens);
    MEvalContext::s_errorObserver = [this](const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override {
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    MEvalContext::s_errorObserver = nullptr;
    DialogServices::Set(nullptr);
    ScreenServices::Set(nullptr);
    FixturePacks::Close();
    engine::Resets::RunAll();
  }

  GameStateMachine& sm() { return main->state_machine(); }
  std::string Top() { return sm().state() ? sm().state()->name : std::string(); }
  // Frames of the engine's loop; the layouts are brought up to date after each, as drawing does.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      driver.Run(1, kFrame);
      engine::Canvas::ForceUpdateCanvases();
    }
  }
  // A key held for one frame, then released for one.
  void Tap(KeyCode code) {
    fake->Hold(code);
    Frames();
    fake->Release(code);
    Frames();
  }
  void Taps(const std::vector<KeyCode>& codes) {
    for (KeyCode c : codes) Tap(c);
  }

  engine::FrameDriver driver;
  engine::FakeInputDevice* fake = nullptr;
  Gulchward* main = nullptr;
  UI* ui = nullptr;
  GameDialogServices dialogs;
  GameScreenServices screens;
  std::vector<std::string> errors;
};

}  // namespace modaltest
