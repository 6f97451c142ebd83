#pragma once
// The demo edition's inactivity prompt: asks whether to keep playing and counts down on real
// time; without an answer it returns to the title after just under 11 seconds.

#include <string>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class DemoTimeoutState : public GameState {
 public:
  static constexpr const char* NAME = "demo_timeout";
  static constexpr float TIMEOUT_TIMEOUT = 10.999999f;
  static constexpr const char* TITLE = "Keep playing?";
  static constexpr const char* MESSAGE =
      "Select 'Yes' to continue playing. The game will return to the title screen in {0} seconds.";
  static constexpr const char* YES = "Yes";
  static constexpr const char* NO = "No";

  DemoTimeoutState();

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;
  void OnConfirm(bool fYes);

  // The message with the whole seconds left.
  std::string StrMessage() const;
  float elapsed() const { return m_dTAccum; }

 private:
  std::string m_strTitle = TITLE;
  std::string m_strMessage = MESSAGE;
  std::string m_strYes = YES;
  std::string m_strNo = NO;
  engine::Ref<engine::GameObject> m_confirm;
  float m_dTAccum = 0;
};
