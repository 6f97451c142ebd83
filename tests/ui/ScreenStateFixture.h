#pragma once
// A screen state over the main component on the demo's own templates: the interface components,
// the demo's packs, the real screen services and script language, the interface root, and
// scripted keys through a test key mapping.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "app/AppStateFakes.h"
#include "app/FixturePacks.h"
#include "app/input/KeyFixtures.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIReflect.h"
#include "script/ScriptLanguage.h"
#include "ui/InterfaceComponents.h"
#include "ui/UI.h"

namespace uitest {

class ScreenStateFixture : public apptest::AppFixture {
 protected:
  // The components, packs and services, and the keys; then the fixture's own set-up, then
  // MakeMainWithInterface.
  void SetUpScreens(std::initializer_list<std::pair<Key, engine::KeyCode>> keys) {
    AppFixture::SetUp();
    engine::RegisterUIComponents();
    RegisterInterfaceComponents();
    engine::Canvas::SetRenderSize(1920, 1080);
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
    ScreenServices::Set(&rootScreens);
    ScriptServices::Set(&language);
    UseTestMapping(keys);
  }
  // The main component and the interface root the screens open under.
  void MakeMainWithInterface() {
    MakeMain();
    engine::TemplateHandle root = engine::Template::Parse(
        R"({"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "UI"}]})", "ui");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(engine::Instantiate(*root), nullptr);
  }
  void TearDown() override {
    KeyMapping::current = KeyMapping{};
    AppFixture::TearDown();
    ScriptServices::Set(nullptr);
    FixturePacks::Close();
  }
  void Tap(engine::KeyCode code) {
    fake->Hold(code);
    Frames();
    fake->Release(code);
    Frames();
  }

  GameScreenServices rootScreens;
  ScriptLanguage language;
};

}  // namespace uitest
