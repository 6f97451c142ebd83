/*
 * Walks transform trees recursively to test ancestry, set alpha and find objects by name,
 * accepting null inputs throughout.
 */
#include "world/ExtensionMethodsHierarchy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace ExtensionMethods {

bool HasChild(const engine::Transform* xfmSelf, const engine::Transform* xfmChild) {
  if (!xfmSelf || !xfmChild) return false;
  return xfmChild->IsChildOf(*xfmSelf);
}

void SetAlpha(engine::GameObject* object, float alpha) {
  if (!object) return;
  for (const auto& component : object->components()) {
    if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(component.get())) sprite->color.a = alpha;
    else if (auto* mesh = dynamic_cast<engine::MeshRenderer*>(component.get())) mesh->color.a = alpha;
  }
  // Only children are tested for being active, so the object passed in is tinted even when
  // inactive. An inactive child cuts off its whole branch, including active objects below it.
  for (engine::Transform* child : object->transform().children())
    if (child->gameObject().activeSelf()) SetAlpha(&child->gameObject(), alpha);
}

engine::Transform* FindDescendant(engine::Transform* root, std::string_view name) {
  if (!root || name.empty() || root->gameObject().name() == name) return root;
  // Tried before the recursion, so a match by child path beats a deeper one in an earlier branch.
  if (engine::Transform* found = root->Find(name)) return found;
  for (engine::Transform* child : root->children())
    if (engine::Transform* found = FindDescendant(child, name)) return found;
  return nullptr;
}

}  // namespace ExtensionMethods
