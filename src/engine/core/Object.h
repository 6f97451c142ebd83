#pragma once
// The base of everything in the object model (game objects and their components): a unique
// instance id and a slot in the handle table that weak handles (Ref<T>) check.

#include <cstdint>
#include <vector>

namespace engine {

class Object;

namespace internal {
struct HandleSlot {
  Object* object = nullptr;
  uint32_t generation = 0;
};
// Slot 0 is never used, so a zero handle is none.
std::vector<HandleSlot>& HandleSlots();

inline Object* ResolveHandle(uint32_t slot, uint32_t generation) {
  auto& slots = HandleSlots();
  if (slot == 0 || slot >= slots.size()) return nullptr;
  const HandleSlot& s = slots[slot];
  return s.generation == generation ? s.object : nullptr;
}
}  // namespace internal

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the run of the program; never reused.
  int GetInstanceID() const { return m_instanceId; }
  // True once Destroy was called; the object itself goes away at the end of the frame.
  bool isMarkedForDestroy() const { return m_fMarkedForDestroy; }

  uint32_t handleSlot() const { return m_slot; }
  uint32_t handleGeneration() const { return m_generation; }

 protected:
  Object();

 private:
  friend class SceneGraph;
  int m_instanceId;
  uint32_t m_slot;
  uint32_t m_generation;
  bool m_fMarkedForDestroy = false;
};

}  // namespace engine
