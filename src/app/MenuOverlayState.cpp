/*
 * Forwards each update to the shared menu-key handler, when one is set.
 */
#include "app/MenuOverlayState.h"

void MenuOverlayState::OnUpdate() {
  if (s_handleMenuKeys) s_handleMenuKeys();
}
