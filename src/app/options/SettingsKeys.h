#pragma once
// The keys on a settings screen's column of controls, as the keyboard and video screens share
// them: up and down move the selection by the screen's own neighbour rule, confirm acts on the
// selected control, and the screen's key hint follows the selection.

#include "app/input/Controls.h"
#include "engine/ui/SelectableExtensionMethods.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

namespace SettingsKeys {

using Neighbour = engine::Selectable* (*)(engine::Selectable*, engine::GameObject*,
                                          const engine::SelectableExtensionMethods::IgnoreList*);

// The control the up or down key asks for from sel within root, or none (no such key this
// frame, or no neighbour that way).
engine::Selectable* Arrowed(const Controls::InputProxy& ui, engine::Selectable* sel, engine::GameObject* root,
                            const engine::SelectableExtensionMethods::IgnoreList& ignore, Neighbour up, Neighbour down);
// The confirm key on the selected control: a dropdown opens, a button is pressed, a toggle flips.
void Confirm(engine::Selectable& sel);
// Puts the hint under the selected control, so that it follows the control as layouts move it
// and draws over it.
void PlaceHint(engine::GameObject* hint, engine::Selectable* sel);

}  // namespace SettingsKeys
