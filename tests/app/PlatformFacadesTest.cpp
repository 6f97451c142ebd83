// The platform-service facades without a storefront: they start, answer as "not there" and never
// fail their callers.

#include <gtest/gtest.h>

#include "app/Achievements.h"
#include "app/Platform.h"
#include "app/input/Rumble.h"
#include "app/SocialOverlay.h"
#include "app/options/Options.h"
#include "app/Tracking.h"
#include "data/player/MPlayer.h"
#include "app/UserInfo.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"

namespace {
// The fixture has no set-up or tear-down, so the tests work on the facades' static instances
// directly. Nothing here resets what a test leaves in them, so each test starts or sets by hand
// the state it depends on.
class PlatformFacades : public ::testing::Test {};
}  // namespace

TEST_F(PlatformFacades, StartUpSettlesWithoutAStorefront) {
  Platform::OnStart();
  ASSERT_TRUE(Achievements::s_ach);
  EXPECT_EQ(Achievements::s_ach->m_state, Achievements::AchievementsImplementation::State::NoSteam);
  // Without a storefront the state settles in NoSteam, and that still counts as ready, so a caller
  // waiting on isReady() is not held up.
  EXPECT_TRUE(Achievements::isReady());
  EXPECT_FALSE(Achievements::s_ach->m_fStatsReceivedRegistered);
  EXPECT_TRUE(SocialOverlay::s_so);
  EXPECT_FALSE(SocialOverlay::isOverlayActive());
  EXPECT_TRUE(Rumble::s_rumble);
  Platform::OnUpdate();
  Platform::OnShutdown();
  EXPECT_FALSE(Rumble::s_rumble);
}

TEST_F(PlatformFacades, AchievementsChangeNothing) {
  Achievements::OnStart();
  Achievements::GiveAchievement("first_blood");
  EXPECT_EQ(Achievements::s_ach->m_state, Achievements::AchievementsImplementation::State::NoSteam);
  // A request made in NoSteam is dropped, not queued: the store flag stays clear.
  EXPECT_FALSE(Achievements::s_ach->m_fWantsStore);
  // The answer is -1 even for the name just given, so callers have to treat it as a third result
  // beside yes and no.
  EXPECT_EQ(Achievements::HasAchievement("first_blood"), -1);
  EXPECT_EQ(Achievements::HasAchievement("anything"), -1);
  Achievements::TakeAchievement("first_blood");
  Achievements::ClearAchievements();
  Achievements::LogAchievements();
  Achievements::OnShutdown();
  EXPECT_TRUE(Achievements::isReady());
}

TEST_F(PlatformFacades, AchievementStateMachineFollowsRequestsAndCallbacks) {
  // Driven by hand from Ready, as a storefront's callbacks would.
  using State = Achievements::AchievementsImplementation::State;
  auto& ach = Achievements::Instance();
  ach.m_state = State::Ready;
  // Both wishes are set together, so one UpdateState call has to carry on past its first
  // transition and clear both flags.
  ach.m_fWantsStore = true;
  ach.m_fWantsRefresh = true;
  ach.UpdateState();
  // The storefront refuses both requests, so nothing is pending and the machine comes back to
  // Ready after passing through Storing and Refreshing.
  EXPECT_EQ(ach.m_state, State::Ready);
  EXPECT_FALSE(ach.m_fWantsStore);
  EXPECT_FALSE(ach.m_fWantsRefresh);

  ach.m_state = State::Refreshing;
  // A pending refresh holds the machine in Refreshing: UpdateState alone must not leave it.
  ach.m_fRefreshPending = true;
  ach.UpdateState();
  EXPECT_EQ(ach.m_state, State::Refreshing);
  // The callback itself moves the state on to Ready, with no further UpdateState call from here.
  ach.OnStatsReceived(true);
  EXPECT_EQ(ach.m_state, State::Ready);
  EXPECT_TRUE(ach.hasRefreshed);

  ach.m_state = State::Storing;
  ach.m_fStorePending = true;
  ach.OnStatsStored();
  EXPECT_EQ(ach.m_state, State::Ready);
}

TEST_F(PlatformFacades, RumbleIsUnavailableAndFollowsTheOptionsEvent) {
  engine::Event<>& optionsChanged = Options::onOptionsChanged();
  EXPECT_FALSE(Rumble::isAvailable());
  EXPECT_FALSE(Rumble::isEnabled());
  Rumble::Play("gunshot");
  Rumble::Play("gunshot", true);
  Rumble::SetEnabled(true);
  Rumble::StopAll();
  // Five Rumble calls that act or query have run by now, yet the event holds a single listener.
  EXPECT_EQ(optionsChanged.size(), 1u);
  MPlayer::instance().rumble(false);
  optionsChanged.Invoke();
  EXPECT_FALSE(Rumble::Instance().m_fSettingEnabled);  // the setting is read again
  // Shutdown has to take the listener off the event too, or a later Invoke would still call it.
  Rumble::Shutdown();
  EXPECT_TRUE(optionsChanged.empty());
  Rumble::Shutdown();  // nothing left to drop
  EXPECT_TRUE(optionsChanged.empty());
}

TEST_F(PlatformFacades, TrackingAndUserInfoReportNothing) {
  Tracking::Log("kills", 3);
  ASSERT_NE(Tracking::s_tracking, nullptr);
  EXPECT_EQ(Tracking::s_tracking->gameObject().name(), "tracking");
  // The call creates the tracking object but keeps no line of what was logged.
  EXPECT_TRUE(Tracking::s_tracking->m_aryStrLog.empty());
  Tracking::Log("kills", 4);
  EXPECT_EQ(engine::GameObject::Find("tracking"), &Tracking::s_tracking->gameObject());
  EXPECT_EQ(UserInfo::StrUserID(), "unknown-steam-user");
}
