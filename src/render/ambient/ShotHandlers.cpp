/*
 * Searches an object hierarchy depth first for objects that have a hit shape, returning either the
 * first or all of them.
 */
#include "render/ambient/ShotHandlers.h"

#include "combat/CombatServices.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

// Parents come before their children. With fFirstOnly, the check on entry ends the search in the
// remaining branches once something is found.
void Collect(engine::GameObject& go, std::vector<engine::GameObject*>& out, bool fFirstOnly) {
  if (fFirstOnly && !out.empty()) return;
  if (CombatServices::Instance().FHasShootable(go)) out.push_back(&go);
  for (engine::Transform* child : go.transform().children()) Collect(child->gameObject(), out, fFirstOnly);
}

}  // namespace

engine::GameObject* FirstShootableObject(engine::GameObject& root) {
  std::vector<engine::GameObject*> found;
  Collect(root, found, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<engine::GameObject*> ShootableObjects(engine::GameObject& root) {
  std::vector<engine::GameObject*> found;
  Collect(root, found, false);
  return found;
}
