/*
 * Turns SDL events into the per-frame state that Poll hands out. The listener added in the
 * constructor passes each event to Impl::OnEvent, which gathers key and mouse edges, keeps the
 * list of open controllers and notes which one was used last. Poll copies the gathered edges and
 * clears them, then reads the buttons and axes of the open controllers straight from SDL. A frame
 * therefore sees just the events dispatched before its Poll, and a second Poll right after the
 * first finds no edges.
 */
#include "engine/input/SdlInputDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/EngineInternal.h"
#include "engine/KeyCode.h"
#include "engine/Log.h"

namespace engine {

namespace {

// What Open learns about a controller once, so that Poll has only to copy it. The struct doesn't
// close pad when it is destroyed or copied: Impl::Close and the device's destructor do that.
struct OpenController {
  SDL_GameController* pad = nullptr;
  // SDL's joystick instance id, which stays the same while the device is connected, unlike its
  // device index.
  int id = -1;
  std::string name;
  std::string typeGuid;
  std::vector<std::string> layouts;
};

// The generic layouts of a controller, most specific first; every game controller has the
// standard gamepad layout.
std::vector<std::string> LayoutsFor(SDL_GameControllerType type) {
  std::vector<std::string> layouts;
  switch (type) {
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE:
      layouts.emplace_back(ControllerLayout::Xbox);
      break;
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
      layouts.emplace_back(ControllerLayout::PlayStation);
      break;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
      layouts.emplace_back(ControllerLayout::Nintendo);
      break;
    default:
      break;
  }
  // Added last to keep the most specific first: a PS4 pad gives PlayStation then Gamepad, an
  // unlisted type gives Gamepad alone.
  layouts.emplace_back(ControllerLayout::Gamepad);
  return layouts;
}

int MouseCode(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return static_cast<int>(KeyCode::Mouse0);
    case SDL_BUTTON_RIGHT: return static_cast<int>(KeyCode::Mouse1);
    case SDL_BUTTON_MIDDLE: return static_cast<int>(KeyCode::Mouse2);
    case SDL_BUTTON_X1: return static_cast<int>(KeyCode::Mouse3);
    case SDL_BUTTON_X2: return static_cast<int>(KeyCode::Mouse4);
    // Press and Release ignore code 0, so further mouse buttons have no effect.
    default: return 0;
  }
}

// An axis position as -1..1.
float AxisValue(Sint16 raw) { return static_cast<float>(raw) / 32767.0f; }

// How far an axis must move to count: triggers have their threshold, sticks their dead zone.
float AxisThreshold(int axis) {
  bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // In raw units a stick counts from 16384 (16384 / 32767 is just over 0.5, 16383 just under) and
  // a trigger from 9831.
  return trigger ? SdlInputDevice::TRIGGER_THRESHOLD : SdlInputDevice::STICK_DEAD_ZONE;
}

// Whether the axis is beyond its threshold in the direction of sign.
bool AxisBeyond(SDL_GameController* pad, SDL_GameControllerAxis axis, int sign) {
  float v = AxisValue(SDL_GameControllerGetAxis(pad, axis));
  float threshold = AxisThreshold(axis);
  // Both comparisons are strict, so an axis exactly at its threshold is not held.
  return sign < 0 ? v < -threshold : v > threshold;
}

// Builds the mask from what SDL reports at the moment of the call. Each stick direction is an
// action of its own, so a stick pushed far enough up and left sets two bits, and one inside the
// dead zone sets none.
uint32_t ActionsOf(SDL_GameController* pad) {
  namespace A = ControllerAction;
  uint32_t bits = 0;
  auto button = [&](int action, SDL_GameControllerButton b) {
    if (SDL_GameControllerGetButton(pad, b)) bits |= A::Bit(action);
  };
  auto axis = [&](int action, SDL_GameControllerAxis ax, int sign) {
    if (AxisBeyond(pad, ax, sign)) bits |= A::Bit(action);
  };
  button(A::A, SDL_CONTROLLER_BUTTON_A);
  button(A::B, SDL_CONTROLLER_BUTTON_B);
  button(A::X, SDL_CONTROLLER_BUTTON_X);
  button(A::Y, SDL_CONTROLLER_BUTTON_Y);
  button(A::StickL, SDL_CONTROLLER_BUTTON_LEFTSTICK);
  button(A::StickR, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
  button(A::L, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  button(A::R, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  // Triggers are axes in SDL; they become plain held or not held actions here, and only the
  // positive direction counts.
  axis(A::ZL, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
  axis(A::ZR, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
  button(A::Plus, SDL_CONTROLLER_BUTTON_START);
  button(A::Minus, SDL_CONTROLLER_BUTTON_BACK);
  button(A::Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  button(A::Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  button(A::Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  button(A::Up, SDL_CONTROLLER_BUTTON_DPAD_UP);
  // SDL's y axes grow downwards.
  axis(A::StickLLeft, SDL_CONTROLLER_AXIS_LEFTX, -1);
  axis(A::StickLUp, SDL_CONTROLLER_AXIS_LEFTY, -1);
  axis(A::StickLRight, SDL_CONTROLLER_AXIS_LEFTX, 1);
  axis(A::StickLDown, SDL_CONTROLLER_AXIS_LEFTY, 1);
  axis(A::StickRLeft, SDL_CONTROLLER_AXIS_RIGHTX, -1);
  axis(A::StickRUp, SDL_CONTROLLER_AXIS_RIGHTY, -1);
  axis(A::StickRRight, SDL_CONTROLLER_AXIS_RIGHTX, 1);
  axis(A::StickRDown, SDL_CONTROLLER_AXIS_RIGHTY, 1);
  return bits;
}

// Reads the joystick beneath the controller, so the bits follow the device's own button numbers
// and not SDL's controller mapping.
uint32_t RawButtonsOf(SDL_GameController* pad) {
  SDL_Joystick* joy = SDL_GameControllerGetJoystick(pad);
  if (!joy) return 0;
  // Buttons from the 17th on are left out. SDL gives a negative count on failure; the loop then
  // doesn't run and the result is 0.
  int n = std::min(SDL_JoystickNumButtons(joy), 16);
  uint32_t bits = 0;
  for (int i = 0; i < n; ++i)
    if (SDL_JoystickGetButton(joy, i)) bits |= 1u << i;
  return bits;
}

}  // namespace

// The state shared by the event listener, which writes it, and Poll, which reads it and clears the
// edges.
struct SdlInputDevice::Impl {
  Engine* engine = nullptr;
  int listener = 0;
  // held lasts from frame to frame, while pressed and released pile up until the next Poll. A key
  // tapped between two polls ends up in both pressed and released but not in held.
  KeyCodeSet held, pressed, released;
  std::vector<OpenController> pads;
  int lastActive = -1;

  void Press(int code) {
    // Code 0 means no key. The upper bound matters because the bitset's test and set throw when
    // the position is out of range.
    if (code <= 0 || code >= kKeyCodeCount) return;
    auto bit = static_cast<size_t>(code);
    // The edge is recorded only when the key was up, so this test must come before held is set.
    if (!held.test(bit)) pressed.set(bit);
    held.set(bit);
  }
  void Release(int code) {
    if (code <= 0 || code >= kKeyCodeCount) return;
    auto bit = static_cast<size_t>(code);
    // A release for a key that isn't held leaves no edge, such as the late key-up of a key
    // ReleaseAll has already let go.
    if (held.test(bit)) released.set(bit);
    held.reset(bit);
  }
  void ReleaseAll() {
    // The held keys must go into released before held is cleared, or their release would be lost.
    released |= held;
    held.reset();
  }

  // Takes SDL's device index, which is only good for opening; from here on the controller is known
  // by its instance id.
  void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
      Log::Warning(std::string("Could not open game controller: ") + SDL_GetError());
      return;
    }
    SDL_Joystick* joy = SDL_GameControllerGetJoystick(pad);
    int id = static_cast<int>(SDL_JoystickInstanceID(joy));
    // The same controller can come twice: through the constructor's loop and through the added
    // event SDL queues for a device present at startup.
    if (std::any_of(pads.begin(), pads.end(), [id](const OpenController& c) { return c.id == id; })) {
      SDL_GameControllerClose(pad);  // already open: drop the extra reference
      return;
    }
    OpenController c;
    c.pad = pad;
    c.id = id;
    const char* name = SDL_GameControllerName(pad);
    // SDL returns null for a controller without a name, and a std::string can't be built from
    // null.
    c.name = name ? name : "";
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(joy);
    c.typeGuid = SdlInputDevice::GuidText(guid.data);
    c.layouts = LayoutsFor(SDL_GameControllerGetType(pad));
    Log::Info("Game controller connected: " + c.name);
    pads.push_back(std::move(c));
  }

  // Takes an instance id; one that isn't in the list is ignored. Erasing keeps the other
  // controllers in connection order.
  void Close(int id) {
    auto it = std::find_if(pads.begin(), pads.end(), [id](const OpenController& c) { return c.id == id; });
    if (it == pads.end()) return;
    Log::Info("Game controller disconnected: " + it->name);
    SDL_GameControllerClose(it->pad);
    pads.erase(it);
    // Keeps Poll from naming a controller that is no longer in its list.
    if (lastActive == id) lastActive = -1;
  }

  void OnEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
        // Press already ignores repeats of a held key, but after ReleaseAll on focus loss a repeat
        // from a key still down would count as a new press.
        if (!e.key.repeat) Press(SdlInputDevice::KeyCodeFromSdlKey(e.key.keysym.sym));
        break;
      case SDL_KEYUP:
        Release(SdlInputDevice::KeyCodeFromSdlKey(e.key.keysym.sym));
        break;
      case SDL_MOUSEBUTTONDOWN:
        Press(MouseCode(e.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        Release(MouseCode(e.button.button));
        break;
      case SDL_WINDOWEVENT:
        // Keys released while another window has the focus never report their release.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // In the added event, which is a device index; in the removed, button and axis events it
        // is the instance id. The two must not be mixed.
        Open(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        Close(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        lastActive = e.cbutton.which;
        break;
      case SDL_CONTROLLERAXISMOTION: {
        float v = AxisValue(e.caxis.value);
        float threshold = AxisThreshold(e.caxis.axis);
        // Movement within the threshold is ignored, so a stick resting slightly off centre doesn't
        // take over as the last one used.
        if (v > threshold || v < -threshold) lastActive = e.caxis.which;
        break;
      }
      default:
        break;
    }
  }
};

SdlInputDevice::SdlInputDevice(Engine& engine) : m_impl(std::make_unique<Impl>()) {
  m_impl->engine = &engine;
  Impl* impl = m_impl.get();
  // The listener holds a raw pointer to the Impl. That works because the Impl lives on the heap at
  // a fixed address and the destructor removes the listener before the Impl goes.
  m_impl->listener = internal::AddEventListener(engine, [impl](const SDL_Event& e) { impl->OnEvent(e); });
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    // Picks up controllers that were connected before this listener existed.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) m_impl->Open(i);
  }
}

SdlInputDevice::~SdlInputDevice() {
  // The listener goes first, so no event can reach the Impl while its controllers are being
  // closed.
  internal::RemoveEventListener(*m_impl->engine, m_impl->listener);
  // After SDL has quit, its controllers are already closed.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    for (OpenController& c : m_impl->pads) SDL_GameControllerClose(c.pad);
}

void SdlInputDevice::Poll(InputFrame& frame) {
  Impl& impl = *m_impl;
  frame.held = impl.held;
  frame.pressed = impl.pressed;
  frame.released = impl.released;
  // Clearing after the copy makes each edge show up in one frame only; held stays as it is.
  impl.pressed.reset();
  impl.released.reset();
  // Without the controller subsystem the frame still carries keys and mouse, with an empty
  // controller list.
  frame.hasPlayer = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
  frame.controllers.clear();
  if (!frame.hasPlayer) return;
  for (const OpenController& c : impl.pads) {
    ControllerState s;
    s.id = c.id;
    s.name = c.name;
    s.typeGuid = c.typeGuid;
    s.layoutGuids = c.layouts;
    // The state as of this call, not collected from events as the key edges are.
    s.actions = ActionsOf(c.pad);
    s.buttons = RawButtonsOf(c.pad);
    frame.controllers.push_back(std::move(s));
  }
  frame.lastActiveController = impl.lastActive;
}

// Keys without a printable character have SDL symbols with bit 30 set, far above kKeyCodeCount, so
// they must go through the table before they can index a KeyCodeSet. Delete has a small value in
// SDL but is still translated to KeyCode::Delete.
int SdlInputDevice::KeyCodeFromSdlKey(int sdlKey) {
  // Printable keys share their ASCII values; letters arrive in lower case, as our codes are.
  if ((sdlKey >= 32 && sdlKey < 127) || sdlKey == SDLK_BACKSPACE || sdlKey == SDLK_TAB ||
      sdlKey == SDLK_RETURN || sdlKey == SDLK_ESCAPE || sdlKey == SDLK_DELETE)
    return sdlKey == SDLK_DELETE ? static_cast<int>(KeyCode::Delete) : sdlKey;
  auto code = [](KeyCode k) { return static_cast<int>(k); };
  switch (sdlKey) {
    case SDLK_PAUSE: return code(KeyCode::Pause);
    case SDLK_KP_0: return code(KeyCode::Keypad0);
    case SDLK_KP_1: return code(KeyCode::Keypad1);
    case SDLK_KP_2: return code(KeyCode::Keypad2);
    case SDLK_KP_3: return code(KeyCode::Keypad3);
    case SDLK_KP_4: return code(KeyCode::Keypad4);
    case SDLK_KP_5: return code(KeyCode::Keypad5);
    case SDLK_KP_6: return code(KeyCode::Keypad6);
    case SDLK_KP_7: return code(KeyCode::Keypad7);
    case SDLK_KP_8: return code(KeyCode::Keypad8);
    case SDLK_KP_9: return code(KeyCode::Keypad9);
    case SDLK_KP_PERIOD: return code(KeyCode::KeypadPeriod);
    case SDLK_KP_DIVIDE: return code(KeyCode::KeypadDivide);
    case SDLK_KP_MULTIPLY: return code(KeyCode::KeypadMultiply);
    case SDLK_KP_MINUS: return code(KeyCode::KeypadMinus);
    case SDLK_KP_PLUS: return code(KeyCode::KeypadPlus);
    case SDLK_KP_ENTER: return code(KeyCode::KeypadEnter);
    case SDLK_KP_EQUALS: return code(KeyCode::KeypadEquals);
    case SDLK_UP: return code(KeyCode::UpArrow);
    case SDLK_DOWN: return code(KeyCode::DownArrow);
    case SDLK_RIGHT: return code(KeyCode::RightArrow);
    case SDLK_LEFT: return code(KeyCode::LeftArrow);
    case SDLK_INSERT: return code(KeyCode::Insert);
    case SDLK_HOME: return code(KeyCode::Home);
    case SDLK_END: return code(KeyCode::End);
    case SDLK_PAGEUP: return code(KeyCode::PageUp);
    case SDLK_PAGEDOWN: return code(KeyCode::PageDown);
    case SDLK_F1: return code(KeyCode::F1);
    case SDLK_F2: return code(KeyCode::F2);
    case SDLK_F3: return code(KeyCode::F3);
    case SDLK_F4: return code(KeyCode::F4);
    case SDLK_F5: return code(KeyCode::F5);
    case SDLK_F6: return code(KeyCode::F6);
    case SDLK_F7: return code(KeyCode::F7);
    case SDLK_F8: return code(KeyCode::F8);
    case SDLK_F9: return code(KeyCode::F9);
    case SDLK_F10: return code(KeyCode::F10);
    case SDLK_F11: return code(KeyCode::F11);
    case SDLK_F12: return code(KeyCode::F12);
    case SDLK_NUMLOCKCLEAR: return code(KeyCode::NumLock);
    case SDLK_CAPSLOCK: return code(KeyCode::CapsLock);
    case SDLK_SCROLLLOCK: return code(KeyCode::ScrollLock);
    case SDLK_RSHIFT: return code(KeyCode::RightShift);
    case SDLK_LSHIFT: return code(KeyCode::LeftShift);
    case SDLK_RCTRL: return code(KeyCode::RightControl);
    case SDLK_LCTRL: return code(KeyCode::LeftControl);
    case SDLK_RALT: return code(KeyCode::RightAlt);
    case SDLK_LALT: return code(KeyCode::LeftAlt);
    case SDLK_RGUI: return code(KeyCode::RightCommand);
    case SDLK_LGUI: return code(KeyCode::LeftCommand);
    case SDLK_PRINTSCREEN: return code(KeyCode::PrintScreen);
    // Two SDL symbols share one code, so Press and Release treat them as the same key.
    case SDLK_MENU:
    case SDLK_APPLICATION: return code(KeyCode::Menu);
    default: return 0;
  }
}

// Writes the bytes in the order they are stored, without swapping any group: 16 bytes give 32
// digits, and 4 hyphens make 36 characters.
std::string SdlInputDevice::GuidText(const unsigned char (&bytes)[16]) {
  std::string text;
  text.reserve(36);
  // Two digits and the terminating zero.
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits: bytes 03 00 00 00 5e 04
    // start the text as 03000000-5e04-.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    text += hex;
  }
  return text;
}

}  // namespace engine
