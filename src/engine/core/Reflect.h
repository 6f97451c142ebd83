#pragma once
// Reflection of component fields for template and scene files. Each component type registers a
// factory under a type name (ComponentRegistry::Register<T>("Name")) and overrides one Reflect
// function that names what templates may set:
//
//   void Reflect(engine::Reflector& r) override {
//     Base::Reflect(r);
//     r.Field("speed", speed);            // plain value: bool, numbers, text, enums, Vec2/3, Quat,
//                                         // Color, optional text, lists of these
//     r.Asset("sprite", spriteName);      // an asset by name (AssetLoader<T> resolves it)
//     r.Ref("target", target);            // Ref<GameObject> or Ref<SomeComponent>, by path
//     r.Event("onClick", onClick);        // engine::Event<...> bound to handlers by name
//     r.Handler("OnPlay", &MyComp::OnPlay);  // a handler other objects' events may bind to
//     r.List("backgrounds", backgrounds, [](engine::Reflector& r, Background& b) {
//       r.Field("entryPoint", b.entryPoint);
//       r.Ref("art", b.art);
//     });                                 // records (Struct for one) with their own members
//   }
//
// A reference in a file is the path of an object in the same file (see Template.h); for a
// component reference the object's first component of that type is taken. An event binding is
// a list of {"target": path, "handler": name} with optional "component" (type name) and "arg"
// (a fixed argument: text, number or truth value); without "arg" the event's own arguments are
// passed on. Handlers take no argument, or arguments of type bool, int, float, double or text.

#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// JSON forms of the math types: arrays [x, y, z] (a Quat is [x, y, z, w]; a Color [r, g, b, a]
// or "#rrggbb" / "#rrggbbaa").
void to_json(nlohmann::json& j, const Vec2& v);
void from_json(const nlohmann::json& j, Vec2& v);
void to_json(nlohmann::json& j, const Vec3& v);
void from_json(const nlohmann::json& j, Vec3& v);
void to_json(nlohmann::json& j, const Quat& q);
void from_json(const nlohmann::json& j, Quat& q);
void to_json(nlohmann::json& j, const Color& c);
void from_json(const nlohmann::json& j, Color& c);

// A value passed to a handler bound by name.
using HandlerValue = std::variant<std::monostate, bool, long long, double, std::string>;
using HandlerInvoker = std::function<void(const std::vector<HandlerValue>&)>;

// Turns an asset name from a file into the field's value. Specialise for other asset types.
template <typename T>
struct AssetLoader;
template <>
struct AssetLoader<std::string> {
  static bool Load(const std::string& name, std::string& out) {
    out = name;
    return true;
  }
};
template <>
struct AssetLoader<std::optional<std::string>> {
  static bool Load(const std::string& name, std::optional<std::string>& out) {
    out = name;
    return true;
  }
};

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <typename T>
  static void Register(std::string name) {
    RegisterFactory(std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); });
  }
  static void RegisterFactory(std::string name, std::type_index type, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool IsRegistered(std::string_view name);
  // The registered name of a component's type, or empty.
  static std::string NameOf(const Component& component);
};

// The handler of that name on the object's components (only those of the registered type
// componentType, when given), ready to call; empty when there is none. Animation events and
// other calls by name use it.
HandlerInvoker FindHandlerByName(GameObject& go, std::string_view handler, std::string_view componentType = {});

namespace internal {
struct InstantiateContext;

// Copying a component's reflected fields onto a copy of it (Instantiate of a live object).
struct CloneContext {
  struct Captured {
    std::string name;
    std::type_index type;
    const void* field;
    std::vector<const Object*> targets;  // for references
  };
  std::vector<Captured> captured;
  // Objects and components of the original tree -> their copies.
  std::unordered_map<const Object*, Object*> copies;
  const Captured* Find(std::string_view name, std::type_index type) const {
    for (const auto& c : captured)
      if (c.name == name && c.type == type) return &c;
    return nullptr;
  }
  Object* Map(const Object* original) const {
    if (!original) return nullptr;
    auto it = copies.find(original);
    return it == copies.end() ? const_cast<Object*>(original) : it->second;
  }
};
// Resolves a path of the file to an object (none with a warning when there is none).
GameObject* ResolvePath(InstantiateContext& ctx, const std::string& path, std::string_view field);
void Defer(InstantiateContext& ctx, std::function<void()> fn);
void ReflectWarning(InstantiateContext& ctx, const std::string& text);
// Finds the handler of that name on the object (of the given component type, when not empty).
HandlerInvoker FindHandler(GameObject& go, std::string_view componentType, std::string_view handler);

template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <typename T>
HandlerValue ToHandlerValue(const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>)
    return v;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
    return static_cast<long long>(v);
  else if constexpr (std::is_floating_point_v<D>)
    return static_cast<double>(v);
  else if constexpr (std::is_convertible_v<D, std::string>)
    return std::string(v);
  else
    return std::monostate{};
}

template <typename T>
T FromHandlerValue(const HandlerValue& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return nlohmann::json(*d).dump();
    return {};
  } else {
    static_assert(std::is_arithmetic_v<T>, "handlers take bool, numbers or text");
    if (auto* b = std::get_if<bool>(&v)) return static_cast<T>(*b);
    if (auto* i = std::get_if<long long>(&v)) return static_cast<T>(*i);
    if (auto* d = std::get_if<double>(&v)) return static_cast<T>(*d);
    return T{};
  }
}
}  // namespace internal

class Reflector {
 public:
  // Read: apply a file's fields. FindHandler: look for a handler by name. Capture, Apply and
  // Remap copy fields from an original component to its copy.
  enum class Mode { Read, FindHandler, Capture, Apply, Remap };

  // Read mode: applies fields of a file to a component.
  Reflector(Component& target, const nlohmann::json& fields, internal::InstantiateContext& ctx)
      : m_mode(Mode::Read), m_target(target), m_fields(&fields), m_ctx(&ctx) {}
  // Handler mode: looks for one handler by name.
  // Copy modes.
  Reflector(Component& target, internal::CloneContext& clone, Mode mode)
      : m_mode(mode), m_target(target), m_clone(&clone) {}
  Reflector(Component& target, std::string_view handler)
      : m_mode(Mode::FindHandler), m_target(target), m_wanted(handler) {}

  Mode mode() const { return m_mode; }
  const std::set<std::string, std::less<>>& namesSeen() const { return m_seen; }
  HandlerInvoker TakeHandler() { return std::move(m_found); }

  template <typename T>
  void Field(std::string_view name, T& value) {
    if (Copy(name, value)) return;
    const nlohmann::json* j = Take(name);
    if (!j) return;
    try {
      if constexpr (internal::IsOptional<T>::value) {
        if (j->is_null())
          value = std::nullopt;
        else if (FitsInteger<typename T::value_type>(name, *j))
          value = j->get<typename T::value_type>();
      } else if (FitsInteger<T>(name, *j)) {
        value = j->get<T>();
      }
    } catch (const std::exception& e) {
      Warn(name, e.what());
    }
  }

  // Whether a number read into an integer field fits it; a decimal beyond the field's range is
  // reported, as converting it would be undefined.
  template <typename T>
  bool FitsInteger(std::string_view name, const nlohmann::json& j) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (j.is_number_float()) {
        const double d = j.get<double>();
        const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (!(d >= (std::is_signed_v<T> ? -bound : 0.0) && d < bound)) {
          Warn(name, "the number is out of the field's range");
          return false;
        }
      }
    }
    return true;
  }

  template <typename T>
  void Asset(std::string_view name, T& value) {
    if (Copy(name, value)) return;
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_null()) {
      value = T{};
      return;
    }
    if (!j->is_string()) {
      Warn(name, "an asset is named by a text");
      return;
    }
    if (!AssetLoader<T>::Load(j->get<std::string>(), value)) Warn(name, "asset [" + j->get<std::string>() + "] not found");
  }

  template <typename T>
  void Ref(std::string_view name, engine::Ref<T>& ref) {
    if (m_clone) {
      if (m_mode == Mode::Capture) {
        m_clone->captured.push_back({std::string(name), typeid(engine::Ref<T>), &ref, {ref.get()}});
      } else if (m_mode == Mode::Remap) {
        ref.reset(dynamic_cast<T*>(m_clone->Map(ref.get())));
      } else if (auto* c = m_clone->Find(name, typeid(engine::Ref<T>))) {
        ref.reset(dynamic_cast<T*>(m_clone->Map(c->targets.front())));
      }
      return;
    }
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_null()) {
      ref = nullptr;
      return;
    }
    if (!j->is_string()) {
      Warn(name, "a reference is a path");
      return;
    }
    std::string path = j->get<std::string>();
    std::string field(name);
    internal::InstantiateContext* ctx = m_ctx;
    engine::Ref<T>* slot = &ref;
    internal::Defer(*ctx, [ctx, slot, path, field] { *slot = Lookup<T>(*ctx, path, field); });
  }

  template <typename T>
  void Ref(std::string_view name, std::vector<engine::Ref<T>>& refs) {
    if (m_clone) {
      if (m_mode == Mode::Capture) {
        internal::CloneContext::Captured c{std::string(name), typeid(std::vector<engine::Ref<T>>), &refs, {}};
        for (auto& r : refs) c.targets.push_back(r.get());
        m_clone->captured.push_back(std::move(c));
      } else if (m_mode == Mode::Remap) {
        for (auto& r : refs) r.reset(dynamic_cast<T*>(m_clone->Map(r.get())));
      } else if (auto* c = m_clone->Find(name, typeid(std::vector<engine::Ref<T>>))) {
        refs.clear();
        for (const Object* t : c->targets) refs.emplace_back(dynamic_cast<T*>(m_clone->Map(t)));
      }
      return;
    }
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
      Warn(name, "a list of references is an array of paths");
      return;
    }
    refs.assign(j->size(), engine::Ref<T>());
    std::string field(name);
    internal::InstantiateContext* ctx = m_ctx;
    for (size_t i = 0; i < j->size(); ++i) {
      if (!(*j)[i].is_string()) continue;
      std::string path = (*j)[i].get<std::string>();
      auto* vec = &refs;
      internal::Defer(*ctx, [ctx, vec, i, path, field] {
        if (i < vec->size()) (*vec)[i] = Lookup<T>(*ctx, path, field);
      });
    }
  }

  template <typename... A>
  void Event(std::string_view name, engine::Event<A...>& event) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_object()) {
      Bind(name, event, *j);
    } else if (j->is_array()) {
      for (const auto& b : *j) Bind(name, event, b);
    } else {
      Warn(name, "an event binding is an object or a list of them");
    }
  }

  // A value record of the file (a JSON object) whose members are named by reflect(r, value);
  // its members may be references and events as well.
  template <typename S, typename Fn>
  void Struct(std::string_view name, S& value, Fn&& reflect) {
    if (m_clone) {
      if (m_mode == Mode::Apply && Copy(name, value)) {
        Reflector remap(m_target, *m_clone, Mode::Remap);
        reflect(remap, value);
      } else if (m_mode == Mode::Capture) {
        Copy(name, value);
      }
      return;
    }
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (!j->is_object()) {
      Warn(name, "a record is a JSON object");
      return;
    }
    Reflector child(m_target, *j, *m_ctx);
    reflect(child, value);
  }
  // A list of value records, each read as by Struct.
  template <typename S, typename Fn>
  void List(std::string_view name, std::vector<S>& values, Fn&& reflect) {
    if (m_clone) {
      if (m_mode == Mode::Apply && Copy(name, values)) {
        Reflector remap(m_target, *m_clone, Mode::Remap);
        for (auto& v : values) reflect(remap, v);
      } else if (m_mode == Mode::Capture) {
        Copy(name, values);
      }
      return;
    }
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
      Warn(name, "a list of records is a JSON array");
      return;
    }
    values.assign(j->size(), S{});  // sized once: deferred references point into it
    for (size_t i = 0; i < j->size(); ++i) {
      if (!(*j)[i].is_object()) continue;
      Reflector child(m_target, (*j)[i], *m_ctx);
      reflect(child, values[i]);
    }
  }

  template <typename C, typename... A>
  void Handler(std::string_view name, void (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<Component, C>);
    if (m_mode != Mode::FindHandler || m_found || name != m_wanted) return;
    engine::Ref<Component> target(&m_target);
    m_found = [target, fn](const std::vector<HandlerValue>& args) {
      C* c = dynamic_cast<C*>(target.get());
      if (!c) return;
      Call(c, fn, args, std::index_sequence_for<A...>{});
    };
  }

 private:
  template <typename C, typename... A, size_t... I>
  static void Call(C* c, void (C::*fn)(A...), const std::vector<HandlerValue>& args, std::index_sequence<I...>) {
    static const HandlerValue none;
    (c->*fn)(internal::FromHandlerValue<std::decay_t<A>>(I < args.size() ? args[I] : none)...);
  }

  // In the copy modes: records the original field or assigns it to the copy; true when handled.
  template <typename T>
  bool Copy(std::string_view name, T& value) {
    if (!m_clone) return false;
    if (m_mode == Mode::Capture) {
      m_clone->captured.push_back({std::string(name), typeid(T), &value, {}});
    } else if (m_mode == Mode::Apply) {
      if (auto* c = m_clone->Find(name, typeid(T))) {
        if constexpr (std::is_copy_assignable_v<T>) value = *static_cast<const T*>(c->field);
        return true;
      }
      return false;
    }
    return true;
  }

  template <typename T>
  static engine::Ref<T> Lookup(internal::InstantiateContext& ctx, const std::string& path, std::string_view field);

  template <typename... A>
  void Bind(std::string_view name, engine::Event<A...>& event, const nlohmann::json& b) {
    if (!b.is_object() || !b.contains("handler") || !b["handler"].is_string()) {
      Warn(name, "an event binding needs a handler name");
      return;
    }
    std::string target = b.value("target", std::string());
    std::string component = b.contains("component") && b["component"].is_string() ? b["component"].get<std::string>() : "";
    std::string handler = b["handler"].get<std::string>();
    std::optional<HandlerValue> arg;
    if (b.contains("arg")) {
      const auto& a = b["arg"];
      if (a.is_boolean())
        arg = a.get<bool>();
      else if (a.is_number_integer())
        arg = a.get<long long>();
      else if (a.is_number())
        arg = a.get<double>();
      else if (a.is_string())
        arg = a.get<std::string>();
    }
    std::string field(name);
    internal::InstantiateContext* ctx = m_ctx;
    auto* ev = &event;
    internal::Defer(*ctx, [ctx, ev, target, component, handler, arg, field] {
      GameObject* go = internal::ResolvePath(*ctx, target, field);
      if (!go) return;
      HandlerInvoker invoke = internal::FindHandler(*go, component, handler);
      if (!invoke) {
        internal::ReflectWarning(*ctx, "no handler [" + handler + "] at [" + target + "] for event [" + field + "]");
        return;
      }
      ev->Subscribe([invoke, arg](A... a) {
        if (arg)
          invoke({*arg});
        else
          invoke({internal::ToHandlerValue(a)...});
      });
    });
  }

  const nlohmann::json* Take(std::string_view name) {
    if (m_mode != Mode::Read) return nullptr;
    m_seen.emplace(name);
    auto it = m_fields->find(name);
    return it == m_fields->end() ? nullptr : &*it;
  }
  void Warn(std::string_view field, const std::string& text) {
    if (m_ctx) internal::ReflectWarning(*m_ctx, "field [" + std::string(field) + "]: " + text);
  }

  Mode m_mode;
  Component& m_target;
  const nlohmann::json* m_fields = nullptr;
  internal::InstantiateContext* m_ctx = nullptr;
  internal::CloneContext* m_clone = nullptr;
  std::string m_wanted;
  HandlerInvoker m_found;
  std::set<std::string, std::less<>> m_seen;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <typename T>
engine::Ref<T> Reflector::Lookup(internal::InstantiateContext& ctx, const std::string& path, std::string_view field) {
  GameObject* go = internal::ResolvePath(ctx, path, field);
  if (!go) return {};
  if constexpr (std::is_same_v<T, GameObject>) {
    return engine::Ref<T>(go);
  } else {
    T* c = go->GetComponent<T>();
    if (!c) internal::ReflectWarning(ctx, "no component of the wanted type at [" + path + "] for [" + std::string(field) + "]");
    return engine::Ref<T>(c);
  }
}
}  // namespace engine
