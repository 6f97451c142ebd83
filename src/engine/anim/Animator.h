#pragma once
// The animator's parameters: a list of named, typed values that states and transitions read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int32_t defaultInt = 0;
  bool defaultBool = false;
};

class Animator {
 public:
  Animator() = default;
  virtual ~Animator() = default;

  // The parameters in declaration order.
  const std::vector<AnimatorControllerParameter>& parameters() const { return m_parameters; }
  int parameterCount() const { return static_cast<int>(m_parameters.size()); }
  // Declares a parameter with its default value; a name already declared is left as it is.
  void AddParameter(const AnimatorControllerParameter& parameter);
  void ClearParameters();

  // Setters and getters act on the first parameter of the name when it has the matching type;
  // otherwise they report a warning in the log and do nothing (getters give 0 or false).
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int32_t value);
  int32_t GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

 private:
  struct Value {
    float f = 0.0f;
    int32_t i = 0;
    bool b = false;
  };
  int IndexOf(std::string_view name, AnimatorControllerParameterType type) const;

  std::vector<AnimatorControllerParameter> m_parameters;
  std::vector<Value> m_values;
};

}  // namespace engine
