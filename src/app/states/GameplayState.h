#pragma once
// Gameplay: loads the save, places the player controller and the gameplay trays, supplies the
// pending teleport as the area request, and on pop autosaves and clears the player record. A save
// that does not load takes the player back to the title with an apology.

#include <optional>
#include <string>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class GameplayState : public GameState {
 public:
  static constexpr const char* NAME = "gameplay";

  GameplayState() : GameplayState(std::nullopt) {}
  explicit GameplayState(std::optional<std::string> strSave);

  // The area id of the pending teleport request (read by the save system).
  static std::optional<std::string> strWaaRestore();

  [[nodiscard]] bool FTryGetWaareq(WaaRequest& waareq) override;
  void OnPush() override;
  void OnUpdate() override;
  void OnExit() override;
  void OnPop() override;

  bool loadFailed() const { return m_fLoadFailed; }
  engine::GameObject* player() const { return m_player.get(); }

 private:
  std::optional<std::string> m_strSave;
  engine::Ref<engine::GameObject> m_gobjOverlay;
  engine::Ref<engine::GameObject> m_gobjEffects;
  engine::Ref<engine::GameObject> m_player;
  bool m_fLoadFailed = false;
};
