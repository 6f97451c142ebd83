/*
 * Polls the overlay on each update and pops at the first that finds it inactive.
 */
#include "app/states/SocialOverlayState.h"

#include "app/SocialOverlay.h"

void SocialOverlayState::OnUpdate() {
  if (!SocialOverlay::isOverlayActive()) PopSelf();
}
