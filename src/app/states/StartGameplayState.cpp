#include "app/states/StartGameplayState.h"

#include "app/Gulchward.h"

void StartGameplayState::OnUpdate() {
  // Copied first: starting gameplay drops this state.
  std::string strGame = m_strGame;
  if (Gulchward::instance) Gulchward::instance->StartGameplay(strGame);
}
