#pragma once
// Searches of object hierarchies and tinting of everything drawn under an object.

#include <string_view>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace ExtensionMethods {

// True when xfmChild is xfmSelf or lies anywhere below it; false when either is missing.
bool HasChild(const engine::Transform* xfmSelf, const engine::Transform* xfmChild);
// Sets the alpha of the colour of every renderer on the object and its active descendants.
void SetAlpha(engine::GameObject* object, float alpha);
// The root for an empty name or a root of that name; else the child path lookup; else the first
// match of a depth-first search through the children. None when nothing matches.
engine::Transform* FindDescendant(engine::Transform* root, std::string_view name);

}  // namespace ExtensionMethods
