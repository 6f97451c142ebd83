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
// passed on. Handlers take no argument, or arguments of type bool, int, float, double, text or
// Vec2 (a 2D vector an event passes on, such as a pointer position; a file cannot fix one).
//
// An enumeration is read as its number, unless a function `engine::EnumNaming
// ReflectEnumNames(TheEnum)` beside it names its values (see engine/ui/UIEnumJson.h).
//
// Only Reflect.cpp and Template.cpp read the JSON itself; this header declares the JSON types
// without defining them, and the field kinds above are functions of Reflect.cpp.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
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
using HandlerValue = std::variant<std::monostate, bool, long long, double, std::string, Vec2>;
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
  // Every registered name, in name order.
  static std::vector<std::string> Names();
  // The registered name of a component's type, or empty.
  static std::string NameOf(const Component& component);
};

// The handler of that name on the object's components (only those of the registered type
// componentType, when given), ready to call; empty when there is none. Animation events and
// other calls by name use it.
HandlerInvoker FindHandlerByName(GameObject& go, std::string_view handler, std::string_view componentType = {});

// The names of an enumeration's values in files, returned by a ReflectEnumNames(TheEnum)
// declared beside the enumeration (found by argument-dependent lookup).
struct EnumName {
  const char* name;
  long long value;
};
struct EnumNaming {
  const EnumName* names = nullptr;
  size_t count = 0;
  // false: a value is a name or the index of one (anything else is reported); true: a value that
  // is not one of the names, numbers included, reads as the first entry.
  bool unknownIsFirst = false;
};
template <typename T>
concept NamedEnum = std::is_enum_v<T> && requires(T v) {
  { ReflectEnumNames(v) } -> std::same_as<EnumNaming>;
};
// A type with a from_json of its own declared where it is read (by a file that includes the JSON
// reader): such a field is read through it, an enumeration included.
template <typename T>
concept OwnJsonForm = requires(const nlohmann::json& j, T& v) { from_json(j, v); };
template <typename T>
concept ReflectedEnum = std::is_enum_v<T> && !OwnJsonForm<T>;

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
// A decimal as a handler's text argument (as the file writes it).
std::string NumberText(double d);

// One binding of an event field: the handler of that name on the object at target.
struct EventBinding {
  std::string target;
  std::string component;
  std::string handler;
  std::optional<HandlerValue> arg;
};
// A field read from a file: absent (or unusable), null, or a value.
enum class Found { None, Null, Value };

template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename U, typename A>
struct IsVector<std::vector<U, A>> : std::true_type {};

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
  else if constexpr (std::is_same_v<D, Vec2>)
    return v;
  else
    return std::monostate{};
}

template <typename T>
T FromHandlerValue(const HandlerValue& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return NumberText(*d);
    return {};
  } else if constexpr (std::is_same_v<T, Vec2>) {
    if (auto* p = std::get_if<Vec2>(&v)) return *p;
    return Vec2{};
  } else {
    static_assert(std::is_arithmetic_v<T>, "handlers take bool, numbers, text or Vec2");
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

  // Plain values. A number read into an integer field must fit it; a decimal is truncated.
  void Field(std::string_view name, bool& value);
  void Field(std::string_view name, char& value);
  void Field(std::string_view name, signed char& value);
  void Field(std::string_view name, unsigned char& value);
  void Field(std::string_view name, short& value);
  void Field(std::string_view name, unsigned short& value);
  void Field(std::string_view name, int& value);
  void Field(std::string_view name, unsigned& value);
  void Field(std::string_view name, long& value);
  void Field(std::string_view name, unsigned long& value);
  void Field(std::string_view name, long long& value);
  void Field(std::string_view name, unsigned long long& value);
  void Field(std::string_view name, float& value);
  void Field(std::string_view name, double& value);
  void Field(std::string_view name, std::string& value);
  void Field(std::string_view name, Vec2& value);
  void Field(std::string_view name, Vec3& value);
  void Field(std::string_view name, Quat& value);
  void Field(std::string_view name, Color& value);
  // Optional values: null in the file clears them.
  void Field(std::string_view name, std::optional<bool>& value);
  void Field(std::string_view name, std::optional<int>& value);
  void Field(std::string_view name, std::optional<unsigned>& value);
  void Field(std::string_view name, std::optional<long long>& value);
  void Field(std::string_view name, std::optional<float>& value);
  void Field(std::string_view name, std::optional<double>& value);
  void Field(std::string_view name, std::optional<std::string>& value);
  void Field(std::string_view name, std::optional<Vec2>& value);
  void Field(std::string_view name, std::optional<Vec3>& value);
  void Field(std::string_view name, std::optional<Color>& value);
  // Lists of values (JSON arrays); one unusable entry leaves the field as it was.
  void Field(std::string_view name, std::vector<bool>& value);
  void Field(std::string_view name, std::vector<int>& value);
  void Field(std::string_view name, std::vector<unsigned>& value);
  void Field(std::string_view name, std::vector<long long>& value);
  void Field(std::string_view name, std::vector<float>& value);
  void Field(std::string_view name, std::vector<double>& value);
  void Field(std::string_view name, std::vector<std::string>& value);
  void Field(std::string_view name, std::vector<Vec2>& value);
  void Field(std::string_view name, std::vector<Vec3>& value);
  void Field(std::string_view name, std::vector<Quat>& value);
  void Field(std::string_view name, std::vector<Color>& value);

  // Enumerations: by number, or by name when the enumeration names its values.
  template <ReflectedEnum T>
  void Field(std::string_view name, T& value) {
    if (Copy(name, value)) return;
    long long n = 0;
    if (ReadEnum(name, n, NamingOf<T>(), false) == internal::Found::Value) value = EnumOf<T>(n);
  }
  template <ReflectedEnum T>
  void Field(std::string_view name, std::optional<T>& value) {
    if (Copy(name, value)) return;
    long long n = 0;
    switch (ReadEnum(name, n, NamingOf<T>(), true)) {
      case internal::Found::None: return;
      case internal::Found::Null: value = std::nullopt; return;
      case internal::Found::Value: value = EnumOf<T>(n); return;
    }
  }
  template <ReflectedEnum T>
  void Field(std::string_view name, std::vector<T>& values) {
    if (Copy(name, values)) return;
    std::vector<long long> n;
    if (!ReadEnumList(name, n, NamingOf<T>())) return;
    values.clear();
    for (long long v : n) values.push_back(EnumOf<T>(v));
  }

  // A value of another type, read by its own from_json: only in a file that includes the JSON
  // reader (nlohmann/json.hpp) itself.
  template <typename T, typename Json = nlohmann::json>
    requires(!ReflectedEnum<T>)
  void Field(std::string_view name, T& value) {
    if (Copy(name, value)) return;
    const Json* j = Take(name);
    if (!j) return;
    try {
      value = j->template get<T>();
    } catch (const std::exception& e) {
      Warn(name, e.what());
    }
  }

  template <typename T>
  void Asset(std::string_view name, T& value) {
    if (Copy(name, value)) return;
    std::string asset;
    switch (ReadText(name, asset, "an asset is named by a text")) {
      case internal::Found::None: return;
      case internal::Found::Null: value = T{}; return;
      case internal::Found::Value:
        if (!AssetLoader<T>::Load(asset, value)) Warn(name, "asset [" + asset + "] not found");
        return;
    }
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
    std::string path;
    switch (ReadText(name, path, "a reference is a path")) {
      case internal::Found::None: return;
      case internal::Found::Null: ref = nullptr; return;
      case internal::Found::Value: break;
    }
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
    std::vector<std::optional<std::string>> paths;
    if (!ReadPaths(name, paths)) return;
    refs.assign(paths.size(), engine::Ref<T>());
    std::string field(name);
    internal::InstantiateContext* ctx = m_ctx;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (!paths[i]) continue;
      std::string path = std::move(*paths[i]);
      auto* vec = &refs;
      internal::Defer(*ctx, [ctx, vec, i, path, field] {
        if (i < vec->size()) (*vec)[i] = Lookup<T>(*ctx, path, field);
      });
    }
  }

  template <typename... A>
  void Event(std::string_view name, engine::Event<A...>& event) {
    ReadBindings(name, [&](internal::EventBinding&& b) { Bind(name, event, std::move(b)); });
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
    ReadStruct(name, [&](Reflector& child) { reflect(child, value); });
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
    // sized once: deferred references point into it
    ReadList(name, [&](size_t count) { values.assign(count, S{}); },
             [&](Reflector& child, size_t i) { reflect(child, values[i]); });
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

  // The reading steps behind the templates above, for the Read mode (they do nothing in the
  // others). Each marks the name as seen and reports an unusable value.
  // A text (an asset name or a path): None when absent or not a text (reported as notText).
  internal::Found ReadText(std::string_view name, std::string& out, const char* notText);
  // A list of paths; an entry that is not a text is none. False when absent or not a list.
  bool ReadPaths(std::string_view name, std::vector<std::optional<std::string>>& out);
  // An enumeration's value, by number or by its naming; None when absent or unusable, Null only
  // when nullable.
  internal::Found ReadEnum(std::string_view name, long long& out, const EnumNaming& naming, bool nullable);
  bool ReadEnumList(std::string_view name, std::vector<long long>& out, const EnumNaming& naming);
  // An event's bindings (one object or a list of them), each passed to bind in turn; unusable
  // ones are reported and skipped.
  void ReadBindings(std::string_view name, const std::function<void(internal::EventBinding&&)>& bind);
  // A record: calls reflect with a reflector over its members.
  void ReadStruct(std::string_view name, const std::function<void(Reflector&)>& reflect);
  // A list of records: calls resize with the list's length, then reflect for each entry that is
  // a record.
  void ReadList(std::string_view name, const std::function<void(size_t)>& resize,
                const std::function<void(Reflector&, size_t)>& reflect);

 private:
  template <typename C, typename... A, size_t... I>
  static void Call(C* c, void (C::*fn)(A...), const std::vector<HandlerValue>& args, std::index_sequence<I...>) {
    static const HandlerValue none;
    (c->*fn)(internal::FromHandlerValue<std::decay_t<A>>(I < args.size() ? args[I] : none)...);
  }

  template <typename T>
  static T EnumOf(long long n) {
    return static_cast<T>(static_cast<std::underlying_type_t<T>>(n));
  }
  template <typename T>
  static EnumNaming NamingOf() {
    if constexpr (NamedEnum<T>)
      return ReflectEnumNames(T{});
    else
      return {};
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
  // Copies, or reads a plain value from the file (Reflect.cpp).
  template <typename T>
  void Plain(std::string_view name, T& value);

  template <typename T>
  static engine::Ref<T> Lookup(internal::InstantiateContext& ctx, const std::string& path, std::string_view field);

  template <typename... A>
  void Bind(std::string_view name, engine::Event<A...>& event, internal::EventBinding b) {
    std::string field(name);
    internal::InstantiateContext* ctx = m_ctx;
    auto* ev = &event;
    internal::Defer(*ctx, [ctx, ev, target = std::move(b.target), component = std::move(b.component),
                           handler = std::move(b.handler), arg = std::move(b.arg), field] {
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

  const nlohmann::json* Take(std::string_view name);
  void Warn(std::string_view field, const std::string& text);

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
