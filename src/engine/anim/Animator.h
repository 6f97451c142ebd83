#pragma once
// The animator: plays the states of an animator controller on the objects below its own.
//
// Each frame (Animator::UpdateAll, after routines) every live animator advances by the scaled
// frame time: per layer, the playing state's normalised time grows (its integer part counts the
// loops), clip events whose times were crossed fire (every crossing, across loop wraps too),
// a cross-fade that has run its duration ends, the playing state's transitions are tried in
// order when no cross-fade runs (the first whose conditions hold and whose exit time was
// reached starts, consuming the triggers it read), the state behaviours get their update, and
// the clips' keyed values are written, blended by the cross-fade's progress (held values, such
// as sprites and active flags, come from the state with the larger share).
//
// Parameters are typed values declared by the controller (or by code); setters and getters act
// on the first parameter of the name when it has the matching type, otherwise they log a
// warning and do nothing (getters give 0 or false). A trigger stays set until a transition
// consumes it or it is reset.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorParameter.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Sprite;

// What a layer plays: a state's hashes, its normalised time (loops included), its clip length in
// seconds, speed and loop flag. A layer with no state gives zero hashes.
struct AnimatorStateInfo {
  int32_t fullPathHash = 0;
  int32_t shortNameHash = 0;
  float normalizedTime = 0;
  float length = 0;
  float speed = 1;
  bool loop = false;
  // The state's short name or full path is name.
  bool IsName(std::string_view name) const;
};

class Animator : public Component {
 public:
  Animator() = default;
  ~Animator() override;

  // A name's hash, as states are looked up (32-bit FNV-1a).
  static int32_t StringToHash(std::string_view name);

  // Plays a controller from its default states, with its parameters at their defaults.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return m_controller.get(); }
  // Playback rate of every layer.
  float speed = 1;

  // Advances by dt seconds (0 settles the current states without moving time).
  virtual void Evaluate(float dt);

  // Switches at once to a state (by short-name or full-path hash, or by name). layer -1 takes
  // the first layer that has it. A normalised time below 0 (the default) keeps the time of a
  // state that already plays and starts another at 0. An unknown state logs a warning.
  virtual void Play(int32_t stateHash, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity()) {
    Play(StringToHash(stateName), layer, normalizedTime);
  }
  // Cross-fades to a state over a fixed duration in seconds, starting it at normalizedOffset (a
  // value below 0 means 0). A cross-fade already running ends first; a duration of 0 or less,
  // or a fade to the state that plays, switches at once (the latter restarts it).
  virtual void CrossFade(int32_t stateHash, float duration, int layer = -1, float normalizedOffset = 0);
  void CrossFade(std::string_view stateName, float duration, int layer = -1, float normalizedOffset = 0) {
    CrossFade(StringToHash(stateName), duration, layer, normalizedOffset);
  }
  virtual AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The state being faded to; zero hashes while no cross-fade runs.
  virtual AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  virtual bool IsInTransition(int layer) const;
  virtual bool HasState(int layer, int32_t stateHash) const;
  // Back to the default states and parameter values; the keyed objects get the values they had
  // when first bound, and paths are looked up again.
  virtual void Rebind();
  virtual int layerCount() const;

  // The parameters in declaration order.
  const std::vector<AnimatorControllerParameter>& parameters() const { return m_parameters; }
  int parameterCount() const { return static_cast<int>(m_parameters.size()); }
  // Declares a parameter with its default value; a name already declared is left as it is.
  void AddParameter(const AnimatorControllerParameter& parameter);
  void ClearParameters();
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int32_t value);
  int32_t GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // The behaviour instances of that type, in state order.
  template <typename T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (const auto& layer : m_behaviours)
      for (const auto& list : layer)
        for (const auto& b : list)
          if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }

  // Every live animator advances by dt (the engine's frame calls this).
  static void UpdateAll(float dt);

  // Template fields: "controller" (an asset name), "speed".
  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Value {
    float f = 0.0f;
    int32_t i = 0;
    bool b = false;
  };
  struct LayerRun {
    int cur = -1;
    float curTime = 0;
    bool curFresh = true;  // no evaluation yet since it started: events at its start time fire
    int next = -1;
    float nextTime = 0;
    bool nextFresh = true;
    float fadeElapsed = 0;
    float fadeDuration = 0;
    bool enterPending = true;  // the state's OnStateEnter is still due
  };
  struct Target {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    Ref<GameObject> object;
    bool hasDefault = false;
    Vec3 defaultVec;
    std::shared_ptr<Sprite> defaultSprite;
    bool defaultActive = true;
    // This frame's blend.
    float weight = 0;
    Vec3 sum;
    float heldWeight = -1;
    const AnimationCurveKey* held = nullptr;
  };

  int IndexOf(std::string_view name, AnimatorControllerParameterType type) const;
  void ResetParameters();
  int ResolveLayer(int layer, int32_t hash, int& state) const;
  AnimatorStateInfo Info(int layer, int state, float time) const;
  float ClipLength(int layer, int state) const;
  const AnimatorState* StateAt(int layer, int state) const;
  std::vector<StateMachineBehaviour*> BehavioursOf(int layer, int state);
  void EnterState(int layer, int state, int from);
  void ExitState(int layer, int state);
  void StartTransition(int layer, int state, float duration, float offset);
  void FinishTransition(int layer);
  bool FTransitionReady(const AnimatorTransition& t, float prev, float now, bool loop) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  void FireEvents(int layer, int state, float prev, float now, bool fresh);
  void Bind();
  void Unbind(bool restore);
  void Accumulate(int layer, int state, float time, float weight);
  void WritePose();
  void DisableBehaviours();

  std::shared_ptr<const AnimatorController> m_controller;
  std::vector<AnimatorControllerParameter> m_parameters;
  std::vector<Value> m_values;
  std::vector<LayerRun> m_layers;
  // Per layer, per state (then per machine, after the states): the behaviour instances.
  std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> m_behaviours;
  bool m_fBound = false;
  std::vector<Target> m_targets;
  std::vector<std::vector<int>> m_clipTargets;  // per clip, per curve: the target index
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> m_sprites;
  std::set<std::string, std::less<>> m_missingHandlers;
  int m_liveIndex = -1;
};

void RegisterAnimationComponents();

}  // namespace engine
