#include "engine/anim/Animator.h"

#include "engine/Log.h"

namespace engine {

void Animator::AddParameter(const AnimatorControllerParameter& parameter) {
  for (const auto& p : m_parameters)
    if (p.name == parameter.name) return;
  m_parameters.push_back(parameter);
  Value v;
  v.f = parameter.defaultFloat;
  v.i = parameter.defaultInt;
  v.b = parameter.defaultBool;
  if (parameter.type == AnimatorControllerParameterType::Trigger) v.b = false;
  m_values.push_back(v);
}

void Animator::ClearParameters() {
  m_parameters.clear();
  m_values.clear();
}

int Animator::IndexOf(std::string_view name, AnimatorControllerParameterType type) const {
  for (size_t i = 0; i < m_parameters.size(); ++i) {
    if (m_parameters[i].name != name) continue;
    if (m_parameters[i].type == type) return static_cast<int>(i);
    break;
  }
  Log::Warning("Animator parameter '" + std::string(name) + "' does not exist with the requested type.");
  return -1;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = IndexOf(name, AnimatorControllerParameterType::Float); i >= 0) m_values[static_cast<size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  int i = IndexOf(name, AnimatorControllerParameterType::Float);
  return i >= 0 ? m_values[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
  if (int i = IndexOf(name, AnimatorControllerParameterType::Int); i >= 0) m_values[static_cast<size_t>(i)].i = value;
}
int32_t Animator::GetInteger(std::string_view name) const {
  int i = IndexOf(name, AnimatorControllerParameterType::Int);
  return i >= 0 ? m_values[static_cast<size_t>(i)].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = IndexOf(name, AnimatorControllerParameterType::Bool); i >= 0) m_values[static_cast<size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  int i = IndexOf(name, AnimatorControllerParameterType::Bool);
  return i >= 0 && m_values[static_cast<size_t>(i)].b;
}
void Animator::SetTrigger(std::string_view name) {
  if (int i = IndexOf(name, AnimatorControllerParameterType::Trigger); i >= 0) m_values[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = IndexOf(name, AnimatorControllerParameterType::Trigger); i >= 0) m_values[static_cast<size_t>(i)].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  int i = IndexOf(name, AnimatorControllerParameterType::Trigger);
  return i >= 0 && m_values[static_cast<size_t>(i)].b;
}

}  // namespace engine
