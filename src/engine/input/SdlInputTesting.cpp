/*
 * Makes input for tests by way of SDL itself. The Push functions only queue an event, so nothing
 * changes until the engine takes it from the queue, and a Poll before that doesn't see it.
 * VirtualController sets buttons and axes on a virtual joystick, which SDL then reports like those
 * of a real device.
 */
#include "engine/input/SdlInputTesting.h"

#include <SDL.h>

#include <algorithm>

#include "engine/EngineInternal.h"

namespace engine::SdlInputTesting {

int SdlKeyFromName(const std::string& sdlName) {
  SDL_Keycode key = SDL_GetKeyFromName(sdlName.c_str());
  return key == SDLK_UNKNOWN ? 0 : static_cast<int>(key);
}

void PushKey(const std::string& sdlName, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // An unknown name gives symbol 0, which the input device maps to no key and ignores.
  e.key.keysym.sym = SDL_GetKeyFromName(sdlName.c_str());
  SDL_PushEvent(&e);
}

void PushText(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event's text buffer has a fixed size, so longer text is cut, with the last byte kept for
  // the terminating zero.
  const size_t n = std::min(utf8.size(), sizeof(e.text.text) - 1);
  std::copy_n(utf8.data(), n, e.text.text);
  e.text.text[n] = 0;
  SDL_PushEvent(&e);
}

void PushMouseButton(int button, bool down) {
  static const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (button < 0 || button > 2) return;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = buttons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

void PushMouseWheel(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = dx;
  e.wheel.y = dy;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

void WarpMouse(Engine& engine, int x, int y) {
  if (SDL_Window* window = internal::NativeWindow(engine)) SDL_WarpMouseInWindow(window, x, y);
}

void AllowBackgroundControllerInput() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }

VirtualController::VirtualController() {
  // With as many axes and buttons as SDL's controller enums have, the enum values serve directly
  // as indexes in SetButton and SetAxis.
  m_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
  // If attaching fails, m_joystick stays null and the setters do nothing.
  if (m_index >= 0) m_joystick = SDL_JoystickOpen(m_index);
}

VirtualController::~VirtualController() { Detach(); }

void VirtualController::SetButton(const std::string& name, bool down) {
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  if (m_joystick && b != SDL_CONTROLLER_BUTTON_INVALID)
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(m_joystick), b, down ? 1 : 0);
}

void VirtualController::SetAxis(const std::string& name, float value) {
  SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
  // Keeps the scaled value within Sint16. The later cast truncates: 0.5 becomes 16383, just short
  // of the stick dead zone, so a test needs a little more than 0.5.
  value = std::clamp(value, -1.0f, 1.0f);
  if (m_joystick && a != SDL_CONTROLLER_AXIS_INVALID)
    SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(m_joystick), a, static_cast<Sint16>(value * 32767.0f));
}

void VirtualController::Detach() {
  // The object may outlive SDL, hence the check. The joystick is closed before its device is
  // detached, and the resets below let the destructor follow an explicit Detach without doing it
  // twice.
  if (m_joystick && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(static_cast<SDL_Joystick*>(m_joystick));
  if (m_index >= 0 && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickDetachVirtual(m_index);
  m_joystick = nullptr;
  m_index = -1;
}

}  // namespace engine::SdlInputTesting
