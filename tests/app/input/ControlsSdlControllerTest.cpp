// End to end on SDL: a virtual game controller (through SDL's own controller mapping, as a real
// one) moves the interface keys and becomes the controller in hand.

#include <gtest/gtest.h>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "engine/Engine.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputTesting.h"

namespace sdl = engine::SdlInputTesting;

TEST(ControlsSdlController, VirtualControllerMovesTheInterfaceKeys) {
  KeyMapping::current = KeyMapping{};
  sdl::AllowBackgroundControllerInput();  // a headless window never has the focus
  engine::Engine engine;
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  ClockState::instance();
  Controls::instance();
  engine::FrameDriver driver(engine);

  sdl::VirtualController pad;
  ASSERT_TRUE(pad.attached());
  driver.Run(3, 1.0 / 60.0);
  pad.SetButton("dpdown", true);
  int presses = 0;
  for (int i = 0; i < 30; ++i) {
    driver.Step(1.0 / 60.0);
    if (Controls::ui().GetKeyDown(Key::UI_Down)) ++presses;
  }
  EXPECT_EQ(presses, 3);  // in half a second: the press and repeats at 0.25 and 0.40 s
  EXPECT_TRUE(Controls::dialog().GetKey(Key::Dialog_OptionDown));
  EXPECT_EQ(Controls::instance().currentController(), engine::Input::instance().firstJoystick());

  pad.SetButton("dpdown", false);
  pad.SetAxis("lefty", -1.0f);  // stick up
  driver.Step(1.0 / 60.0);
  EXPECT_TRUE(Controls::ui().GetKeyDown(Key::UI_Up));
  EXPECT_FALSE(Controls::ui().GetKey(Key::UI_Down));

  pad.Detach();
  engine.Shutdown();
}
