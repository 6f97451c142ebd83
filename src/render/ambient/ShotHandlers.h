#pragma once
// Finding the hit shapes (Shootable) that the ambient props listen to: the props are set up in
// templates with their shapes on the same object or on a child.

#include <vector>

namespace engine {
class GameObject;
}

// The first object of the hierarchy, the object itself first and then its descendants in
// order, that carries a Shootable; none when no object does.
engine::GameObject* FirstShootableObject(engine::GameObject& root);
// Every object of the hierarchy that carries a Shootable, in the same order.
std::vector<engine::GameObject*> ShootableObjects(engine::GameObject& root);
