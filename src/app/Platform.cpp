#include "app/Platform.h"

#include "app/Achievements.h"
#include "app/input/Rumble.h"
#include "app/options/VideoOptions.h"
#include "app/SocialOverlay.h"

// The storefront binding needs no manager object here: engine::Storefront is static.
void Platform::OnStart() {
  Achievements::OnStart();
  SocialOverlay::OnStart();
  Rumble::Init();
  // The stored vertical-sync choice reaches the renderer before the first picture.
  VideoOptions::RestoreVsync();
}

void Platform::OnShutdown() { Rumble::Shutdown(); }
