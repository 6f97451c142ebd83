#pragma once
// Behaviours attached to animator states (or to a sub-state machine, where they also hear the
// states inside it). The animator makes one instance per state per animator from the
// controller's description (a registered type name and its fields) and calls it:
//   OnStateEnter         when the state starts (at the start of a cross-fade into it)
//   OnStateUpdate        on every evaluation while the state plays, the entering one included
//   OnStateExit          when the state ends (at the end of a cross-fade out of it)
//   OnStateMachineEnter  (sub-state machines) when a state inside it is entered from outside
//   OnDisable            when the animator is disabled or destroyed
// Instances keep their fields for the animator's whole life.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;

  // Applies the fields given in the controller file (an object; unknown names are ignored).
  virtual void Configure(const nlohmann::json& /*fields*/) {}

  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
  virtual void OnStateMachineEnter(Animator& /*animator*/, int32_t /*stateMachinePathHash*/) {}
  virtual void OnDisable() {}
};

// Behaviour types by the names controller files use.
class StateMachineBehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  template <typename T>
  static void Register(std::string name) {
    RegisterFactory(std::move(name), [] { return std::unique_ptr<StateMachineBehaviour>(new T()); });
  }
  static void RegisterFactory(std::string name, Factory factory);
  // A new behaviour of that type; none when the name is not registered.
  static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
  // The registered names, sorted.
  static std::vector<std::string> Names();
};

}  // namespace engine
