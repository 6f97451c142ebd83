#pragma once
// The storefront's overlay. Without a storefront it never becomes active.

#include <memory>

class SocialOverlay {
 public:
  class SocialOverlayImplementation {
   public:
    // The overlay-activated callback; registered only when the storefront is initialised.
    bool m_fOverlayCallbackRegistered = false;
    bool isOverlayActive = false;
  };

  static std::unique_ptr<SocialOverlayImplementation> s_so;

  static bool isOverlayActive();
  static void OnStart();
  static void OnShutdown();

  static SocialOverlayImplementation& Instance();
  static void Reset() { s_so.reset(); }
};
