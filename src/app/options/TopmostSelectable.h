#pragma once
// Where a settings screen's own selection starts: the highest interactable control under its
// root, passing over the close button (reached by its own key, not by the arrows).

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

inline engine::Selectable* TopmostSelectable(engine::GameObject& root, const engine::GameObject* closeButton) {
  engine::Selectable* best = nullptr;
  for (engine::Selectable* s : root.GetComponentsInChildren<engine::Selectable>()) {
    if (!s->IsInteractable() || &s->gameObject() == closeButton) continue;
    if (!best || s->WorldCenter().y > best->WorldCenter().y) best = s;
  }
  return best;
}
