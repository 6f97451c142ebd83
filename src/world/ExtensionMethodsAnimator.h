#pragma once
// Animator parameter access that never touches a parameter missing or of another type.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"

namespace ExtensionMethods {

using AnimatorParameters = std::vector<engine::AnimatorControllerParameter>;

// In each, parameters is the animator's parameter list when the caller has it already (none: ask
// the animator). The first parameter of the name decides; a missing animator does nothing.
void SetBoolSafe(engine::Animator* animator, std::string_view name, bool value,
                 const AnimatorParameters* parameters = nullptr);
bool GetBoolSafe(const engine::Animator* animator, std::string_view name, bool def,
                 const AnimatorParameters* parameters = nullptr);
void SetIntegerSafe(engine::Animator* animator, std::string_view name, int32_t value,
                    const AnimatorParameters* parameters = nullptr);
int32_t GetIntegerSafe(const engine::Animator* animator, std::string_view name, int32_t def,
                       const AnimatorParameters* parameters = nullptr);
void SetTriggerSafe(engine::Animator* animator, std::string_view name, const AnimatorParameters* parameters = nullptr);

}  // namespace ExtensionMethods
