#pragma once
// Starts and stops the platform-service facades as a group.

class Platform {
 public:
  static void OnStart();
  // Called each frame by the main component; nothing to do.
  static void OnUpdate() {}
  static void OnShutdown();
};
