#pragma once
// A scripted input device for tests: the keys, mouse buttons and controller actions held in each
// frame. What is held stays held until changed; pressed and released follow from frame to frame.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/input/InputDevice.h"

namespace engine {

class FakeInputDevice : public InputDevice {
 public:
  // One scripted frame: exactly these keys held, and these actions held per controller id
  // (controllers not named hold nothing).
  struct Frame {
    std::vector<KeyCode> keys;
    std::map<int, uint32_t> actions;
  };

  // Makes a fake device the one Input reads, and returns it.
  static FakeInputDevice& Install();

  // Connects a controller (player 0 then exists); returns its state for further settings.
  ControllerState& AddController(int id, std::string typeGuid = {}, std::vector<std::string> layoutGuids = {},
                                 bool joystick = true);
  void RemoveController(int id);
  // Without a player the controller service reads as absent.
  void SetHasPlayer(bool hasPlayer) { m_hasPlayer = hasPlayer; }

  void Hold(KeyCode code);
  void Release(KeyCode code);
  void ReleaseAll();
  // The actions a controller holds from the next frame on; holding some makes it the last active.
  void SetActions(int controllerId, uint32_t actions);
  void SetButtons(int controllerId, uint32_t buttons);
  void SetLastActive(int controllerId) { m_lastActive = controllerId; }

  // Frames played one per poll before the held state above takes over again (each replaces it).
  void Script(std::vector<Frame> frames);
  bool scriptDone() const { return m_script.empty(); }

  void Poll(InputFrame& frame) override;

 private:
  static void SetCode(KeyCodeSet& set, KeyCode code, bool on);

  bool m_hasPlayer = true;
  KeyCodeSet m_held, m_heldLast;
  std::vector<ControllerState> m_controllers;
  int m_lastActive = -1;
  std::deque<Frame> m_script;
};

}  // namespace engine
