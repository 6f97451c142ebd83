#pragma once
// The user's data folder for this game: saves, flags, preferences and the device id live there.

#include <string>

namespace engine {

class UserDataFolder {
 public:
  // The folder, without a trailing separator, created when missing; empty (with the reason in the
  // log) when the platform gives none.
  static std::string Path();
  // Uses another folder (tests); an empty text restores the platform's.
  static void SetOverride(const std::string& folder);
  static void Reset();
};

}  // namespace engine
