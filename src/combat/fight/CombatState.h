#pragma once
// The game state "combat": pushed behind a zero delay that fades the interface, it asks for the
// fight's area, and once that area has loaded it makes the combat manager under the interface
// root and hands it every frame. The whole fight runs at the combat speed (World clock ratio and
// audio rate). When the manager reports the outcome it pushes a zero delay that pops it and has
// the area run the win or lose label after the return. A data reload destroys the manager and
// starts the fight again from the description once the area has reloaded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/states/GameState.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class CombatManager;
enum class CombatResult : int32_t;
class MWaa;

class CombatState : public GameState {
 public:
  static constexpr const char* NAME = "combat";
  static constexpr int EXTRA_UI_FADE_TICKS = 5;

  enum class State : int32_t { Nil = 0, Pushed = 1, Started = 2, WaitForWaaReload = 3, Ended = 4, Popped = 5 };

  static inline CombatState* s_combatstate = nullptr;

  CombatState();
  ~CombatState() override;

  // A combat state is registered and has neither ended nor been popped.
  static bool isActive();
  bool isEnding() const { return m_state == State::Ended || m_state == State::Popped; }
  State state() const { return m_state; }
  CombatManager* combat() const;
  static void ForceSurrender();

  bool FTryGetWaareq(WaaRequest& waareq) override;
  void OnPush() override;
  void OnEnter() override;
  void OnUpdate() override;
  void OnPop() override;
  void OnClose() override;

  void OnWaaLoaded();
  void OnWaaReloading();
  void OnCompleteCombat(CombatResult result);

  static void ResetStatics() { s_combatstate = nullptr; }

 private:
  void UpdateClockRatio();
  void DestroyManager();
  void End(const std::optional<std::string>& script, const std::optional<std::string>& state);

  State m_state = State::Nil;
  engine::Ref<CombatManager> m_combat;
  engine::Subscription m_subLoaded, m_subReloading;
  int m_tokenComplete = 0;
  int32_t m_uid;
};
