#pragma once
// Drives the SDL input device without hardware, for tests: key and mouse events pushed into SDL's
// queue, and SDL's own virtual game controller (which goes through the same controller mapping as
// a real one).

#include <string>

namespace engine {
class Engine;
}

namespace engine::SdlInputTesting {

// SDL's key symbol for a key name as SDL spells it ("W", "Left Shift", "Keypad 0"); 0 when unknown.
int SdlKeyFromName(const std::string& sdlName);
// Pushes a key press or release for an SDL key name.
void PushKey(const std::string& sdlName, bool down);
// Pushes typed text, as the platform reports what a key press typed.
void PushText(const std::string& utf8);
// Pushes a mouse button event: 0 left, 1 right, 2 middle.
void PushMouseButton(int button, bool down);
// Pushes a turn of the mouse wheel: dy > 0 away from the user, as SDL counts it.
void PushMouseWheel(int dx, int dy);
// Moves the pointer to window pixels (from the top-left) of the engine's window.
void WarpMouse(Engine& engine, int x, int y);
// Lets controllers report input while the (headless) window has no focus; call before the engine starts.
void AllowBackgroundControllerInput();

// A virtual game controller; attached until Detach or destruction.
class VirtualController {
 public:
  VirtualController();
  ~VirtualController();
  VirtualController(const VirtualController&) = delete;
  VirtualController& operator=(const VirtualController&) = delete;

  bool attached() const { return m_joystick != nullptr; }
  // The standard gamepad button and axis names of SDL ("a", "dpdown", "leftx", "righttrigger").
  void SetButton(const std::string& name, bool down);
  void SetAxis(const std::string& name, float value);  // -1 .. 1
  void Detach();

 private:
  int m_index = -1;
  void* m_joystick = nullptr;
};

}  // namespace engine::SdlInputTesting
