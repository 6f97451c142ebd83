#pragma once
// An animator controller: parameters, clips and layers of states with transitions, read from a
// JSON file:
//   {
//     "parameters": [{"name": "walk", "type": "bool" | "int" | "float" | "trigger", "default": v}],
//     "clips": [{"name": "idle", "length": 1.0, "loop": true,
//                "curves": [{"path": "arm", "property": "localPosition" | "localEulerAngles" |
//                            "localScale" | "sprite" | "active",
//                            "keys": [{"t": 0, "v": [x, y, z] | "sprite name" | true}]}],
//                "events": [{"t": 0.5, "function": "OnStep", "string": "x" | "int": 1 | "float": 1.5}]}],
//     "layers": [{"name": "Base Layer", "defaultState": "idle",
//                 "states": [state, ...],
//                 "machines": [{"name": "wander", "behaviours": [...], "states": [...], "machines": [...]}],
//                 "transitions": [{"from": "idle", "to": "walk",
//                                  "conditions": [{"parameter": "walk", "mode": "if" | "ifNot" |
//                                                  "greater" | "less" | "equals" | "notEqual",
//                                                  "threshold": 0}],
//                                  "hasExitTime": false, "exitTime": 0.75, "duration": 0.1,
//                                  "offset": 0}]}]
//   }
// A state: {"name": "idle", "clip": "idle", "speed": 1, "loop": true (default: the clip's),
// "behaviours": [{"type": "RegisteredName", <its fields>}]}. A transition's "duration" is in
// seconds and its "offset" is the normalised time at which the next state starts. A state's
// short name is its own name, its full path the layer's and machines' names and its own joined by
// '.'; both are hashed with Animator::StringToHash.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorParameter.h"

namespace engine {

struct AnimatorCondition {
  enum class Mode : int32_t { If, IfNot, Greater, Less, Equals, NotEqual };
  std::string parameter;
  Mode mode = Mode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int destination = -1;  // state index in the layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised
  float duration = 0;  // seconds
  float offset = 0;    // normalised start of the destination
};

// A behaviour as the file describes it; the animator makes the instances.
struct StateMachineBehaviourDesc {
  std::string type;
  std::shared_ptr<const nlohmann::json> fields;
};

struct AnimatorState {
  std::string name;
  int32_t shortNameHash = 0;
  int32_t fullPathHash = 0;
  int clip = -1;  // index into the controller's clips, or none
  float speed = 1;
  bool loop = false;
  std::vector<StateMachineBehaviourDesc> behaviours;
  std::vector<int> machines;  // enclosing sub-state machines, outermost first
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorStateMachine {
  std::string name;
  int32_t fullPathHash = 0;
  std::vector<StateMachineBehaviourDesc> behaviours;
};

struct AnimatorControllerLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateMachine> machines;
  // The state with that short-name or full-path hash, or -1.
  int FindState(int32_t hash) const;
};

class AnimatorController {
 public:
  // The deepest nesting of sub-state machines a file may have; deeper ones are left out with one
  // warning naming the file (reading them recurses once per level).
  static constexpr int MAX_MACHINE_DEPTH = 100;

  // Reads a controller file; none (with the reason in the log) when it is not valid JSON or has
  // no layer with a state. Parts it cannot use (an unknown clip, a transition to a state that
  // does not exist) are left out with a warning.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view text, std::string name);

  // Controllers named in templates are loaded through this (the game installs its loader).
  using Loader = std::function<std::shared_ptr<const AnimatorController>(std::string_view name)>;
  static void SetLoader(Loader loader);
  static std::shared_ptr<const AnimatorController> Load(std::string_view name);

  const std::string& name() const { return m_name; }
  const std::vector<AnimatorControllerParameter>& parameters() const { return m_parameters; }
  const std::vector<AnimationClip>& clips() const { return m_clips; }
  const std::vector<AnimatorControllerLayer>& layers() const { return m_layers; }

 private:
  std::string m_name;
  std::vector<AnimatorControllerParameter> m_parameters;
  std::vector<AnimationClip> m_clips;
  std::vector<AnimatorControllerLayer> m_layers;
};

}  // namespace engine
