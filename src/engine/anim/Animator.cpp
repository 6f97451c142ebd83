/*
 * Plays an animator controller on a game object and its children. UpdateAll calls Evaluate on the
 * enabled animators; Evaluate binds the curves to their objects on first use, advances each
 * layer's state and any fade, fires clip events, calls state behaviours, and then blends and
 * writes the pose. SetController builds the layer runs and behaviour lists that the rest indexes
 * into. State times are normalised, so 1 means one clip length. Event handlers and behaviours may
 * switch states or destroy the animator, which is why Evaluate reads its state again and tests a
 * Ref to itself after calling out.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/anim/SpriteRig.h"
#include "engine/anim/SpriteRigControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

// Loads a controller by name for asset fields of this pointer type. A null result counts as
// failure, and out has already been overwritten by then.
template <>
struct AssetLoader<std::shared_ptr<const AnimatorController>> {
  static bool Load(const std::string& name, std::shared_ptr<const AnimatorController>& out) {
    out = AnimatorController::Load(name);
    return out != nullptr;
  }
};

namespace {

// The enabled animators, in the order they were enabled. Each one stores its own position in
// m_liveIndex, so a removal has to renumber those behind it.
std::vector<Animator*>& Live() {
  static std::vector<Animator*> live;
  return live;
}

// Loops crossed in one step are bounded, so a huge step cannot stall the frame.
constexpr int MAX_EVENT_LOOPS = 1000;

}  // namespace

// Accepts the short name or the full path, by hash. A hash of zero is refused, so it cannot match
// an info whose hashes are zero.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  int32_t h = Animator::StringToHash(name);
  return h != 0 && (h == shortNameHash || h == fullPathHash);
}

// The 32-bit FNV-1a hash: XOR first, then multiply, with unsigned wrap-around. Bytes are read as
// unsigned char, so characters outside ASCII hash alike whether char is signed or not.
int32_t Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

// An animator destroyed while still listed takes itself out, or UpdateAll would meet a dangling
// pointer.
Animator::~Animator() {
  if (m_liveIndex >= 0) {
    auto& live = Live();
    live.erase(live.begin() + m_liveIndex);
    // After erasing index 1 of four, the former 2 and 3 become 1 and 2.
    for (size_t i = static_cast<size_t>(m_liveIndex); i < live.size(); ++i) live[i]->m_liveIndex = static_cast<int>(i);
  }
}

// ---- parameters ----

void Animator::AddParameter(const AnimatorControllerParameter& parameter) {
  // The first definition of a name wins, and its current value is kept.
  for (const auto& p : m_parameters)
    if (p.name == parameter.name) return;
  m_parameters.push_back(parameter);
  Value v;
  v.f = parameter.defaultFloat;
  v.i = parameter.defaultInt;
  // A trigger starts unset, whatever default the parameter carries.
  v.b = parameter.type == AnimatorControllerParameterType::Trigger ? false : parameter.defaultBool;
  // m_values[i] belongs to m_parameters[i]; both vectors must grow and be cleared together.
  m_values.push_back(v);
}

void Animator::ClearParameters() {
  m_parameters.clear();
  m_values.clear();
}

// Returns to the controller's defaults. Parameters added by hand that the controller lacks are
// dropped.
void Animator::ResetParameters() {
  ClearParameters();
  if (m_controller)
    for (const auto& p : m_controller->parameters()) AddParameter(p);
}

// The lookup behind the setters and getters. On -1 a setter changes nothing and a getter returns
// zero or false.
int Animator::IndexOf(std::string_view name, AnimatorControllerParameterType type) const {
  for (size_t i = 0; i < m_parameters.size(); ++i) {
    if (m_parameters[i].name != name) continue;
    if (m_parameters[i].type == type) return static_cast<int>(i);
    // Names are unique, so a match of the wrong type ends the search.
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
// The trigger stays set until a transition that tests it is taken, ResetTrigger clears it, or the
// parameters are reset.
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

// ---- controller and states ----

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Puts back the values the old controller animated. This has to come first, since the saved
  // defaults live in the targets that Unbind clears.
  if (m_fBound) Unbind(true);
  // The behaviours get their OnDisable before the clear below destroys them.
  if (!m_behaviours.empty()) DisableBehaviours();
  m_controller = std::move(controller);
  m_behaviours.clear();
  m_layers.clear();
  m_clipTargets.clear();
  ResetParameters();
  if (!m_controller) return;
  for (const auto& layer : m_controller->layers()) {
    LayerRun run;
    run.cur = layer.defaultState;
    m_layers.push_back(run);
    // A layer's lists hold those of its states first, then those of its machines, so machine m
    // sits at states.size() + m. With 3 states, machine 1 is list 4. BehavioursOf and EnterState
    // rely on this layout.
    auto& lists = m_behaviours.emplace_back();
    auto make = [&](const std::vector<StateMachineBehaviourDesc>& descs) {
      // A list is added even when there are no behaviours, which keeps the indices aligned.
      auto& list = lists.emplace_back();
      for (const auto& desc : descs) {
        auto b = StateMachineBehaviourRegistry::Create(desc.type);
        if (!b) {
          Log::Warning("Animator controller [" + m_controller->name() + "]: unknown state behaviour [" + desc.type + "]");
          continue;
        }
        // A behaviour whose fields are rejected is still added, with whatever Configure had set
        // before it threw. One of unknown type is skipped.
        try {
          if (desc.fields) b->Configure(*desc.fields);
        } catch (const std::exception& e) {
          Log::Warning("State behaviour [" + desc.type + "] has unusable fields: " + e.what());
        }
        list.push_back(std::move(b));
      }
    };
    for (const auto& s : layer.states) make(s.behaviours);
    for (const auto& m : layer.machines) make(m.behaviours);
  }
}

// Null without a controller or for an index out of range. Callers use this to pass -1 for "no
// state".
const AnimatorState* Animator::StateAt(int layer, int state) const {
  if (!m_controller || layer < 0 || layer >= static_cast<int>(m_controller->layers().size())) return nullptr;
  const auto& states = m_controller->layers()[static_cast<size_t>(layer)].states;
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  return &states[static_cast<size_t>(state)];
}

float Animator::ClipLength(int layer, int state) const {
  const AnimatorState* s = StateAt(layer, state);
  // A state without a clip counts as one second long, so its normalised time runs in seconds and
  // Evaluate has a length to divide by.
  if (!s || s->clip < 0) return 1.0f;
  return m_controller->clips()[static_cast<size_t>(s->clip)].length;
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
  AnimatorStateInfo info;
  const AnimatorState* s = StateAt(layer, state);
  if (!s) return info;
  info.fullPathHash = s->fullPathHash;
  info.shortNameHash = s->shortNameHash;
  info.normalizedTime = time;
  info.length = ClipLength(layer, state);
  info.speed = s->speed;
  info.loop = s->loop;
  return info;
}

// Finds the layer and state index for a hash. A negative layer searches all layers in order and
// takes the first that has the state; otherwise only the given layer is tried. On failure both the
// result and state are negative.
int Animator::ResolveLayer(int layer, int32_t hash, int& state) const {
  state = -1;
  if (!m_controller) return -1;
  const auto& layers = m_controller->layers();
  if (layer >= 0) {
    if (layer >= static_cast<int>(layers.size())) return -1;
    state = layers[static_cast<size_t>(layer)].FindState(hash);
    return state >= 0 ? layer : -1;
  }
  for (size_t i = 0; i < layers.size(); ++i)
    if ((state = layers[i].FindState(hash)) >= 0) return static_cast<int>(i);
  return -1;
}

// Collects the behaviours of the machines around the state, then the state's own. The pointers
// remain owned by m_behaviours and end with the next SetController.
std::vector<StateMachineBehaviour*> Animator::BehavioursOf(int layer, int state) {
  std::vector<StateMachineBehaviour*> out;
  const AnimatorState* s = StateAt(layer, state);
  if (!s || layer >= static_cast<int>(m_behaviours.size())) return out;
  auto& lists = m_behaviours[static_cast<size_t>(layer)];
  size_t cStates = m_controller->layers()[static_cast<size_t>(layer)].states.size();
  for (int m : s->machines)
    for (auto& b : lists[cStates + static_cast<size_t>(m)]) out.push_back(b.get());
  for (auto& b : lists[static_cast<size_t>(state)]) out.push_back(b.get());
  return out;
}

// Announces a state that the caller has already stored in the layer's run. Machines are told
// first, then the state; from is the state being left, or -1 for none.
void Animator::EnterState(int layer, int state, int from) {
  const AnimatorState* s = StateAt(layer, state);
  if (!s) return;
  const AnimatorState* f = StateAt(layer, from);
  size_t cStates = m_controller->layers()[static_cast<size_t>(layer)].states.size();
  const auto& machines = m_controller->layers()[static_cast<size_t>(layer)].machines;
  for (int m : s->machines) {
    // A machine that also holds the old state is not entered again. Going from machines {0, 1} to
    // {0, 2} announces only machine 2.
    bool inside = f && std::find(f->machines.begin(), f->machines.end(), m) != f->machines.end();
    if (inside) continue;
    std::vector<StateMachineBehaviour*> list;
    for (auto& b : m_behaviours[static_cast<size_t>(layer)][cStates + static_cast<size_t>(m)]) list.push_back(b.get());
    for (auto* b : list) b->OnStateMachineEnter(*this, machines[static_cast<size_t>(m)].fullPathHash);
  }
  float time = 0;
  const LayerRun& run = m_layers[static_cast<size_t>(layer)];
  // A state that is fading in keeps its time in nextTime; otherwise it is the current one.
  time = run.next == state ? run.nextTime : run.curTime;
  AnimatorStateInfo info = Info(layer, state, time);
  for (auto* b : BehavioursOf(layer, state)) b->OnStateEnter(*this, info, layer);
}

// Call this before the run is overwritten, since the info reports the time of the state being
// left.
void Animator::ExitState(int layer, int state) {
  const LayerRun& run = m_layers[static_cast<size_t>(layer)];
  AnimatorStateInfo info = Info(layer, state, run.next == state ? run.nextTime : run.curTime);
  for (auto* b : BehavioursOf(layer, state)) b->OnStateExit(*this, info, layer);
}

void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
  int state = -1;
  int l = ResolveLayer(layer, stateHash, state);
  if (l < 0) {
    Log::Warning("Animator.Play: state could not be found on [" + (m_controller ? m_controller->name() : "") + "]");
    return;
  }
  LayerRun& run = m_layers[static_cast<size_t>(l)];
  int old = run.cur, nxt = run.next;
  // A negative time means "keep going": a state already playing or fading in keeps its time, and
  // another starts at 0.
  float time = normalizedTime >= 0 ? normalizedTime : (state == old ? run.curTime : (state == nxt ? run.nextTime : 0));
  // The layer's first state has not been announced yet, so it is simply replaced. Evaluate then
  // enters the new one, and no behaviour hears of the old.
  if (run.enterPending) {
    run.cur = state;
    run.curTime = time;
    run.curFresh = true;
    return;
  }
  // Both sides of a running fade are left, except the requested state itself.
  if (old != state) ExitState(l, old);
  if (nxt >= 0 && nxt != state) ExitState(l, nxt);
  run.next = -1;
  run.cur = state;
  run.curTime = time;
  run.curFresh = true;
  // A state that was current or fading in has had its OnStateEnter already.
  if (state != old && state != nxt) EnterState(l, state, old);
}

void Animator::CrossFade(int32_t stateHash, float duration, int layer, float normalizedOffset) {
  int state = -1;
  int l = ResolveLayer(layer, stateHash, state);
  if (l < 0) {
    Log::Warning("Animator.CrossFade: state could not be found on [" + (m_controller ? m_controller->name() : "") + "]");
    return;
  }
  float offset = normalizedOffset > 0 ? normalizedOffset : 0;
  LayerRun& run = m_layers[static_cast<size_t>(l)];
  // A running fade is completed at once. Calling for C during a fade from A to B exits A, makes B
  // current and fades from B to C.
  if (run.next >= 0) FinishTransition(l);
  // Without a duration, or before the first state is entered, there is nothing to blend.
  if (duration <= 0 || run.enterPending) {
    Play(stateHash, l, offset);
    return;
  }
  // Fading to the current state restarts it without a blend. Passing -1 as the old state makes its
  // machines count as newly entered too.
  if (state == run.cur) {
    ExitState(l, state);
    run.curTime = offset;
    run.curFresh = true;
    EnterState(l, state, -1);
    return;
  }
  StartTransition(l, state, duration, offset);
}

// With a duration, the new state is entered when the fade begins, and the old one is exited only
// in FinishTransition. Until then both are active.
void Animator::StartTransition(int layer, int state, float duration, float offset) {
  LayerRun& run = m_layers[static_cast<size_t>(layer)];
  if (duration <= 0) {
    int old = run.cur;
    ExitState(layer, old);
    run.cur = state;
    run.curTime = offset;
    run.curFresh = true;
    EnterState(layer, state, old);
    return;
  }
  run.next = state;
  run.nextTime = offset;
  run.nextFresh = true;
  run.fadeElapsed = 0;
  run.fadeDuration = duration;
  EnterState(layer, state, run.cur);
}

// Makes the incoming state current. It is not entered here, because that happened when the fade
// began.
void Animator::FinishTransition(int layer) {
  LayerRun& run = m_layers[static_cast<size_t>(layer)];
  if (run.next < 0) return;
  int old = run.cur;
  ExitState(layer, old);
  run.cur = run.next;
  run.curTime = run.nextTime;
  // If the incoming state has not been stepped yet, an event at its very start is still due.
  run.curFresh = run.nextFresh;
  run.next = -1;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
  const LayerRun& run = m_layers[static_cast<size_t>(layer)];
  return Info(layer, run.cur, run.curTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
  const LayerRun& run = m_layers[static_cast<size_t>(layer)];
  return run.next >= 0 ? Info(layer, run.next, run.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < static_cast<int>(m_layers.size()) && m_layers[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::HasState(int layer, int32_t stateHash) const {
  if (!m_controller || layer < 0 || layer >= static_cast<int>(m_controller->layers().size())) return false;
  return m_controller->layers()[static_cast<size_t>(layer)].FindState(stateHash) >= 0;
}

int Animator::layerCount() const { return static_cast<int>(m_layers.size()); }

// Restores the animated values and starts again from the default states and parameters. The
// behaviour objects are kept and get no OnStateExit; the next Evaluate binds again.
void Animator::Rebind() {
  Unbind(true);
  ResetParameters();
  if (!m_controller) return;
  for (size_t i = 0; i < m_layers.size(); ++i) {
    LayerRun run;
    run.cur = m_controller->layers()[i].defaultState;
    m_layers[i] = run;
  }
}

// ---- evaluation ----

bool Animator::FTransitionReady(const AnimatorTransition& t, float prev, float now, bool loop) const {
  if (t.hasExitTime) {
    // A looping state reaches an exit time below 1 once in every loop: with 0.75, a step from 1.6
    // to 1.8 passes it, as the floor rises from 0 to 1. The equality accepts a step that stands
    // still on the exit time. Otherwise the total time counts, so 2.5 means after two and a half
    // loops.
    bool reached = loop && t.exitTime < 1 ? std::floor(now - t.exitTime) > std::floor(prev - t.exitTime) || now == t.exitTime
                                          : now >= t.exitTime;
    if (!reached) return false;
  }
  // All conditions must hold. An empty list passes, and an unknown parameter fails the transition.
  for (const auto& c : t.conditions) {
    const AnimatorControllerParameter* p = nullptr;
    size_t idx = 0;
    for (; idx < m_parameters.size(); ++idx)
      if (m_parameters[idx].name == c.parameter) {
        p = &m_parameters[idx];
        break;
      }
    if (!p) return false;
    const Value& v = m_values[idx];
    // Greater and Less also work on integer parameters, through this conversion.
    float f = p->type == AnimatorControllerParameterType::Float ? v.f : static_cast<float>(v.i);
    switch (c.mode) {
      case AnimatorCondition::Mode::If:
        if (p->type != AnimatorControllerParameterType::Bool && p->type != AnimatorControllerParameterType::Trigger) return false;
        if (!v.b) return false;
        break;
      case AnimatorCondition::Mode::IfNot:
        if (p->type != AnimatorControllerParameterType::Bool || v.b) return false;
        break;
      case AnimatorCondition::Mode::Greater:
        if (!(f > c.threshold)) return false;
        break;
      case AnimatorCondition::Mode::Less:
        if (!(f < c.threshold)) return false;
        break;
      case AnimatorCondition::Mode::Equals:
        // The threshold is stored as a float and cut to an integer, so 2.0 compares as 2.
        if (p->type != AnimatorControllerParameterType::Int || v.i != static_cast<int32_t>(c.threshold)) return false;
        break;
      case AnimatorCondition::Mode::NotEqual:
        if (p->type != AnimatorControllerParameterType::Int || v.i == static_cast<int32_t>(c.threshold)) return false;
        break;
    }
  }
  return true;
}

// Called only for the transition that is taken, so a trigger tested by one that was not ready
// stays set.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const auto& c : t.conditions)
    for (size_t i = 0; i < m_parameters.size(); ++i)
      if (m_parameters[i].name == c.parameter && m_parameters[i].type == AnimatorControllerParameterType::Trigger)
        m_values[i].b = false;
}

void Animator::FireEvents(int layer, int state, float prev, float now, bool fresh) {
  const AnimatorState* s = StateAt(layer, state);
  // Backward steps fire nothing, and the negated comparison also turns away NaN.
  if (!s || s->clip < 0 || !(now >= prev)) return;
  const AnimationClip& clip = m_controller->clips()[static_cast<size_t>(s->clip)];
  if (clip.events.empty()) return;
  float len = clip.length;
  double t0 = static_cast<double>(prev) * len, t1 = static_cast<double>(now) * len;
  std::vector<const AnimationEvent*> due;
  // The step covers times after t0 up to and including t1, so an event on the border of two steps
  // fires once. A fresh state also includes t0, or an event at its starting time would be lost.
  auto crosses = [&](double te) { return (te > t0 || (fresh && te == t0)) && te <= t1; };
  if (s->loop) {
    // Each loop k shifts the events by k lengths. With a 2 s clip and a step from 0.9 to 1.3, t0
    // is 1.8 and t1 is 2.6; an event at 0.5 s is tried at 0.5 and 2.5, and only the second fires.
    long long k0 = static_cast<long long>(std::floor(t0 / len)), k1 = static_cast<long long>(std::floor(t1 / len));
    k1 = std::min(k1, k0 + MAX_EVENT_LOOPS);
    for (long long k = k0; k <= k1; ++k)
      for (const auto& e : clip.events)
        if (crosses(static_cast<double>(e.time) + static_cast<double>(k) * len)) due.push_back(&e);
  } else {
    // The time of a non-looping state runs on past its clip, but events end at the clip's length.
    t1 = std::min(t1, static_cast<double>(len));
    for (const auto& e : clip.events)
      if (crosses(e.time)) due.push_back(&e);
  }
  if (due.empty()) return;
  Ref<Animator> self(this);
  for (const AnimationEvent* e : due) {
    // An earlier handler may have destroyed this animator.
    if (!self) return;
    HandlerInvoker invoke = FindHandlerByName(gameObject(), e->functionName);
    if (!invoke) {
      // The insert succeeds once per name, so a missing handler is reported once and not in every
      // loop.
      if (m_missingHandlers.insert(e->functionName).second)
        Log::Warning("Animation event [" + e->functionName + "] on [" + name() + "] has no receiver.");
      continue;
    }
    std::vector<HandlerValue> args;
    switch (e->param) {
      case AnimationEvent::Param::String:
        args.emplace_back(e->stringParameter);
        break;
      case AnimationEvent::Param::Int:
        args.emplace_back(static_cast<long long>(e->intParameter));
        break;
      case AnimationEvent::Param::Float:
        args.emplace_back(static_cast<double>(e->floatParameter));
        break;
      case AnimationEvent::Param::None:
        break;
    }
    invoke(args);
  }
}

void Animator::Evaluate(float dt) {
  if (!m_controller) return;
  // Binding late lets the defaults be read just before the first pose is written.
  if (!m_fBound) Bind();
  Ref<Animator> self(this);
  float step = dt * speed;
  for (size_t li = 0; li < m_layers.size() && self; ++li) {
    int l = static_cast<int>(li);
    // The flag is cleared before the call, so a behaviour that calls Play from here makes a normal
    // state change.
    if (m_layers[li].enterPending) {
      m_layers[li].enterPending = false;
      EnterState(l, m_layers[li].cur, -1);
    }
    LayerRun& run = m_layers[li];
    const AnimatorState* cur = StateAt(l, run.cur);
    if (!cur) continue;
    float prev = run.curTime;
    // Time advances in clip lengths: a step of 0.1 s at state speed 2 on a 0.5 s clip adds 0.4.
    run.curTime += step * cur->speed / ClipLength(l, run.cur);
    bool fresh = run.curFresh;
    // Cleared before the events fire, because a handler may call Play and set it again.
    run.curFresh = false;
    FireEvents(l, run.cur, prev, run.curTime, fresh);
    if (!self) return;
    if (run.next >= 0) {
      const AnimatorState* nx = StateAt(l, run.next);
      float nprev = run.nextTime;
      run.nextTime += step * nx->speed / ClipLength(l, run.next);
      bool nfresh = run.nextFresh;
      run.nextFresh = false;
      FireEvents(l, run.next, nprev, run.nextTime, nfresh);
      if (!self) return;
      // The fade advances even at negative speed. It follows the animator's speed but not that of
      // either state.
      run.fadeElapsed += std::abs(step);
      if (run.fadeElapsed >= run.fadeDuration) FinishTransition(l);
    } else {
      // Transitions are tested only when no fade is running. The first ready one in the list wins.
      for (const auto& t : cur->transitions) {
        if (!FTransitionReady(t, prev, run.curTime, cur->loop)) continue;
        ConsumeTriggers(t);
        StartTransition(l, t.destination, t.duration, t.offset);
        break;
      }
    }
    if (!self) return;
    // Read again, since the events or transition above may have changed the current and next
    // state.
    LayerRun& after = m_layers[li];
    int a = after.cur, b = after.next;
    AnimatorStateInfo ia = Info(l, a, after.curTime);
    for (auto* beh : BehavioursOf(l, a)) beh->OnStateUpdate(*this, ia, l);
    if (b >= 0 && self) {
      AnimatorStateInfo ib = Info(l, b, m_layers[li].nextTime);
      for (auto* beh : BehavioursOf(l, b)) beh->OnStateUpdate(*this, ib, l);
    }
  }
  if (!self) return;
  // Pose: layer by layer, later layers over earlier ones.
  for (size_t li = 0; li < m_layers.size(); ++li) {
    const LayerRun& run = m_layers[li];
    // The share of the incoming state: 0.1 s into a 0.4 s fade gives 0.25, leaving 0.75 for the
    // current one.
    float w = run.next >= 0 && run.fadeDuration > 0 ? std::clamp(run.fadeElapsed / run.fadeDuration, 0.0f, 1.0f) : 0.0f;
    for (auto& t : m_targets) {
      t.weight = 0;
      t.sum = {};
      // Below zero, so a state of weight 0 can still supply a held key when no other does.
      t.heldWeight = -1;
      t.held = nullptr;
    }
    Accumulate(static_cast<int>(li), run.cur, run.curTime, 1 - w);
    if (run.next >= 0) Accumulate(static_cast<int>(li), run.next, run.nextTime, w);
    // Written once per layer, so a later layer overrides only the properties it animates.
    WritePose();
  }
}

void Animator::Accumulate(int layer, int state, float time, float weight) {
  const AnimatorState* s = StateAt(layer, state);
  if (!s || s->clip < 0) return;
  const AnimationClip& clip = m_controller->clips()[static_cast<size_t>(s->clip)];
  float t = time * clip.length;
  if (s->loop) {
    // Wraps into one loop. fmod keeps the sign, so -0.5 s in a 2 s clip becomes 1.5 s.
    t = std::fmod(t, clip.length);
    if (t < 0) t += clip.length;
  } else {
    t = std::clamp(t, 0.0f, clip.length);
  }
  // Holds one target index per curve, in the order of clip.curves, as Bind laid them out.
  const auto& targets = m_clipTargets[static_cast<size_t>(s->clip)];
  for (size_t i = 0; i < clip.curves.size(); ++i) {
    Target& target = m_targets[static_cast<size_t>(targets[i])];
    const AnimationCurve& curve = clip.curves[i];
    if (curve.property == AnimatedProperty::Sprite || curve.property == AnimatedProperty::Active) {
      // Sprites and active flags cannot be mixed, so the heavier state decides. On a tie the
      // current state stays, as it is accumulated first.
      if (weight > target.heldWeight) {
        target.heldWeight = weight;
        target.held = &curve.SampleHeld(t);
      }
    } else {
      target.sum += curve.SampleVec3(t) * weight;
      target.weight += weight;
    }
  }
}

void Animator::WritePose() {
  for (auto& t : m_targets) {
    GameObject* go = t.object.get();
    if (!go) continue;
    switch (t.property) {
      case AnimatedProperty::LocalPosition:
      case AnimatedProperty::LocalEulerAngles:
      case AnimatedProperty::LocalScale: {
        // No state of this layer drives the property, so its present value stays.
        if (t.weight <= 0) break;
        // Dividing by the weight gives a property animated by only one side of a fade its full
        // value: v * 0.25 / 0.25 is v.
        Vec3 v = t.sum / t.weight;
        if (t.property == AnimatedProperty::LocalPosition)
          go->transform().SetLocalPosition(v);
        else if (t.property == AnimatedProperty::LocalScale)
          go->transform().SetLocalScale(v);
        else
          go->transform().SetLocalEulerAngles(v);
        break;
      }
      case AnimatedProperty::Sprite: {
        if (!t.held) break;
        auto* sr = go->GetComponent<SpriteRenderer>();
        if (!sr) break;
        std::shared_ptr<Sprite> sprite;
        if (!t.held->sprite.empty()) {
          auto it = m_sprites.find(t.held->sprite);
          // Looked up once per name; the result is kept whatever it was, so a name is not searched
          // for again each frame.
          if (it == m_sprites.end()) it = m_sprites.emplace(t.held->sprite, SpriteAssets::Find(t.held->sprite)).first;
          sprite = it->second;
        }
        sr->sprite = sprite;
        break;
      }
      case AnimatedProperty::Active:
        // Calls SetActive only on a change.
        if (t.held && go->activeSelf() != t.held->active) go->SetActive(t.held->active);
        break;
    }
  }
}

void Animator::Bind() {
  m_fBound = true;
  m_targets.clear();
  m_clipTargets.clear();
  if (!m_controller) return;
  for (const auto& clip : m_controller->clips()) {
    auto& indices = m_clipTargets.emplace_back();
    for (const auto& curve : clip.curves) {
      int found = -1;
      // Curves with the same path and property share one target, also across clips. That is where
      // two fading states meet and blend.
      for (size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i].path == curve.path && m_targets[i].property == curve.property) {
          found = static_cast<int>(i);
          break;
        }
      if (found < 0) {
        Target t;
        t.path = curve.path;
        t.property = curve.property;
        // A path that leads nowhere still gets a target without an object, so the indices stay
        // aligned and WritePose passes over it.
        Transform* xf = curve.path.empty() ? &transform() : transform().Find(curve.path);
        if (xf) {
          GameObject& go = xf->gameObject();
          t.object = Ref<GameObject>(&go);
          t.hasDefault = true;
          // Saved before the animator writes anything, for Unbind to restore.
          t.defaultActive = go.activeSelf();
          if (curve.property == AnimatedProperty::LocalPosition) t.defaultVec = xf->localPosition();
          if (curve.property == AnimatedProperty::LocalEulerAngles) t.defaultVec = xf->localEulerAngles();
          if (curve.property == AnimatedProperty::LocalScale) t.defaultVec = xf->localScale();
          if (auto* sr = go.GetComponent<SpriteRenderer>()) t.defaultSprite = sr->sprite;
        }
        found = static_cast<int>(m_targets.size());
        m_targets.push_back(std::move(t));
      }
      indices.push_back(found);
    }
  }
}

void Animator::Unbind(bool restore) {
  if (restore)
    for (auto& t : m_targets) {
      GameObject* go = t.object.get();
      // Objects destroyed since the binding, and paths that were never found, have nothing to
      // restore.
      if (!go || !t.hasDefault) continue;
      switch (t.property) {
        case AnimatedProperty::LocalPosition:
          go->transform().SetLocalPosition(t.defaultVec);
          break;
        case AnimatedProperty::LocalEulerAngles:
          go->transform().SetLocalEulerAngles(t.defaultVec);
          break;
        case AnimatedProperty::LocalScale:
          go->transform().SetLocalScale(t.defaultVec);
          break;
        case AnimatedProperty::Sprite:
          if (auto* sr = go->GetComponent<SpriteRenderer>()) sr->sprite = t.defaultSprite;
          break;
        case AnimatedProperty::Active:
          go->SetActive(t.defaultActive);
          break;
      }
    }
  m_targets.clear();
  m_clipTargets.clear();
  m_fBound = false;
}

// Reaches the behaviours of all states, not just the active ones.
void Animator::DisableBehaviours() {
  for (auto& layer : m_behaviours)
    for (auto& list : layer)
      for (auto& b : list) b->OnDisable();
}

void Animator::Reflect(Reflector& r) {
  Component::Reflect(r);
  std::shared_ptr<const AnimatorController> ctrl = m_controller;
  r.Asset("controller", ctrl);
  // SetController restarts states and parameters, so it runs only if the pointer really changed.
  if (ctrl != m_controller) SetController(ctrl);
  r.Field("speed", speed);
}

void Animator::OnEnable() {
  // An animator already listed must not be added twice, as it holds a single index.
  if (m_liveIndex >= 0) return;
  m_liveIndex = static_cast<int>(Live().size());
  Live().push_back(this);
}

// Leaves the binding and the layer states alone, so an animator enabled again continues where it
// stopped.
void Animator::OnDisable() {
  if (m_liveIndex >= 0) {
    auto& live = Live();
    live.erase(live.begin() + m_liveIndex);
    for (size_t i = static_cast<size_t>(m_liveIndex); i < live.size(); ++i) live[i]->m_liveIndex = static_cast<int>(i);
    m_liveIndex = -1;
  }
  DisableBehaviours();
}

void Animator::UpdateAll(float dt) {
  // Works on a copy, because evaluation can enable, disable or destroy animators and so alter the
  // live list. One enabled during the run waits for the next call.
  std::vector<Ref<Animator>> run;
  run.reserve(Live().size());
  for (Animator* a : Live()) run.emplace_back(a);
  for (auto& ref : run) {
    Animator* a = ref.get();
    // Skips those destroyed or disabled by an animator evaluated earlier in this run.
    if (!a || !a->isActiveAndEnabled()) continue;
    // An exception ends this animator's step only; the others still run.
    try {
      a->Evaluate(dt);
    } catch (const std::exception& e) {
      Log::Error("Animator on [" + a->name() + "] failed: " + e.what());
    }
  }
}

// Ties each component type to the name under which the registry knows it.
void RegisterAnimationComponents() {
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<SpriteRig>("SpriteRig");
  ComponentRegistry::Register<SpriteRigControl>("SpriteRigControl");
}

}  // namespace engine
