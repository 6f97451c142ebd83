// The platform input over the scripted fake device: held, pressed and released key codes per frame,
// controllers of player 0, and what is known of a controller once it is gone.

#include <gtest/gtest.h>

#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"

using engine::ControllerAction::Bit;
using engine::FakeInputDevice;
using engine::Input;
using engine::KeyCode;

namespace {
// Each test changes the fake device and then calls Update, which takes in the device's state for
// one frame; pressed and released come from the difference to the frame before. SetUp installs a
// fake for each test and keeps a plain pointer to it for scripting. The test that calls
// Input::Reset drops that device and must not use the pointer afterwards.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &FakeInputDevice::Install();
  }
  FakeInputDevice* fake = nullptr;
};
}  // namespace

TEST_F(InputTest, ScriptedFramesGiveHeldPressedAndReleased) {
  struct Step {
    std::vector<KeyCode> keys;
    bool held, pressed, released;
  };
  // One row per frame, following W: it goes down in the second, stays held without a second press
  // in the third although Left Shift joins it, and is released in the fourth while Left Shift
  // stays down.
  const Step steps[] = {
      {{}, false, false, false},
      {{KeyCode::W}, true, true, false},
      {{KeyCode::W, KeyCode::LeftShift}, true, false, false},
      {{KeyCode::LeftShift}, false, false, true},
      {{}, false, false, false},
  };
  std::vector<FakeInputDevice::Frame> frames;
  for (const Step& s : steps) frames.push_back({s.keys, {}});
  fake->Script(frames);
  Input& input = Input::instance();
  for (size_t i = 0; i < std::size(steps); ++i) {
    input.Update();
    SCOPED_TRACE(i);
    EXPECT_EQ(input.GetKey(KeyCode::W), steps[i].held);
    EXPECT_EQ(input.GetKeyDown(KeyCode::W), steps[i].pressed);
    EXPECT_EQ(input.GetKeyUp(KeyCode::W), steps[i].released);
  }
  // The script has five frames and the loop updated five times, so nothing may be left over.
  EXPECT_TRUE(fake->scriptDone());
}

TEST_F(InputTest, HeldStateStaysUntilChangedAndNoneIsNeverHeld) {
  Input& input = Input::instance();
  // Mouse buttons share the key-code state, so holding Mouse1 is read back through the mouse
  // calls, anyKey and GetKeyUp alike.
  fake->Hold(KeyCode::Mouse1);
  input.Update();
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.anyKey());
  input.Update();
  EXPECT_TRUE(input.GetMouseButton(1));
  EXPECT_FALSE(input.GetMouseButtonDown(1));
  EXPECT_FALSE(input.GetKey(KeyCode::None));
  EXPECT_FALSE(input.GetMouseButton(7));
  fake->ReleaseAll();
  input.Update();
  EXPECT_FALSE(input.anyKey());
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Mouse1));
}

TEST_F(InputTest, ControllersOfPlayerZero) {
  Input& input = Input::instance();
  // Added first but not as a joystick, so it is left out of the count of 2 and is not the first
  // joystick.
  fake->AddController(7, "", {}, /*joystick=*/false);
  fake->AddController(3, "00000000-0000-0000-0000-000000000003", {engine::ControllerLayout::Gamepad});
  fake->AddController(5);
  input.Update();
  EXPECT_TRUE(input.hasPlayer());
  EXPECT_EQ(input.joystickCount(), 2);
  EXPECT_EQ(input.firstJoystick(), 3);
  EXPECT_EQ(input.lastActiveController(), -1);

  // Actions read across all of the player's controllers; the one used becomes the last active.
  fake->SetActions(5, Bit(engine::ControllerAction::A) | Bit(engine::ControllerAction::StickLDown));
  // SetActions takes a mask of bits, while GetButton takes the number of a single action.
  input.Update();
  EXPECT_TRUE(input.GetButton(engine::ControllerAction::A));
  EXPECT_TRUE(input.GetButton(engine::ControllerAction::StickLDown));
  EXPECT_FALSE(input.GetButton(engine::ControllerAction::B));
  EXPECT_FALSE(input.GetButton(21));  // an id that stands for no element
  EXPECT_EQ(input.lastActiveController(), 5);

  // A disconnected controller is still known, as not connected.
  fake->RemoveController(3);
  input.Update();
  ASSERT_NE(input.Controller(3), nullptr);
  EXPECT_FALSE(input.IsConnected(3));
  EXPECT_EQ(input.Controller(3)->typeGuid, "00000000-0000-0000-0000-000000000003");
  EXPECT_TRUE(input.IsConnected(5));
  EXPECT_EQ(input.firstJoystick(), 5);
  // An id that was never added gives null, unlike removed controller 3, whose record stays with
  // its type GUID.
  EXPECT_EQ(input.Controller(99), nullptr);

  // Controller 5 still has its actions set in the fake, yet without a player they must read as not
  // pressed.
  fake->SetHasPlayer(false);
  input.Update();
  EXPECT_FALSE(input.hasPlayer());
  EXPECT_FALSE(input.GetButton(engine::ControllerAction::A));
}

TEST_F(InputTest, ControllerButtonsReadAsPadButtonCodes) {
  Input& input = Input::instance();
  fake->AddController(1);
  // Bit n of the mask stands for PadButton n, so 1 << 2 = 4 presses PadButton2. The mask stays set
  // until changed, which is why the second update sees the button held but not newly pressed.
  fake->SetButtons(1, 1u << 2);
  input.Update();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::PadButton2));
  EXPECT_TRUE(input.GetKey(KeyCode::PadButton2));
  input.Update();
  EXPECT_FALSE(input.GetKeyDown(KeyCode::PadButton2));
  fake->SetButtons(1, 0);
  input.Update();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::PadButton2));
  EXPECT_FALSE(input.GetKey(KeyCode::PadButton2));
}

TEST_F(InputTest, NoDeviceMeansNoInput) {
  Input::Reset();  // without the fixture's device
  Input& input = Input::instance();
  // Updating without a device must be harmless and leave everything unpressed.
  input.Update();
  EXPECT_FALSE(input.hasPlayer());
  EXPECT_FALSE(input.anyKey());
}
