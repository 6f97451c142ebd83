#pragma once
// Small state behaviours of body animators: they count idle states, set the walking speed of move
// states, start random fidgets, reroll the randomness of wander machines, clear triggers and tell
// of state exits. The animator assets decide where they sit.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/anim/StateMachineBehaviour.h"

// Counts the idle states the animator is in ("is_idle"), which the body reads as an idle animator.
class IdleAnimation : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  bool pushed() const { return m_fPushed; }

 private:
  void Uncount(engine::Animator& animator);
  bool m_fPushed = false;
};

// The walking speed of a move state ("move_speed"), restored on exit unless a later move state
// has taken over ("move_speed_id").
class MoveAnimation : public engine::StateMachineBehaviour {
 public:
  int32_t moveSpeed = 256;

  MoveAnimation();
  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  int32_t id() const { return m_nId; }

 private:
  static inline int32_t s_nIdLast = 0;
  int32_t m_nId = 0;
  int32_t m_nMoveSpeedPrev = 0;
};

// Fires "fidget" once after a random idle time, with a new "__randomness" from 0 to 99.
class FidgetWander : public engine::StateMachineBehaviour {
 public:
  float minIdleTime = 5;
  float maxIdleTime = 10;

  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  double fidgetNext() const { return m_tFidgetNext; }

 private:
  double m_tFidgetNext = -1;
};

// On entering its sub-state machine, at most once per minimumRerollTime, sets "__randomness" to
// a random integer from 1 to 100.
class AnimWander : public engine::StateMachineBehaviour {
 public:
  float minimumRerollTime = 0;
  double lastRerollTime = 0;

  void Configure(const nlohmann::json& fields) override;
  void OnStateMachineEnter(engine::Animator& animator, int32_t stateMachinePathHash) override;
};

// Resets a trigger when its state starts.
class ClearTrigger : public engine::StateMachineBehaviour {
 public:
  std::string triggerName;

  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

// Calls handleExitState with the short-name hash of the state it leaves.
class AnimControllerNotifier : public engine::StateMachineBehaviour {
 public:
  std::function<void(int32_t)> handleExitState;

  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};
