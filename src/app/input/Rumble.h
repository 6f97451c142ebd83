#pragma once
// Controller rumble. The implementation here is inert: nothing vibrates and no rumble option is
// offered.

#include <functional>
#include <memory>
#include <string>

class Rumble {
 public:
  class RumbleImplementation {
   public:
    // The player's rumble setting as last read; the inert implementation does not act on it.
    bool m_fSettingEnabled = true;
    bool m_fSubscribed = false;
    int m_subscription = 0;
  };

  static std::unique_ptr<RumbleImplementation> s_rumble;

  static bool isAvailable() { return false; }
  static bool isEnabled() { return false; }
  static void SetEnabled(bool value);

  static void Init();
  static void Play(const std::string& id);
  static void Play(const std::string& id, bool fPauseWithWorldClock);
  static void StopAll() {}
  static void Shutdown();
  // Reads the player's rumble setting again.
  static void OnOptionsChanged();

  static RumbleImplementation& Instance();
  static void Reset();
};
