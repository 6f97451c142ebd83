/*
 * Gathers compile-time tuning numbers for interface, speech bubbles and bodies; nothing here
 * changes at run time.
 */
#pragma once
// Named constants of the interface, bubbles and bodies.

#include <cstdint>

#include "engine/core/Math.h"

class Constants {
 public:
  static constexpr float BUTTON_MARGIN = 8.0f;
  // Not constexpr like its neighbours, but inline, so every file that includes the header shares
  // one object.
  static inline const engine::Vec3 SPEECH_BUBBLE_OFFSET{0.0f, 40.0f, 0.0f};
  static constexpr float DRAG_MIN = 16.0f;
  static constexpr int32_t MAX_DISABLEPLAYERINPUT_TIME = 20000;
  static constexpr float BODYBUILDER_ANIM_TRANSITION_DURATION = 0.1f;
  static constexpr float BODYBUILDER_IDLE_TRANSITION_DURATION = 0.25f;
  static constexpr float BUBBLE_DEFAULT_TIME_NONCOMBAT = 2.0f;
  static constexpr float BUBBLE_DEFAULT_TIME_COMBAT = 2.0f;
  static constexpr float ELEMENT_UPDATE_SHOOTABLE_INTERVAL = 1.0f;
};
