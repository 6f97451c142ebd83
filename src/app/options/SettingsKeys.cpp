/*
 * Offers stateless helpers for moving a selection by keys, acting on it and attaching a hint to
 * it. The caller owns the selection and has to apply what Arrowed returns.
 */
#include "app/options/SettingsKeys.h"

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"

namespace SettingsKeys {

engine::Selectable* Arrowed(const Controls::InputProxy& ui, engine::Selectable* sel, engine::GameObject* root,
                            const engine::SelectableExtensionMethods::IgnoreList& ignore, Neighbour up, Neighbour down) {
  // Up wins if both keys go down in one frame. A null result means there is no move to make.
  if (ui.GetKeyDown(Key::UI_Up)) return up(sel, root, &ignore);
  if (ui.GetKeyDown(Key::UI_Down)) return down(sel, root, &ignore);
  return nullptr;
}

void Confirm(engine::Selectable& sel) {
  if (auto* dd = dynamic_cast<engine::Dropdown*>(&sel))
    dd->Show();
  else if (auto* button = dynamic_cast<engine::Button*>(&sel))
    button->Press();
  else if (auto* toggle = dynamic_cast<engine::Toggle*>(&sel))
    toggle->SetIsOn(!toggle->isOn());
}

void PlaceHint(engine::GameObject* hint, engine::Selectable* sel) {
  // A hint already under the selection is left alone, so repeated calls do not reparent it or
  // reset its position.
  if (!hint || !sel || hint->transform().parent() == &sel->transform()) return;
  hint->transform().SetParent(&sel->transform());
  hint->transform().SetLocalPosition({0, 0, 0});
}

}  // namespace SettingsKeys
