/*
 * Builds an immutable animator controller from JSON text, or hands the request to an installed
 * loader. Parse reads parameters first, then clips, then each layer's states and nested machines,
 * and last its transitions: states refer to clips by index and transitions to states by index, so
 * each list must be complete before the next is read. A faulty entry costs a warning and a
 * fallback or its own omission, while text that is not a JSON object, an exception or the lack of
 * a usable layer logs an error and gives null.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"

namespace engine {

using nlohmann::json;

namespace {

// Function-local, so the loader exists from the first call on, whatever the order of static
// initialisation. It stays empty until SetLoader fills it.
AnimatorController::Loader& CurrentLoader() {
  static AnimatorController::Loader loader;
  return loader;
}

struct Reader {
  std::string file;
  void Warn(const std::string& text) const { Log::Warning("Animator controller [" + file + "]: " + text); }
};

// A missing key and a value of the wrong type both give the default, without a warning. find on a
// JSON value that is not an object gives end(), so the helpers here also accept malformed entries.
float Num(const json& j, const char* key, float def) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : def;
}
bool Flag(const json& j, const char* key, bool def) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : def;
}
std::string Text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Gives a reference, either into j or to one shared empty array, so callers can loop without a
// null check. j must outlive the loop.
const json& List(const json& j, const char* key) {
  static const json empty = json::array();
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? *it : empty;
}

// Appends the usable parameters in file order. A default whose JSON type does not fit is silently
// replaced by false or 0, and a trigger's default is not read.
void ReadParameters(const Reader& rd, const json& list, std::vector<AnimatorControllerParameter>& out) {
  for (const json& p : list) {
    if (!p.is_object() || Text(p, "name").empty()) {
      rd.Warn("a parameter without a name is left out");
      continue;
    }
    AnimatorControllerParameter param;
    param.name = Text(p, "name");
    std::string type = Text(p, "type");
    auto def = p.find("default");
    bool hasDef = def != p.end();
    if (type == "bool") {
      param.type = AnimatorControllerParameterType::Bool;
      param.defaultBool = hasDef && def->is_boolean() && def->get<bool>();
    } else if (type == "int") {
      param.type = AnimatorControllerParameterType::Int;
      // A fractional default is truncated, so 2.9 becomes 2.
      param.defaultInt = hasDef && def->is_number() ? def->get<int32_t>() : 0;
    } else if (type == "float") {
      param.type = AnimatorControllerParameterType::Float;
      param.defaultFloat = hasDef && def->is_number() ? def->get<float>() : 0.0f;
    } else if (type == "trigger") {
      param.type = AnimatorControllerParameterType::Trigger;
    } else {
      rd.Warn("parameter [" + param.name + "] has an unknown type [" + type + "] and is left out");
      continue;
    }
    // Checked before the push, so the first declaration keeps its type and default even if the
    // later one differs.
    bool dup = std::any_of(out.begin(), out.end(), [&](const auto& q) { return q.name == param.name; });
    if (dup) {
      rd.Warn("parameter [" + param.name + "] is declared twice; the first one holds");
      continue;
    }
    out.push_back(param);
  }
}

bool ReadProperty(const std::string& name, AnimatedProperty& out) {
  static const std::map<std::string, AnimatedProperty, std::less<>> names = {
      {"localPosition", AnimatedProperty::LocalPosition}, {"localEulerAngles", AnimatedProperty::LocalEulerAngles},
      {"localScale", AnimatedProperty::LocalScale},       {"sprite", AnimatedProperty::Sprite},
      {"active", AnimatedProperty::Active}};
  auto it = names.find(name);
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

// The form of "v" depends on the property: a string or null for a sprite, a boolean for active,
// three numbers for the vector properties. On false the key may be partly filled, and the caller
// must drop it.
bool ReadKey(const json& k, AnimatedProperty property, AnimationCurveKey& key) {
  // contains has to come first: operator[] on a const JSON object requires the key to exist.
  if (!k.is_object() || !k.contains("t") || !k["t"].is_number()) return false;
  key.time = k["t"].get<float>();
  auto v = k.find("v");
  if (v == k.end()) return false;
  switch (property) {
    case AnimatedProperty::Sprite:
      // Null is a valid key and leaves the sprite name as constructed, whereas a missing "v" is
      // refused above.
      if (v->is_null()) return true;
      if (!v->is_string()) return false;
      key.sprite = v->get<std::string>();
      return true;
    case AnimatedProperty::Active:
      if (!v->is_boolean()) return false;
      key.active = v->get<bool>();
      return true;
    default:
      if (!v->is_array() || v->size() != 3) return false;
      for (const auto& c : *v)
        if (!c.is_number()) return false;
      key.value = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
      return true;
  }
}

void ReadClip(const Reader& rd, const json& c, AnimationClip& clip) {
  clip.name = Text(c, "name");
  clip.length = Num(c, "length", 1.0f);
  // Zero and negative lengths are replaced, so every clip that is kept has a positive length.
  if (!(clip.length > 0)) {
    rd.Warn("clip [" + clip.name + "] has no length; 1 s is used");
    clip.length = 1;
  }
  clip.loop = Flag(c, "loop", false);
  for (const json& cv : List(c, "curves")) {
    AnimationCurve curve;
    curve.path = Text(cv, "path");
    if (!ReadProperty(Text(cv, "property"), curve.property)) {
      rd.Warn("clip [" + clip.name + "] keys an unknown property [" + Text(cv, "property") + "]");
      continue;
    }
    for (const json& k : List(cv, "keys")) {
      AnimationCurveKey key;
      if (ReadKey(k, curve.property, key))
        curve.keys.push_back(key);
      else
        rd.Warn("clip [" + clip.name + "] has an unusable key on [" + curve.path + "]");
    }
    // A curve whose keys were all refused is dropped, so each stored curve has at least one key.
    if (curve.keys.empty()) continue;
    // The file may list keys in any order. The stable sort keeps keys of equal time in file order:
    // times 0.5, 0, 0.5 become 0, then the two 0.5 keys as they were written.
    std::stable_sort(curve.keys.begin(), curve.keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    clip.curves.push_back(std::move(curve));
  }
  for (const json& e : List(c, "events")) {
    AnimationEvent ev;
    ev.time = Num(e, "t", 0);
    ev.functionName = Text(e, "function");
    if (ev.functionName.empty()) {
      rd.Warn("clip [" + clip.name + "] has an event without a function");
      continue;
    }
    // At most one argument is kept: "string" wins over "int", and "int" over "float". With none of
    // them usable, the event keeps its default param kind.
    if (e.contains("string") && e["string"].is_string()) {
      ev.param = AnimationEvent::Param::String;
      ev.stringParameter = e["string"].get<std::string>();
    } else if (e.contains("int") && e["int"].is_number()) {
      ev.param = AnimationEvent::Param::Int;
      ev.intParameter = e["int"].get<int32_t>();
    } else if (e.contains("float") && e["float"].is_number()) {
      ev.param = AnimationEvent::Param::Float;
      ev.floatParameter = e["float"].get<float>();
    }
    clip.events.push_back(std::move(ev));
  }
  std::stable_sort(clip.events.begin(), clip.events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Only the type is checked here; the other settings stay as JSON for later use.
std::vector<StateMachineBehaviourDesc> ReadBehaviours(const Reader& rd, const json& list) {
  std::vector<StateMachineBehaviourDesc> out;
  for (const json& b : list) {
    std::string type = Text(b, "type");
    if (type.empty()) {
      rd.Warn("a behaviour without a type is left out");
      continue;
    }
    // The entry is copied into shared storage because the parsed document is local to Parse and
    // ends with it.
    out.push_back({type, std::make_shared<const json>(b)});
  }
  return out;
}

// Fills one layer in place through references, so the layer, the clips and the warning flag must
// outlive it. ReadStates has to finish before Find or ReadTransitions can resolve a name.
struct LayerReader {
  const Reader& rd;
  const std::vector<AnimationClip>& clips;
  AnimatorControllerLayer& layer;
  bool& fTooDeepReported;         // one line per file for machines nested too deep
  std::vector<int> chain = {};  // the machines enclosing the states being read, outermost first

  // Reads a node's own states, then recurses into its machines. The prefix is the path so far: in
  // layer "Base", a state "Hit" inside machine "Combat" is hashed as "Base.Combat.Hit".
  void ReadStates(const json& node, const std::string& prefix) {
    for (const json& s : List(node, "states")) {
      AnimatorState state;
      state.name = Text(s, "name");
      if (state.name.empty()) {
        rd.Warn("a state without a name in layer [" + layer.name + "] is left out");
        continue;
      }
      state.shortNameHash = Animator::StringToHash(state.name);
      state.fullPathHash = Animator::StringToHash(prefix + "." + state.name);
      std::string clipName = Text(s, "clip");
      bool clipLoop = false;
      if (!clipName.empty()) {
        // The first clip of that name wins, and its index is stored, so the clip list must keep
        // its order afterwards.
        for (size_t i = 0; i < clips.size(); ++i)
          if (clips[i].name == clipName) {
            state.clip = static_cast<int>(i);
            clipLoop = clips[i].loop;
            break;
          }
        if (state.clip < 0) rd.Warn("state [" + state.name + "] names an unknown clip [" + clipName + "]");
      }
      state.speed = Num(s, "speed", 1.0f);
      // The state's own "loop" overrides the clip's; without one, a state with a looping clip
      // loops too.
      state.loop = Flag(s, "loop", clipLoop);
      state.behaviours = ReadBehaviours(rd, List(s, "behaviours"));
      // A copy of the chain as it stands now, since the recursion goes on changing it.
      state.machines = chain;
      // Looked up by full path, so two machines may each hold an "Idle" state.
      if (layer.FindState(state.fullPathHash) >= 0) {
        rd.Warn("state [" + prefix + "." + state.name + "] is declared twice; the first one holds");
        continue;
      }
      layer.states.push_back(std::move(state));
    }
    const json& machines = List(node, "machines");
    // The chain's size is the number of machines around this node, 0 at the layer itself. This
    // bounds the recursion; the node's own states were already read above, so only its deeper
    // machines are lost.
    if (!machines.empty() && static_cast<int>(chain.size()) >= AnimatorController::MAX_MACHINE_DEPTH) {
      if (!fTooDeepReported)
        rd.Warn("sub-state machines nested deeper than " + std::to_string(AnimatorController::MAX_MACHINE_DEPTH) +
                " levels are left out");
      fTooDeepReported = true;
      return;
    }
    for (const json& m : machines) {
      AnimatorStateMachine machine;
      machine.name = Text(m, "name");
      std::string path = prefix + "." + machine.name;
      machine.fullPathHash = Animator::StringToHash(path);
      machine.behaviours = ReadBehaviours(rd, List(m, "behaviours"));
      // The index is taken before the push, so it is the one the machine is about to get. Indices
      // stay valid when the recursion makes the vector grow, which pointers would not.
      chain.push_back(static_cast<int>(layer.machines.size()));
      layer.machines.push_back(std::move(machine));
      ReadStates(m, path);
      // Must match the push above, or the machines that follow would count as nested in this one.
      chain.pop_back();
    }
  }

  // A state by short name, or by full path when the name holds a '.'.
  int Find(const std::string& name) const {
    // When several states share a short name, the first one read wins, and states directly in a
    // node come before those in its machines. A full path tells them apart.
    int32_t h = Animator::StringToHash(name);
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (layer.states[i].shortNameHash == h || layer.states[i].fullPathHash == h) return static_cast<int>(i);
    return -1;
  }

  // Each transition is appended to its source state in file order, which is the order the animator
  // tries them in.
  void ReadTransitions(const json& list) {
    for (const json& t : list) {
      int from = Find(Text(t, "from")), to = Find(Text(t, "to"));
      if (from < 0 || to < 0) {
        rd.Warn("a transition from [" + Text(t, "from") + "] to [" + Text(t, "to") + "] names a state that does not exist");
        continue;
      }
      AnimatorTransition tr;
      tr.destination = to;
      tr.hasExitTime = Flag(t, "hasExitTime", false);
      tr.exitTime = Num(t, "exitTime", 1.0f);
      // A negative duration becomes 0, an immediate switch.
      tr.duration = std::max(0.0f, Num(t, "duration", 0.0f));
      tr.offset = Num(t, "offset", 0.0f);
      bool ok = true;
      for (const json& c : List(t, "conditions")) {
        static const std::map<std::string, AnimatorCondition::Mode, std::less<>> modes = {
            {"if", AnimatorCondition::Mode::If},         {"ifNot", AnimatorCondition::Mode::IfNot},
            {"greater", AnimatorCondition::Mode::Greater}, {"less", AnimatorCondition::Mode::Less},
            {"equals", AnimatorCondition::Mode::Equals}, {"notEqual", AnimatorCondition::Mode::NotEqual}};
        AnimatorCondition cond;
        cond.parameter = Text(c, "parameter");
        auto m = modes.find(Text(c, "mode"));
        if (cond.parameter.empty() || m == modes.end()) {
          // One bad condition rejects the whole transition; dropping just the condition would let
          // it start more easily than the file asks.
          ok = false;
          break;
        }
        cond.mode = m->second;
        cond.threshold = Num(c, "threshold", 0.0f);
        tr.conditions.push_back(cond);
      }
      if (!ok) {
        rd.Warn("a transition from [" + Text(t, "from") + "] has an unusable condition and is left out");
        continue;
      }
      // With nothing to wait for, such a transition would be ready as soon as its state plays.
      if (!tr.hasExitTime && tr.conditions.empty()) {
        rd.Warn("a transition from [" + Text(t, "from") + "] has neither exit time nor condition and is left out");
        continue;
      }
      layer.states[static_cast<size_t>(from)].transitions.push_back(std::move(tr));
    }
  }
};

}  // namespace

// Gives the lowest index whose short or full hash matches, or -1. While a layer is being read it
// sees only the states stored so far, which is what the duplicate check relies on.
int AnimatorControllerLayer::FindState(int32_t hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string name) {
  Reader rd{name};
  json root;
  JsonText::Problem problem;
  if (!JsonText::Parse(text, root, problem)) {
    Log::Error("Animator controller [" + name + "] is not valid JSON " + problem.Describe());
    return nullptr;
  }
  if (!root.is_object()) {
    Log::Error("Animator controller [" + name + "] is not a JSON object.");
    return nullptr;
  }
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->m_name = name;
  // Declared outside the layer loop, so the depth warning appears once per controller and not once
  // per layer.
  bool fTooDeepReported = false;
  try {
    ReadParameters(rd, List(root, "parameters"), ctrl->m_parameters);
    for (const json& c : List(root, "clips")) {
      AnimationClip clip;
      ReadClip(rd, c, clip);
      ctrl->m_clips.push_back(std::move(clip));
    }
    for (const json& l : List(root, "layers")) {
      AnimatorControllerLayer layer;
      layer.name = Text(l, "name");
      // Settled before ReadStates, since the name starts every full path in the layer. The number
      // counts the layers kept so far: after one kept layer, an unnamed one becomes "Layer 1".
      if (layer.name.empty()) layer.name = ctrl->m_layers.empty() ? "Base Layer" : "Layer " + std::to_string(ctrl->m_layers.size());
      LayerReader lr{rd, ctrl->m_clips, layer, fTooDeepReported};
      lr.ReadStates(l, layer.name);
      if (layer.states.empty()) {
        rd.Warn("layer [" + layer.name + "] has no state and is left out");
        continue;
      }
      std::string def = Text(l, "defaultState");
      // An unknown name gives -1 from Find, which max turns into 0. That index is valid because
      // layers without states were skipped above.
      layer.defaultState = def.empty() ? 0 : std::max(0, lr.Find(def));
      if (!def.empty() && lr.Find(def) < 0) rd.Warn("the default state [" + def + "] does not exist; the first state is used");
      lr.ReadTransitions(List(l, "transitions"));
      // The reader refers to this layer, so the move comes only after its last use.
      ctrl->m_layers.push_back(std::move(layer));
    }
  } catch (const std::exception& e) {
    Log::Error("Animator controller [" + name + "] could not be read: " + e.what());
    // The half-filled controller is discarded with its shared pointer, so a caller gets a complete
    // one or null.
    return nullptr;
  }
  if (ctrl->m_layers.empty()) {
    Log::Error("Animator controller [" + name + "] has no layer with a state.");
    return nullptr;
  }
  return ctrl;
}

// Replaces the loader used by all later Load calls; an empty one makes Load give null.
void AnimatorController::SetLoader(Loader loader) { CurrentLoader() = std::move(loader); }

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
  auto& loader = CurrentLoader();
  return loader ? loader(name) : nullptr;
}

}  // namespace engine
