/*
 * Implements the file-reading half of Reflector: it takes named values out of a JSON object,
 * checks their shape and passes them to the header's templates as plain C++ values. The Read
 * functions start with Take, which yields nothing when the field is absent or the mode is not
 * Read, so the component then keeps its current value. Conversion errors in plain values and
 * enumerations become warnings, and loading goes on with the next field. References and events are
 * only collected as text here; the header defers their lookup.
 */
#include "engine/core/Reflect.h"

#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

namespace internal {
// The JSON writer gives "2.0" for 2.0, where std::to_string would give "2.000000".
std::string NumberText(double d) { return nlohmann::json(d).dump(); }
}  // namespace internal

namespace {

using internal::Found;

// Whether a number read into an integer field fits it; a decimal beyond the field's range is
// refused, as converting it would be undefined.
template <typename T>
bool FitsInteger(const nlohmann::json& j) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    if (j.is_number_float()) {
      const double d = j.get<double>();
      // digits leaves out the sign bit, so the bound is 2^31 for a 32-bit int and 2^8 for an
      // unsigned char: 255.9 passes and is truncated to 255, while 256.0 is refused. A power of
      // two is exact in a double, which the maximum of a 64-bit type is not.
      const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);
      if (!(d >= (std::is_signed_v<T> ? -bound : 0.0) && d < bound)) return false;
    }
  }
  return true;
}

// Read as the JSON library reads an enumeration without names: its number.
enum class AnyEnum : long long {};

// Throws on an unusable value when the naming is strict, so callers must catch. With
// unknownIsFirst set, anything unmatched falls back to the first entry instead.
long long EnumValue(const nlohmann::json& j, const EnumNaming& naming) {
  if (!naming.names) return static_cast<long long>(j.get<AnyEnum>());
  if (naming.unknownIsFirst) {
    if (j.is_string())
      for (size_t i = 0; i < naming.count; ++i)
        if (j.get_ref<const std::string&>() == naming.names[i].name) return naming.names[i].value;
    return naming.count ? naming.names[0].value : 0;
  }
  // The number is a position in the table, not the enumeration's own value: with entries valued 10
  // and 20, a 1 in the file reads as 20.
  if (j.is_number_integer()) {
    int n = j.get<int>();
    if (n < 0 || n >= static_cast<int>(naming.count)) throw std::invalid_argument("no value " + std::to_string(n));
    return naming.names[n].value;
  }
  // Anything but a text, decimals included, makes get throw, which the callers report like an
  // unknown name.
  std::string s = j.get<std::string>();
  for (size_t i = 0; i < naming.count; ++i)
    if (s == naming.names[i].name) return naming.names[i].value;
  throw std::invalid_argument("no value [" + s + "]");
}

}  // namespace

// The name is recorded before the lookup, so namesSeen() holds what the component asked for even
// where the file lacks it. The returned pointer leads into the caller's JSON and must not outlive
// it.
const nlohmann::json* Reflector::Take(std::string_view name) {
  if (m_mode != Mode::Read) return nullptr;
  m_seen.emplace(name);
  auto it = m_fields->find(name);
  return it == m_fields->end() ? nullptr : &*it;
}

void Reflector::Warn(std::string_view field, const std::string& text) {
  // Only Read mode has a context, so there is nowhere to report to in the others.
  if (m_ctx) internal::ReflectWarning(*m_ctx, "field [" + std::string(field) + "]: " + text);
}

template <typename T>
void Reflector::Plain(std::string_view name, T& value) {
  // Copy can also return false in Apply mode, when no matching field was captured; Take then
  // returns null and the value stays as it is.
  if (Copy(name, value)) return;
  const nlohmann::json* j = Take(name);
  if (!j) return;
  try {
    if constexpr (internal::IsOptional<T>::value) {
      using V = typename T::value_type;
      if (j->is_null())
        value = std::nullopt;
      else if (!FitsInteger<V>(*j))
        Warn(name, "the number is out of the field's range");
      else
        value = j->get<V>();
    } else if (!FitsInteger<T>(*j)) {
      Warn(name, "the number is out of the field's range");
    } else {
      value = j->get<T>();
    }
  } catch (const std::exception& e) {
    // The conversion throws before the assignment takes place, so the field keeps its former
    // value.
    Warn(name, e.what());
  }
}

// Each use defines one Field overload that forwards to Plain. A new plain type needs both its
// declaration in Reflect.h and a line here. The variadic parameter also admits type names that
// contain commas.
#define GULCH_REFLECT_PLAIN(...) \
  void Reflector::Field(std::string_view name, __VA_ARGS__& value) { Plain(name, value); }
GULCH_REFLECT_PLAIN(bool)
GULCH_REFLECT_PLAIN(char)
GULCH_REFLECT_PLAIN(signed char)
GULCH_REFLECT_PLAIN(unsigned char)
GULCH_REFLECT_PLAIN(short)
GULCH_REFLECT_PLAIN(unsigned short)
GULCH_REFLECT_PLAIN(int)
GULCH_REFLECT_PLAIN(unsigned)
GULCH_REFLECT_PLAIN(long)
GULCH_REFLECT_PLAIN(unsigned long)
GULCH_REFLECT_PLAIN(long long)
GULCH_REFLECT_PLAIN(unsigned long long)
GULCH_REFLECT_PLAIN(float)
GULCH_REFLECT_PLAIN(double)
GULCH_REFLECT_PLAIN(std::string)
GULCH_REFLECT_PLAIN(Vec2)
GULCH_REFLECT_PLAIN(Vec3)
GULCH_REFLECT_PLAIN(Quat)
GULCH_REFLECT_PLAIN(Color)
GULCH_REFLECT_PLAIN(std::optional<bool>)
GULCH_REFLECT_PLAIN(std::optional<int>)
GULCH_REFLECT_PLAIN(std::optional<unsigned>)
GULCH_REFLECT_PLAIN(std::optional<long long>)
GULCH_REFLECT_PLAIN(std::optional<float>)
GULCH_REFLECT_PLAIN(std::optional<double>)
GULCH_REFLECT_PLAIN(std::optional<std::string>)
GULCH_REFLECT_PLAIN(std::optional<Vec2>)
GULCH_REFLECT_PLAIN(std::optional<Vec3>)
GULCH_REFLECT_PLAIN(std::optional<Color>)
GULCH_REFLECT_PLAIN(std::vector<bool>)
GULCH_REFLECT_PLAIN(std::vector<int>)
GULCH_REFLECT_PLAIN(std::vector<unsigned>)
GULCH_REFLECT_PLAIN(std::vector<long long>)
GULCH_REFLECT_PLAIN(std::vector<float>)
GULCH_REFLECT_PLAIN(std::vector<double>)
GULCH_REFLECT_PLAIN(std::vector<std::string>)
GULCH_REFLECT_PLAIN(std::vector<Vec2>)
GULCH_REFLECT_PLAIN(std::vector<Vec3>)
GULCH_REFLECT_PLAIN(std::vector<Quat>)
GULCH_REFLECT_PLAIN(std::vector<Color>)
#undef GULCH_REFLECT_PLAIN

Found Reflector::ReadText(std::string_view name, std::string& out, const char* notText) {
  const nlohmann::json* j = Take(name);
  if (!j) return Found::None;
  // Null is kept apart from None because Asset and Ref clear their field on Null but leave it
  // alone on None.
  if (j->is_null()) return Found::Null;
  if (!j->is_string()) {
    Warn(name, notText);
    return Found::None;
  }
  out = j->get<std::string>();
  return Found::Value;
}

bool Reflector::ReadPaths(std::string_view name, std::vector<std::optional<std::string>>& out) {
  const nlohmann::json* j = Take(name);
  if (!j) return false;
  if (!j->is_array()) {
    Warn(name, "a list of references is an array of paths");
    return false;
  }
  // Entries keep their positions: ["a", 5, "b"] gives three slots with the middle one empty, and
  // so three references of which the second is none.
  out.assign(j->size(), std::nullopt);
  for (size_t i = 0; i < j->size(); ++i)
    if ((*j)[i].is_string()) out[i] = (*j)[i].get<std::string>();
  return true;
}

Found Reflector::ReadEnum(std::string_view name, long long& out, const EnumNaming& naming, bool nullable) {
  const nlohmann::json* j = Take(name);
  if (!j) return Found::None;
  // A null in a field that is not nullable goes on to EnumValue, which rejects it unless
  // unknownIsFirst turns it into the first entry.
  if (nullable && j->is_null()) return Found::Null;
  try {
    out = EnumValue(*j, naming);
    return Found::Value;
  } catch (const std::exception& e) {
    Warn(name, e.what());
    return Found::None;
  }
}

bool Reflector::ReadEnumList(std::string_view name, std::vector<long long>& out, const EnumNaming& naming) {
  const nlohmann::json* j = Take(name);
  if (!j) return false;
  try {
    // Values gather in a local list, so a bad entry halfway leaves out untouched. A field that is
    // not an array throws in get and ends in the same handler.
    std::vector<long long> values;
    for (const auto& v : j->get<std::vector<nlohmann::json>>()) values.push_back(EnumValue(v, naming));
    out = std::move(values);
    return true;
  } catch (const std::exception& e) {
    Warn(name, e.what());
    return false;
  }
}

void Reflector::ReadBindings(std::string_view name, const std::function<void(internal::EventBinding&&)>& bind) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  auto one = [&](const nlohmann::json& b) {
    if (!b.is_object() || !b.contains("handler") || !b["handler"].is_string()) {
      Warn(name, "an event binding needs a handler name");
      return;
    }
    internal::EventBinding binding;
    binding.target = b.value("target", std::string());
    // An empty component name places no limit on which component type supplies the handler.
    binding.component = b.contains("component") && b["component"].is_string() ? b["component"].get<std::string>() : "";
    binding.handler = b["handler"].get<std::string>();
    if (b.contains("arg")) {
      const auto& a = b["arg"];
      // Integers are tested before numbers in general, since is_number() is true for both and
      // would turn 3 into 3.0. An arg of another kind, such as null, leaves binding.arg unset, and
      // the event then passes its own arguments.
      if (a.is_boolean())
        binding.arg = a.get<bool>();
      else if (a.is_number_integer())
        binding.arg = a.get<long long>();
      else if (a.is_number())
        binding.arg = a.get<double>();
      else if (a.is_string())
        binding.arg = a.get<std::string>();
    }
    bind(std::move(binding));
  };
  if (j->is_object()) {
    one(*j);
  } else if (j->is_array()) {
    // An entry without a usable handler name is reported and skipped; the entries after it are
    // still bound.
    for (const auto& b : *j) one(b);
  } else {
    Warn(name, "an event binding is an object or a list of them");
  }
}

void Reflector::ReadStruct(std::string_view name, const std::function<void(Reflector&)>& reflect) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  if (!j->is_object()) {
    Warn(name, "a record is a JSON object");
    return;
  }
  // The child shares the target and context but records names in its own set, so a record's
  // members do not appear in the outer namesSeen(). Take succeeds only in Read mode, where m_ctx
  // is set.
  Reflector child(m_target, *j, *m_ctx);
  reflect(child);
}

void Reflector::ReadList(std::string_view name, const std::function<void(size_t)>& resize,
                         const std::function<void(Reflector&, size_t)>& reflect) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  if (!j->is_array()) {
    Warn(name, "a list of records is a JSON array");
    return;
  }
  // The resize must come before any record is read, and happen only once: reflect may defer work
  // that holds addresses of elements, which a later growth would move.
  resize(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    // An entry that is not an object keeps the default element made by the resize, so later
    // records stay at their file positions.
    if (!(*j)[i].is_object()) continue;
    Reflector child(m_target, (*j)[i], *m_ctx);
    reflect(child, i);
  }
}

}  // namespace engine
