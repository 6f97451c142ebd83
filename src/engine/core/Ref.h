#pragma once
// Weak handle to a game object or component: reads as none once its target has been destroyed
// (at the end of the frame in which Destroy was called). Slots are reused, so each handle also
// carries the slot's generation.

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  T* get() const { return static_cast<T*>(internal::ResolveHandle(m_slot, m_generation)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset(T* target = nullptr) {
    const Object* object = target;
    m_slot = object ? object->handleSlot() : 0;
    m_generation = object ? object->handleGeneration() : 0;
  }

  // Equal when both point at the same live target, or both read none.
  template <typename U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const Object*>(get()) == static_cast<const Object*>(other.get());
  }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  uint32_t m_slot = 0;
  uint32_t m_generation = 0;
};

}  // namespace engine
