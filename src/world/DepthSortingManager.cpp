#include "world/DepthSortingManager.h"

#include "app/ClockState.h"
#include "world/CanvasSelfDepthSorter.h"
#include "world/DepthSortingElement.h"
#include "world/ManualDepthSorter.h"
#include "world/SelfDepthSorter.h"

void DepthSortingManager::LatePass() {
  bool run = s_fForceUpdate || !ClockState::IsPaused(ClockState::Clock::World);
  // Elements that have not had their late step yet take it now, while a forced pass still shows.
  DepthSortingElement::LateUpdateAll();
  s_fForceUpdate = false;
  if (!run) return;
  DepthSortingElement::UpdateAll();
  SelfDepthSorter::UpdateAll();
  CanvasSelfDepthSorter::UpdateAll();
  ManualDepthSorter::UpdateAll();
}
