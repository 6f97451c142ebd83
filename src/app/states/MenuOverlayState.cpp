/*
 * Forwards each update to the main component's static menu-key handler and keeps no state.
 */
#include "app/states/MenuOverlayState.h"

#include "app/Gulchward.h"

void MenuOverlayState::OnUpdate() {
  Gulchward::HandleMenuKeys();
}
