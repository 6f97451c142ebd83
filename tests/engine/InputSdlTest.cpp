// The SDL input device: keyboard and mouse events become key codes, and a virtual game controller
// (SDL's own, so it goes through the same game-controller mapping as a real one) becomes actions.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputDevice.h"
#include "engine/input/SdlInputTesting.h"

using engine::Input;
using engine::KeyCode;
using engine::SdlInputDevice;
namespace sdl = engine::SdlInputTesting;

// Two tests check plain conversions that need no engine. The others use a fixture that starts the
// engine headless, queue SDL input through the sdl helpers, step a frame and then query the shared
// Input instance. Input pushed before a step shows up only after it, since the engine updates
// Input once per frame. Each fixture test gets its own engine, and shutting it down drops the SDL
// device, so the next test starts with a new one.
TEST(InputSdl, KeySymbolsMapToKeyCodes) {
  const std::pair<const char*, KeyCode> cases[] = {
      {"W", KeyCode::W},          {"Escape", KeyCode::Escape},       {"1", KeyCode::Digit1},
      {"Keypad 0", KeyCode::Keypad0}, {"Keypad 9", KeyCode::Keypad9}, {"Left Shift", KeyCode::LeftShift},
      {"Right Shift", KeyCode::RightShift}, {"Left Ctrl", KeyCode::LeftControl}, {"Right Ctrl", KeyCode::RightControl},
      {"Return", KeyCode::Return}, {"Space", KeyCode::Space},         {"Delete", KeyCode::Delete},
      {"Up", KeyCode::UpArrow},    {"F12", KeyCode::F12},             {"Mute", KeyCode::None},
  };
  for (auto [name, code] : cases) {
    // Zero means SDL does not know the name. Stopping there matters for "Mute", which must be a
    // real SDL key that has no key code, not a misspelt name that also ends up as None.
    int sdlKey = sdl::SdlKeyFromName(name);
    ASSERT_NE(sdlKey, 0) << name;
    EXPECT_EQ(SdlInputDevice::KeyCodeFromSdlKey(sdlKey), static_cast<int>(code)) << name;
  }
}

TEST(InputSdl, GuidTextIsLowerCaseHyphenated) {
  const unsigned char bytes[16] = {0x03, 0x00, 0xAB, 0xCD, 0x5e, 0x04, 0x00, 0x00,
                                   0x8e, 0x02, 0x00, 0x00, 0x14, 0x01, 0x00, 0xFF};
  // The bytes are printed in memory order with no swapping inside the groups: 03 00 AB CD gives
  // 0300abcd. Leading zeros stay, so the text has 32 digits and 4 hyphens.
  EXPECT_EQ(SdlInputDevice::GuidText(bytes), "0300abcd-5e04-0000-8e02-0000140100ff");
}

namespace {
class InputSdlEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    sdl::AllowBackgroundControllerInput();  // a headless window never has the focus
    // Starting the engine attaches the input to its frame, reading SDL.
    ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  }
  // GoogleTest runs this even when SetUp failed, so Shutdown must also cope with an engine whose
  // Init returned false.
  void TearDown() override {
    engine.Shutdown();
  }
  // Steps the engine once and checks that this read the input exactly once; a second read in the
  // same frame would wipe out the pressed and released states before a test sees them. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void Frame() {
    long long before = Input::instance().updates();
    engine::FrameDriver(engine).Step(1.0 / 60.0);
    ASSERT_EQ(Input::instance().updates(), before + 1);
  }
  engine::Engine engine;
};
}  // namespace

TEST_F(InputSdlEngine, KeyEventsGiveHeldPressedReleased) {
  Input& input = Input::instance();
  ASSERT_NE(dynamic_cast<SdlInputDevice*>(input.device()), nullptr);
  sdl::PushKey("A", true);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  // No event is pushed for this frame, so the key must stay held from the last one while its press
  // is over.
  Frame();
  EXPECT_FALSE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  sdl::PushKey("A", false);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::A));
  EXPECT_FALSE(input.GetKey(KeyCode::A));

  // A tap inside one frame still counts as a press.
  sdl::PushKey("Escape", true);
  // Both events reach the same frame. The press has to be noted as the events are read, because
  // comparing held keys at the end of each frame would show no change at all.
  sdl::PushKey("Escape", false);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(input.GetKey(KeyCode::Escape));

  sdl::PushMouseButton(1, true);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.anyKey());
  EXPECT_TRUE(input.hasPlayer());
}

TEST_F(InputSdlEngine, VirtualControllerGivesActionsAndDisconnects) {
  Input& input = Input::instance();
  sdl::VirtualController pad;
  ASSERT_TRUE(pad.attached());
  // The controller becomes known to Input only when a frame has read the device.
  Frame();
  ASSERT_EQ(input.joystickCount(), 1);
  int id = input.firstJoystick();
  const engine::ControllerState* c = input.Controller(id);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->typeGuid.size(), 36u);
  ASSERT_FALSE(c->layoutGuids.empty());
  EXPECT_EQ(c->layoutGuids.back(), engine::ControllerLayout::Gamepad);

  pad.SetButton("a", true);
  // Positive y is down, so 0.98 must give StickLDown and not StickLUp, which guards against a
  // flipped sign.
  pad.SetAxis("lefty", 0.98f);   // stick down
  pad.SetAxis("rightx", 0.25f);  // inside the dead zone
  pad.SetAxis("righttrigger", 1.0f);
  Frame();
  EXPECT_TRUE(input.GetButton(engine::ControllerAction::A));
  EXPECT_TRUE(input.GetButton(engine::ControllerAction::StickLDown));
  EXPECT_TRUE(input.GetButton(engine::ControllerAction::ZR));
  EXPECT_FALSE(input.GetButton(engine::ControllerAction::StickLUp));
  EXPECT_FALSE(input.GetButton(engine::ControllerAction::StickRRight));
  EXPECT_EQ(input.lastActiveController(), id);

  pad.SetButton("a", false);
  pad.SetButton("dpup", true);
  Frame();
  EXPECT_FALSE(input.GetButton(engine::ControllerAction::A));
  EXPECT_TRUE(input.GetButton(engine::ControllerAction::Up));

  pad.Detach();
  Frame();
  EXPECT_EQ(input.joystickCount(), 0);
  EXPECT_FALSE(input.IsConnected(id));
  EXPECT_EQ(input.lastActiveController(), -1);
}

TEST_F(InputSdlEngine, ShutdownDropsTheSdlDeviceAndAStartAgainMakesANewOne) {
  sdl::VirtualController pad;
  Frame();
  ASSERT_EQ(Input::instance().joystickCount(), 1);
  // Detached while SDL is still running and with no frame in between, so Input still counts one
  // controller when Shutdown is called. The zero after the second start shows that the old count
  // was not carried over.
  pad.Detach();
  engine.Shutdown();
  EXPECT_EQ(Input::instance().device(), nullptr);
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  Frame();
  EXPECT_NE(Input::instance().device(), nullptr);
  EXPECT_EQ(Input::instance().joystickCount(), 0);
}
