/*
 * Holds one shared overlay record, made by whichever accessor runs first; after Reset the next
 * call makes a fresh, inactive one.
 */
#include "app/SocialOverlay.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&SocialOverlay::Reset);
}  // namespace

std::unique_ptr<SocialOverlay::SocialOverlayImplementation> SocialOverlay::s_so;

SocialOverlay::SocialOverlayImplementation& SocialOverlay::Instance() {
  if (!s_so) s_so = std::make_unique<SocialOverlayImplementation>();
  return *s_so;
}

bool SocialOverlay::isOverlayActive() { return Instance().isOverlayActive; }
void SocialOverlay::OnStart() { Instance(); }
// Leaves the record alive; Reset is what frees it.
void SocialOverlay::OnShutdown() { Instance(); }
