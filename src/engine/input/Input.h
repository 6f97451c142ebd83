#pragma once
// The platform's input for the current frame: keyboard keys and mouse buttons by key code (held,
// pressed and released this frame), and the game controllers of player 0. One instance; the frame
// loop calls Update once per frame after events are polled, and everything reads it afterwards.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/input/InputDevice.h"

namespace engine {

class Engine;

class Input {
 public:
  static Input& instance();
  // The instance if it was made, without making it.
  static Input* existing();
  // Drops the device and all state (tests).
  static void Reset();

  // Runs Update at the engine's Input stage, first of that stage, and reads SDL's events and
  // controllers when the engine runs SDL and no other device is set. Detach undoes both.
  void Attach(Engine& engine);
  void Detach(Engine& engine);

  // Replaces the device read by Update; none means no input at all.
  void SetDevice(std::unique_ptr<InputDevice> device);
  InputDevice* device() const { return m_device.get(); }
  // Uses the SDL device of this engine unless a device is already set.
  void EnsurePlatformDevice(Engine& engine);

  // Reads this frame's state from the device, then runs the update listeners in registration order.
  void Update();
  // Work that turns this frame's input into game state before any component updates.
  int AddUpdateListener(std::function<void()> listener);
  void RemoveUpdateListener(int handle);
  long long updates() const { return m_cUpdates; }

  bool GetKey(KeyCode code) const { return Test(m_frame.held, code); }
  bool GetKeyDown(KeyCode code) const { return Test(m_frame.pressed, code); }
  bool GetKeyUp(KeyCode code) const { return Test(m_frame.released, code); }
  // Some key, mouse button or controller button of the key-code table is held.
  bool anyKey() const { return m_frame.held.any(); }
  // Mouse buttons 0 (left), 1 (right), 2 (middle), 3 and 4.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;

  // Player 0 of the controller service: present while the service runs, even with no controller.
  bool hasPlayer() const { return m_frame.hasPlayer; }
  // Whether any of player 0's controllers holds the action (ids 0 to 26).
  bool GetButton(int action) const;
  // Id of the controller used last; -1 when none.
  int lastActiveController() const { return m_frame.lastActiveController; }
  int joystickCount() const;
  // Id of the first connected joystick; -1 when none.
  int firstJoystick() const;
  // What is known of a controller, also after it was disconnected (then connected is false);
  // none for an id never seen.
  const ControllerState* Controller(int id) const;
  bool IsConnected(int id) const;
  const std::vector<ControllerState>& controllers() const { return m_frame.controllers; }

 private:
  static bool Test(const KeyCodeSet& set, KeyCode code) {
    int i = static_cast<int>(code);
    return i > 0 && i < kKeyCodeCount && set.test(static_cast<size_t>(i));
  }

  std::unique_ptr<InputDevice> m_device;
  Engine* m_engine = nullptr;
  int m_stageHandler = 0;
  bool m_fPlatformDevice = false;
  InputFrame m_frame;
  uint32_t m_padButtonsLast = 0;
  std::map<int, ControllerState> m_known;
  std::vector<std::pair<int, std::function<void()>>> m_listeners;
  int m_nextListener = 1;
  long long m_cUpdates = 0;
};

}  // namespace engine
