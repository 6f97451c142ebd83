#pragma once
// Assigns the sorting layers and orders of the world once per frame, late: the depth-sorting
// elements by group, then the self sorters, canvas self sorters and manual sorters. It skips
// frames while the World clock is paused, except the one after ForceUpdateOneTime. One lives in
// the main scene.

#include "engine/core/Component.h"

class DepthSortingManager : public engine::Component {
 public:
  // The next late pass runs even while the World clock is paused, and every element re-collects
  // its renderers in that frame if it needs to.
  static void ForceUpdateOneTime() { s_fForceUpdate = true; }
  static inline bool s_fForceUpdate = false;

  // The late pass (the manager's LateUpdate).
  static void LatePass();

  void LateUpdate() override { LatePass(); }
};
