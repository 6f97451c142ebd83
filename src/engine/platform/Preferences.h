#pragma once
// Stored preferences of the program: a small JSON object of integers in the user data folder. The
// game keeps one, the vertical-sync count.

#include <cstdint>
#include <string>

namespace engine {

class Preferences {
 public:
  static constexpr const char* FILE_NAME = "preferences.json";
  static constexpr const char* VSYNC_COUNT = "vsync_count";

  // The stored value of key, else def. Reads the file on first use.
  static int32_t GetInt(const std::string& key, int32_t def);
  static void SetInt(const std::string& key, int32_t value);
  static bool HasKey(const std::string& key);
  // Writes the file (safely: the old file stays until the new one is complete); false on failure,
  // which is logged.
  static bool Save();
  // Forgets what was read, so the next use reads the file again (tests).
  static void Reset();
};

}  // namespace engine
