/*
 * Keeps the list of enabled colliders that the physics queries walk. OnEnable appends a collider
 * and notes its position in m_liveIndex; OnDisable and the destructor both take it out through
 * Unlist.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {
struct LiveList {
  std::vector<Collider*> colliders;
  uint64_t changes = 0;
};
LiveList& List() {
  static LiveList list;
  return list;
}
std::vector<Collider*>& Live() { return List().colliders; }
}  // namespace

Collider::~Collider() { Unlist(); }

int Collider::layer() const { return gameObject().layer(); }

void Collider::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("isTrigger", isTrigger);
}

void Collider::OnEnable() {
  // An index of -1 means not listed, so enabling twice adds no second entry and Unlist can run
  // twice.
  if (m_liveIndex >= 0) return;
  m_liveIndex = static_cast<int>(Live().size());
  Live().push_back(this);
  ++List().changes;
}

void Collider::OnDisable() { Unlist(); }

// Keeps the enable order: later colliders move up by one.
void Collider::Unlist() {
  if (m_liveIndex < 0) return;
  auto& live = Live();
  live.erase(live.begin() + m_liveIndex);
  // Positions must match the list again: after erasing index 1 of four, the colliders at 2 and 3
  // become 1 and 2.
  for (size_t i = static_cast<size_t>(m_liveIndex); i < live.size(); ++i) live[i]->m_liveIndex = static_cast<int>(i);
  m_liveIndex = -1;
  ++List().changes;
}

const std::vector<Collider*>& Collider::liveColliders() { return Live(); }

uint64_t Collider::liveChanges() { return List().changes; }

}  // namespace engine
