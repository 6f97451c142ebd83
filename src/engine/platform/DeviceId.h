#pragma once
// A stable identifier of this device: made once at random and kept in the user data folder. It
// never leaves the device.

#include <string>

namespace engine {

class DeviceId {
 public:
  static constexpr const char* FILE_NAME = "device_id";
  static constexpr size_t LENGTH = 32;  // lower-case hexadecimal digits

  // The id, read from the user data folder or made and stored there on first use. When it cannot
  // be stored, the id still holds for this run (and the failure is logged).
  static std::string Get();
  // Whether text has the form of a device id (so it is safe inside a file name).
  static bool IsValid(const std::string& text);
  // Forgets the id read or made in this run (tests).
  static void Reset();
};

}  // namespace engine
