/*
 * Builds the single rumble object on first use and keeps its copy of the player's setting current
 * through the options-changed event. Play and SetEnabled do nothing beyond that creation, and
 * Shutdown drops the object until the next call makes a new one.
 */
#include "app/input/Rumble.h"

#include "app/options/Options.h"

#include "data/player/MPlayer.h"
#include "data/records/MData.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&Rumble::Reset);
}  // namespace

std::unique_ptr<Rumble::RumbleImplementation> Rumble::s_rumble;

Rumble::RumbleImplementation& Rumble::Instance() {
  if (!s_rumble) {
    s_rumble = std::make_unique<RumbleImplementation>();
    s_rumble->m_subscription = Options::onOptionsChanged().Subscribe([] { OnOptionsChanged(); });
    s_rumble->m_fSubscribed = true;
    // Takes the first reading without waiting for an event; s_rumble must be set by now, because
    // the handler returns on null.
    OnOptionsChanged();
  }
  return *s_rumble;
}

void Rumble::OnOptionsChanged() {
  if (!s_rumble) return;
  s_rumble->m_fSettingEnabled = MPlayer::instance().rumble();
}

void Rumble::Init() { Instance(); }
void Rumble::SetEnabled(bool) { Instance(); }
void Rumble::Play(const std::string&) { Instance(); }
void Rumble::Play(const std::string&, bool) { Instance(); }

void Rumble::Shutdown() {
  if (!s_rumble) return;
  if (s_rumble->m_fSubscribed) Options::onOptionsChanged().Unsubscribe(s_rumble->m_subscription);
  s_rumble.reset();
}

void Rumble::Reset() { Shutdown(); }
