#pragma once
// The input device of a running engine: keyboard and mouse from SDL's events, game controllers
// through SDL's game-controller API. Mappings come from SDL's controller database, extended the way
// SDL itself reads a user's mappings (the SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE
// hints, read when the controller subsystem starts).

#include <memory>

#include "engine/input/InputDevice.h"

namespace engine {

class Engine;

class SdlInputDevice : public InputDevice {
 public:
  // Stick directions count as held beyond this part of the axis range; triggers likewise.
  static constexpr float STICK_DEAD_ZONE = 0.5f;
  static constexpr float TRIGGER_THRESHOLD = 0.3f;

  explicit SdlInputDevice(Engine& engine);
  ~SdlInputDevice() override;
  SdlInputDevice(const SdlInputDevice&) = delete;
  SdlInputDevice& operator=(const SdlInputDevice&) = delete;

  void Poll(InputFrame& frame) override;

  // SDL's key symbol to our key code; 0 (None) for keys the table lacks. Exposed for tests.
  static int KeyCodeFromSdlKey(int sdlKey);
  // A 16-byte identifier as 36-character lower-case hyphenated text.
  static std::string GuidText(const unsigned char (&bytes)[16]);

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
