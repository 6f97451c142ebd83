/*
 * Gives each object its id and handle slot, and reuses freed slots, latest first, under a new
 * generation so that old handles do not match the new occupant.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
// Built on first use, so objects created during static initialisation can already rely on it.
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
int g_nextInstanceId = 1;
}  // namespace

namespace internal {
std::vector<HandleSlot>& HandleSlots() {
  static std::vector<HandleSlot> slots(1);
  return slots;
}
}  // namespace internal

Object::Object() : m_instanceId(g_nextInstanceId++) {
  auto& slots = internal::HandleSlots();
  auto& free = FreeSlots();
  if (!free.empty()) {
    m_slot = free.back();
    free.pop_back();
  } else {
    m_slot = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[m_slot].object = this;
  m_generation = slots[m_slot].generation;
}

Object::~Object() {
  auto& slots = internal::HandleSlots();
  slots[m_slot].object = nullptr;
  ++slots[m_slot].generation;  // every handle to this object now reads none
  FreeSlots().push_back(m_slot);
}

}  // namespace engine
