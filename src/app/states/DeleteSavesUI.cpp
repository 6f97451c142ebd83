/*
 * Switches between three panels and reports back through onClose. deletedSaves stays set after the
 * deletion, so the owner can tell at closing whether one was requested.
 */
#include "app/states/DeleteSavesUI.h"

#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void DeleteSavesUI::Start() {
  deletedSaves = false;
  Show(choiceUI.get());
}

// Panels other than the given one are switched off, so one call moves the screen on; a null panel
// hides them all.
void DeleteSavesUI::Show(engine::GameObject* panel) {
  for (auto* ref : {&choiceUI, &confirmationUI, &cancelledUI})
    if (engine::GameObject* go = ref->get()) go->SetActive(go == panel);
}

void DeleteSavesUI::DeleteSaves() {
  deletedSaves = true;
  SavedGame::DeleteSaves();
  Show(confirmationUI.get());
}

void DeleteSavesUI::Cancel() { Show(cancelledUI.get()); }

void DeleteSavesUI::Close() {
  if (onClose) onClose();
}

void DeleteSavesUI::Reflect(engine::Reflector& r) {
  r.Ref("choiceUI", choiceUI);
  r.Ref("confirmationUI", confirmationUI);
  r.Ref("cancelledUI", cancelledUI);
  r.Handler("DeleteSaves", &DeleteSavesUI::DeleteSaves);
  r.Handler("Cancel", &DeleteSavesUI::Cancel);
  r.Handler("Close", &DeleteSavesUI::Close);
}
