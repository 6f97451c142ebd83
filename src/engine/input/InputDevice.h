#pragma once
// What an input device reports for one frame: keys and mouse buttons by key code, and the game
// controllers with the actions they hold. Input reads one such frame from its device per frame.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Key codes are below this bound (keyboard, mouse and controller-button codes).
constexpr int kKeyCodeCount = 512;
using KeyCodeSet = std::bitset<kKeyCodeCount>;

// The actions a controller reports, by id. Ids 20 to 22 stand for no element.
namespace ControllerAction {
constexpr int A = 0, B = 1, X = 2, Y = 3, StickL = 4, StickR = 5, L = 6, R = 7, ZL = 8, ZR = 9,
              Plus = 10, Minus = 11, Left = 12, Down = 13, Right = 14, Up = 15, StickLLeft = 16,
              StickLUp = 17, StickLRight = 18, StickLDown = 19, StickRLeft = 23, StickRUp = 24,
              StickRRight = 25, StickRDown = 26;
constexpr int Count = 27;
constexpr uint32_t Bit(int action) { return action >= 0 && action < Count ? 1u << action : 0u; }
}  // namespace ControllerAction

// Identifiers of the generic layouts a controller can conform to (36-character lower-case text).
namespace ControllerLayout {
// Any controller with the standard two-stick gamepad layout.
inline constexpr const char* Gamepad = "1a6a6f24-44ed-419a-b2ee-8090d97b0e02";
// Face buttons labelled A, B, X, Y with A at the bottom.
inline constexpr const char* Xbox = "288fa385-bc9f-4bf9-8671-8a23d76cf16f";
// Face buttons labelled with shapes.
inline constexpr const char* PlayStation = "ee7ca6ab-8eae-47b8-8170-c8e8b2599d33";
// Face buttons labelled A, B, X, Y with A on the right.
inline constexpr const char* Nintendo = "5725ebc1-0a7a-4122-882f-c63ee117d6b1";
}  // namespace ControllerLayout

struct ControllerState {
  int id = -1;               // stable for one connection of the device
  bool connected = true;
  bool joystick = true;      // a physical stick-and-button device
  std::string name;
  std::string typeGuid;      // hardware type identifier, 36-character lower-case hyphenated
  std::vector<std::string> layoutGuids;  // generic layouts it conforms to, most specific first
  uint32_t actions = 0;      // bit i set: action id i held
  uint32_t buttons = 0;      // bit i set: the device's own button i held (PadButton key codes)
};

struct InputFrame {
  KeyCodeSet held;       // keys and mouse buttons held at the end of the frame's events
  KeyCodeSet pressed;    // went down during the frame
  KeyCodeSet released;   // went up during the frame
  bool hasPlayer = false;  // the controller service runs (player 0 exists, maybe with no controllers)
  std::vector<ControllerState> controllers;  // connected controllers, in connection order
  int lastActiveController = -1;             // id of the controller used last, -1 when none
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // Fills the state of the frame that starts now; called once per frame.
  virtual void Poll(InputFrame& frame) = 0;
};

}  // namespace engine
