#pragma once
// The interface tests' scene: the toolkit's test canvas with the game's interface components
// registered, frames stepped by hand, and the font switcher's and tooltip's statics left clean.

#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "engine/UITestScene.h"
#include "engine/core/Time.h"
#include "ui/FontSwitcher.h"
#include "ui/InterfaceComponents.h"
#include "ui/ScreenServices.h"

namespace uitest {

class InterfaceScene : public UIScene {
 protected:
  void SetUp() override {
    UIScene::SetUp();
    RegisterInterfaceComponents();
  }
  void TearDown() override {
    UIScene::TearDown();
    ScreenServices::Set(nullptr);
  }
  // One frame of the given real-time step: updates, routines, late updates, end of frame.
  void Step(double dt = 1.0 / 60.0) {
    Time::BeginFrame(dt);
    SceneGraph& sg = SceneGraph::instance();
    sg.RunUpdate();
    sg.RunRoutines();
    sg.RunLateUpdate();
    sg.RunEndOfFrameRoutines();
    sg.FlushDestroyed();
  }
};

}  // namespace uitest
