/*
 * Wraps animator parameter access in a check by FHas of the parameter's name and type. When the
 * check fails, setters do nothing and getters return the caller's default. FHas is also the only
 * null check, so each function must call it before it touches the animator.
 */
#include "world/ExtensionMethodsAnimator.h"

namespace ExtensionMethods {

namespace {
using Type = engine::AnimatorControllerParameterType;

// Whether the first parameter of the name has the type.
bool FHas(const engine::Animator* animator, std::string_view name, Type type, const AnimatorParameters* parameters) {
  // The search stops at the first matching name: if a Float and then a Bool share a name, a Bool
  // request fails. A list supplied by the caller is used as it is, so it must belong to this
  // animator.
  if (!animator) return false;
  const AnimatorParameters& list = parameters ? *parameters : animator->parameters();
  for (const auto& p : list)
    if (p.name == name) return p.type == type;
  return false;
}
}  // namespace

void SetBoolSafe(engine::Animator* animator, std::string_view name, bool value, const AnimatorParameters* parameters) {
  if (FHas(animator, name, Type::Bool, parameters)) animator->SetBool(name, value);
}

bool GetBoolSafe(const engine::Animator* animator, std::string_view name, bool def, const AnimatorParameters* parameters) {
  return FHas(animator, name, Type::Bool, parameters) ? animator->GetBool(name) : def;
}

void SetIntegerSafe(engine::Animator* animator, std::string_view name, int32_t value,
                    const AnimatorParameters* parameters) {
  if (FHas(animator, name, Type::Int, parameters)) animator->SetInteger(name, value);
}

int32_t GetIntegerSafe(const engine::Animator* animator, std::string_view name, int32_t def,
                       const AnimatorParameters* parameters) {
  return FHas(animator, name, Type::Int, parameters) ? animator->GetInteger(name) : def;
}

void SetTriggerSafe(engine::Animator* animator, std::string_view name, const AnimatorParameters* parameters) {
  if (FHas(animator, name, Type::Trigger, parameters)) animator->SetTrigger(name);
}

}  // namespace ExtensionMethods
