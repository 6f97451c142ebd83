#pragma once
// The bit operators of a flag enumeration. An enumeration takes them by declaring, beside it,
//   constexpr bool FBitFlags(MyFlags) { return true; }
// (found by argument-dependent lookup; the operators stay away from every other enumeration).

#include <concepts>
#include <type_traits>

namespace engine {

template <class E>
concept BitFlagEnum = std::is_enum_v<E> && requires(E e) {
  { FBitFlags(e) } -> std::same_as<bool>;
};

}  // namespace engine

template <engine::BitFlagEnum E>
constexpr E operator|(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}
template <engine::BitFlagEnum E>
constexpr E operator&(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}
template <engine::BitFlagEnum E>
constexpr E operator~(E a) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(~static_cast<U>(a));
}
template <engine::BitFlagEnum E>
constexpr E& operator|=(E& a, E b) {
  return a = a | b;
}
template <engine::BitFlagEnum E>
constexpr E& operator&=(E& a, E b) {
  return a = a & b;
}
// True when every bit of want is set in flags.
template <engine::BitFlagEnum E>
constexpr bool FHasFlags(E flags, E want) {
  return (flags & want) == want;
}
