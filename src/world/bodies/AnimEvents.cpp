/*
 * Fires the configured events as a state's clip time passes them. Entering resets the time and
 * looks up the avatar, each update runs the events between the previous time and the current one,
 * and leaving may clear the face. Without an avatar nothing happens.
 */
#include "world/bodies/AnimEvents.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "world/player/PlayerAvatar.h"

void AnimEvents::Configure(const nlohmann::json& fields) {
  clearAtEnd = fields.value("clearAtEnd", clearAtEnd);
  auto it = fields.find("events");
  // Without an event array the present list is kept.
  if (it == fields.end() || !it->is_array()) return;
  events.clear();
  for (const auto& j : *it) {
    if (!j.is_object()) continue;
    AnimEvent ev;
    ev.time = j.value("time", 0.0f);
    std::string type = j.value("type", std::string("SetExpression"));
    ev.type = type == "ClearExpression" ? EventType::ClearExpression : EventType::SetExpression;
    ev.stringParameter = j.value("stringParameter", std::string());
    ev.intParemeter = j.value("intParemeter", 0);
    events.push_back(std::move(ev));
  }
}

void AnimEvents::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // Lies before time 0, so an event at 0 runs on the first update.
  m_tPrev = -1;
  m_avatar.reset(animator.GetComponent<PlayerAvatar>());
}

void AnimEvents::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
  float t = state.length * (state.normalizedTime - std::floor(state.normalizedTime));
  // The clip has looped: going from 1.9 to 0.1 runs events at 1.95 and at 0.05.
  if (t < m_tPrev) {
    for (const AnimEvent& ev : events)
      if (ev.time <= t || ev.time > m_tPrev) Run(ev);
  } else {
    for (const AnimEvent& ev : events)
      if (ev.time > m_tPrev && ev.time <= t) Run(ev);
  }
  m_tPrev = t;
}

void AnimEvents::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  PlayerAvatar* avatar = m_avatar.get();
  if (!clearAtEnd || !avatar) return;
  // Only a set event already passed calls for clearing.
  for (const AnimEvent& ev : events)
    if (ev.type == EventType::SetExpression && ev.time < m_tPrev) avatar->ClearAnimFace();
}

void AnimEvents::Run(const AnimEvent& ev) {
  PlayerAvatar* avatar = m_avatar.get();
  if (!avatar) return;
  if (ev.type == EventType::SetExpression)
    avatar->SetAnimFace(ev.stringParameter);
  else
    avatar->ClearAnimFace();
}
