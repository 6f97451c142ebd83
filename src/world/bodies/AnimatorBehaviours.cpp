/*
 * Turns the entering, updating and leaving of animator states into changes of animator integers
 * and triggers. Configure copies tunable values from JSON over the defaults, and the state
 * callbacks then act on them. The behaviours don't call one another: they meet through shared
 * animator parameters such as "is_idle" and "__randomness", so a callback that raises or replaces
 * a value relies on a later one to undo it.
 */
#include "world/bodies/AnimatorBehaviours.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/ClockState.h"
#include "data/ExtensionMethodsAnimator.h"
#include "engine/Random.h"
#include "engine/anim/Animator.h"

namespace {

double WorldTime() { return ClockState::T(ClockState::Clock::World); }

// A missing field or one of the wrong JSON type leaves value as it was, so the class default
// survives. A fractional number read into an integer is cut: 2.9 gives 2.
template <typename T>
void Read(const nlohmann::json& fields, const char* name, T& value) {
  auto it = fields.find(name);
  if (it == fields.end()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) value = it->get<std::string>();
  } else {
    if (it->is_number()) value = it->get<T>();
  }
}

bool FHasTrigger(const engine::Animator& animator, const std::string& name) {
  for (const auto& p : animator.parameters())
    if (p.name == name) return p.type == engine::AnimatorControllerParameterType::Trigger;
  return false;
}

}  // namespace

void IdleAnimation::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (m_fPushed) return;
  m_fPushed = true;
  ExtensionMethods::SetIntegerSafe(&animator, "is_idle", ExtensionMethods::GetIntegerSafe(&animator, "is_idle", 0) + 1);
}

void IdleAnimation::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) {
  // Uncounts as soon as a blend to another state begins instead of waiting for the exit. A
  // transition back to the same state keeps the count, and m_fPushed makes the later exit do
  // nothing.
  if (m_fPushed && animator.IsInTransition(layer) &&
      animator.GetNextAnimatorStateInfo(layer).fullPathHash != state.fullPathHash)
    Uncount(animator);
}

void IdleAnimation::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) { Uncount(animator); }

void IdleAnimation::Uncount(engine::Animator& animator) {
  if (!m_fPushed) return;
  m_fPushed = false;
  int32_t n = ExtensionMethods::GetIntegerSafe(&animator, "is_idle", 0);
  ExtensionMethods::SetIntegerSafe(&animator, "is_idle", std::max(0, n - 1));
}

// Ids start at 1, so the fallback 0 in OnStateExit can't match one.
MoveAnimation::MoveAnimation() : m_nId(++s_nIdLast) {}

void MoveAnimation::Configure(const nlohmann::json& fields) { Read(fields, "moveSpeed", moveSpeed); }

void MoveAnimation::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  m_nMoveSpeedPrev = ExtensionMethods::GetIntegerSafe(&animator, "move_speed", 0);
  ExtensionMethods::SetIntegerSafe(&animator, "move_speed_id", m_nId);
  ExtensionMethods::SetIntegerSafe(&animator, "move_speed", moveSpeed);
}

void MoveAnimation::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // If a second move state entered during the blend, "move_speed_id" holds its id, say 2 against
  // this 1, and its speed must stay.
  if (ExtensionMethods::GetIntegerSafe(&animator, "move_speed_id", 0) == m_nId)
    ExtensionMethods::SetIntegerSafe(&animator, "move_speed", m_nMoveSpeedPrev);
}

void FidgetWander::Configure(const nlohmann::json& fields) {
  Read(fields, "minIdleTime", minIdleTime);
  Read(fields, "maxIdleTime", maxIdleTime);
}

void FidgetWander::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  m_tFidgetNext = WorldTime() + engine::Random::Range(minIdleTime, maxIdleTime);
}

void FidgetWander::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // A negative time means the fidget has fired, or no state was entered yet.
  if (m_tFidgetNext < 0 || WorldTime() < m_tFidgetNext) return;
  m_tFidgetNext = -1;
  ExtensionMethods::SetTriggerSafe(&animator, "fidget");
  ExtensionMethods::SetIntegerSafe(&animator, "__randomness", engine::Random::Range(0, 100));
}

void AnimWander::Configure(const nlohmann::json& fields) { Read(fields, "minimumRerollTime", minimumRerollTime); }

void AnimWander::OnStateMachineEnter(engine::Animator& animator, int32_t) {
  double now = WorldTime();
  // With a last reroll at 98 and a minimum of 5, entering at 100 keeps the old number.
  if (now - lastRerollTime < minimumRerollTime) return;
  lastRerollTime = now;
  ExtensionMethods::SetIntegerSafe(&animator, "__randomness", engine::Random::Range(1, 101));
}

void ClearTrigger::Configure(const nlohmann::json& fields) { Read(fields, "triggerName", triggerName); }

void ClearTrigger::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (!triggerName.empty() && FHasTrigger(animator, triggerName)) animator.ResetTrigger(triggerName);
}

void AnimControllerNotifier::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
  if (handleExitState) handleExitState(state.shortNameHash);
}
