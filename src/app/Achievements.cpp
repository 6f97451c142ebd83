/*
 * Drives storefront achievements through a small state machine held in one lazily made object.
 * Public calls record a wish (refresh or store) and run UpdateState, which starts the request once
 * the machine is Ready. The storefront's answers come back through OnStatsReceived and
 * OnStatsStored, which clear the pending flag and run the machine again.
 */
#include "app/Achievements.h"

#include "engine/platform/Storefront.h"
#include "engine/core/Resets.h"

namespace {
// Initialising this constant registers Reset during static initialisation; the value itself is not
// needed.
const bool s_registeredReset = engine::Resets::Register(&Achievements::Reset);
}  // namespace

using State = Achievements::AchievementsImplementation::State;

std::unique_ptr<Achievements::AchievementsImplementation> Achievements::s_ach;

Achievements::AchievementsImplementation& Achievements::Instance() {
  if (!s_ach) s_ach = std::make_unique<AchievementsImplementation>();
  return *s_ach;
}

// With a storefront, a first OnStart goes Nil, Ready, Refreshing and stops there while the request
// is pending. If the request was refused, nothing is pending and the next pass returns to Ready. A
// wanted store goes before a wanted refresh.
void Achievements::AchievementsImplementation::UpdateState() {
  for (int i = 0; i < MAX_STATE_CHANGES; ++i) {
    State next = m_state;
    switch (m_state) {
      case State::Nil:
        next = engine::Storefront::isInitialised() ? State::Ready : State::NoSteam;
        break;
      case State::NoSteam:
        break;
      case State::Refreshing:
        if (!m_fRefreshPending) next = State::Ready;
        break;
      case State::Storing:
        if (!m_fStorePending) next = State::Ready;
        break;
      case State::Ready:
        if (m_fWantsStore)
          next = State::Storing;
        else if (m_fWantsRefresh)
          next = State::Refreshing;
        break;
    }
    if (next == m_state) return;
    SetState(next);
  }
}

void Achievements::AchievementsImplementation::SetState(State state) {
  if (state == m_state) return;
  // Must be tested before m_state is overwritten, since it looks at the state being left.
  if (m_state == State::Nil && engine::Storefront::isInitialised()) {
    m_fStatsReceivedRegistered = true;
    m_fStatsStoredRegistered = true;
  }
  m_state = state;
  if (state == State::Refreshing) {
    m_fWantsRefresh = false;
    if (engine::Storefront::RequestCurrentStats()) m_fRefreshPending = true;
  } else if (state == State::Storing) {
    m_fWantsStore = false;
    if (engine::Storefront::StoreStats()) m_fStorePending = true;
  }
}

void Achievements::AchievementsImplementation::OnStatsReceived(bool ok) {
  m_fRefreshPending = false;
  if (ok) hasRefreshed = true;
  UpdateState();
}

void Achievements::AchievementsImplementation::OnStatsStored() {
  m_fStorePending = false;
  UpdateState();
}

bool Achievements::isReady() {
  State state = Instance().m_state;
  return state == State::NoSteam || state == State::Ready;
}

void Achievements::OnStart() {
  AchievementsImplementation& ach = Instance();
  // A refresh already under way serves this call too, so no second one is queued.
  if (ach.m_state == State::Refreshing) return;
  ach.m_fWantsRefresh = true;
  ach.UpdateState();
}

void Achievements::GiveAchievement(const std::string& key) {
  AchievementsImplementation& ach = Instance();
  if (!engine::Storefront::isInitialised()) return;
  engine::Storefront::SetAchievement(key);
  // The wish is kept if the machine is busy, and the store starts when it is next Ready.
  ach.m_fWantsStore = true;
  ach.UpdateState();
}

int Achievements::HasAchievement(const std::string&) {
  Instance();
  return -1;
}

void Achievements::TakeAchievement(const std::string&) { Instance(); }
void Achievements::ClearAchievements() { Instance(); }
void Achievements::LogAchievements() { Instance(); }
void Achievements::OnShutdown() { Instance(); }
