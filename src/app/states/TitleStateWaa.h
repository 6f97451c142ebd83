#pragma once
// The title: the title screen over the title area, whose shot signs open a new game, continue,
// the saved-game list, the options or quit. The title area loads again whenever the number of
// saves changes between none, one and several.

#include <cstdint>
#include <string>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class TitleStateWaa : public GameState {
 public:
  static constexpr const char* NAME = "title_waa";
  static constexpr float SIGN_BUTTON_DELAY = 0.5f;
  static constexpr const char* TITLE_WAA = "title_screen";
  static constexpr const char* TITLE_SCREEN_TEMPLATE = "prefabs/ui/title_screen";

  enum class State : int32_t { Nil = 0, Ready = 1, Popped = 2 };

  TitleStateWaa();
  ~TitleStateWaa() override;

  [[nodiscard]] bool FTryGetWaareq(WaaRequest& waareq) override;
  void OnPush() override;
  void OnEnter() override;
  void OnUpdate() override;
  void OnPop() override;

  void OnButton(const std::string& text);
  void TryContinue(float dTDelay);
  void OnShootAnything();

  State state_() const { return m_state; }
  int32_t uidWaareq() const { return m_uidWaareq; }
  engine::GameObject* titleScreen() const { return m_gobjUI.get(); }

 private:
  void SetState(State state);

  State m_state = State::Nil;
  engine::Ref<engine::GameObject> m_gobjUI;
  engine::Ref<engine::GameObject> m_gobjReticle;
  int32_t m_cSave = -1;
  int32_t m_uidWaareq = 0;
  int m_tokenShoot = 0;
  int m_tokenSign = 0;
};
