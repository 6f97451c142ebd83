#pragma once
// A transition named "delay": after a delay on the Dialog clock (and, when asked, once the
// interface cover is fully on) it removes whatever was pushed above it and itself, then pushes
// the held state or runs the held action.

#include <functional>
#include <memory>

#include "app/states/GameState.h"

class DelayState : public GameState {
 public:
  static constexpr const char* NAME = "delay";

  DelayState(std::shared_ptr<GameState> stateToPush, float dT, bool fFadeUI);
  DelayState(std::function<void()> action, float dT, bool fFadeUI);

  void OnEnter() override;
  void OnUpdate() override;

 private:
  std::shared_ptr<GameState> m_stateToPush;
  std::function<void()> m_action;
  float m_dT;
  double m_tEnd = 0;
};
