#include "app/Platform.h"

#include "app/Achievements.h"
#include "app/input/Rumble.h"
#include "app/SocialOverlay.h"

// The storefront binding needs no manager object here: engine::Storefront is static.
void Platform::OnStart() {
  Achievements::OnStart();
  SocialOverlay::OnStart();
  Rumble::Init();
}

void Platform::OnShutdown() { Rumble::Shutdown(); }
