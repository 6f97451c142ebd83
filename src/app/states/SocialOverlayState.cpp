#include "app/SocialOverlayState.h"

#include "app/SocialOverlay.h"

void SocialOverlayState::OnUpdate() {
  if (!SocialOverlay::isOverlayActive()) PopSelf();
}
