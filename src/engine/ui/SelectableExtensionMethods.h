#pragma once
// Focus navigation between interface controls with a direction key or stick: the nearest control
// in a direction, with wrap-around and next-in-line variants. root (optional) limits the search to
// controls at or below it; ignore lists objects whose controls are never chosen.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Selectable;

namespace SelectableExtensionMethods {

using IgnoreList = std::vector<GameObject*>;

// The engine's own neighbour in each direction.
Selectable* SelNavUp(Selectable* sel);
Selectable* SelNavDown(Selectable* sel);
Selectable* SelNavLeft(Selectable* sel);
Selectable* SelNavRight(Selectable* sel);

// SelInDirection in each direction.
Selectable* SelNavUp(Selectable* sel, GameObject* root, const IgnoreList* ignore = nullptr);
Selectable* SelNavDown(Selectable* sel, GameObject* root, const IgnoreList* ignore = nullptr);
Selectable* SelNavLeft(Selectable* sel, GameObject* root, const IgnoreList* ignore = nullptr);
Selectable* SelNavRight(Selectable* sel, GameObject* root, const IgnoreList* ignore = nullptr);

// SelInDirectionWrap in each direction.
Selectable* SelNavUpWrap(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);
Selectable* SelNavDownWrap(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);
Selectable* SelNavLeftWrap(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);
Selectable* SelNavRightWrap(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);

// SelInDirectionNext in each direction.
Selectable* SelNavNextUp(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);
Selectable* SelNavNextDown(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);
Selectable* SelNavNextLeft(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);
Selectable* SelNavNextRight(Selectable* sel, GameObject* root = nullptr, const IgnoreList* ignore = nullptr);

// The nearest control in dir, sideways candidates allowed.
Selectable* SelInDirection(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore);
// The nearest control in dir without sideways candidates; when there is none, the furthest control
// reached by stepping the opposite way (sel itself when there is nothing that way either).
Selectable* SelInDirectionWrap(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore);
// The next control in line in dir, ignoring the offset across the direction.
Selectable* SelInDirectionNext(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore);
// The core search.
Selectable* SelFind(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore,
                    bool fAllowSideways, bool fIgnoreCross);

}  // namespace SelectableExtensionMethods
}  // namespace engine
