#pragma once
// Achievements and user statistics of the storefront. Without a storefront (always, here) the
// facade settles in the NoSteam state and every request does nothing.

#include <memory>
#include <string>

class Achievements {
 public:
  static constexpr const char* LOG_PREFIX = "[steam achievements] ";

  class AchievementsImplementation {
   public:
    enum class State { Nil = 0, NoSteam = 1, Refreshing = 2, Storing = 3, Ready = 4 };
    static constexpr int MAX_STATE_CHANGES = 100;

    State m_state = State::Nil;
    // The storefront callbacks (statistics received, statistics stored); registered only when
    // the storefront is initialised.
    bool m_fStatsReceivedRegistered = false;
    bool m_fStatsStoredRegistered = false;
    bool m_fWantsRefresh = false;
    bool m_fRefreshPending = false;
    bool m_fWantsStore = false;
    bool m_fStorePending = false;
    bool hasRefreshed = false;

    // Runs the state machine until the state stops changing (at most MAX_STATE_CHANGES steps).
    void UpdateState();
    void SetState(State state);
    void OnStatsReceived(bool ok);
    void OnStatsStored();
  };

  static std::unique_ptr<AchievementsImplementation> s_ach;

  static bool isReady();
  static void OnStart();
  static void GiveAchievement(const std::string& key);
  // Neither yes nor no without a storefront: -1 (the three-valued Nil).
  static int HasAchievement(const std::string& key);
  static void TakeAchievement(const std::string& key);
  static void ClearAchievements();
  static void LogAchievements();
  static void OnShutdown();

  // The implementation, made on first use.
  static AchievementsImplementation& Instance();
  static void Reset() { s_ach.reset(); }
};
