/*
 * Shows the deletion screen and decides how to leave when it closes. The screen's onClose leads to
 * OnCloseUI, which reads the deletedSaves flag set by the screen.
 */
#include "app/states/DeleteSavesState.h"

#include "app/states/DeleteSavesUI.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/states/TitleStateWaa.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

void DeleteSavesState::OnPush() {
  if (engine::GameObject* go = PrefabLoader::Instantiate("prefabs/ui/delete_saves", ScreenServices::Instance().UIRoot())) {
    m_delsaves = go->GetComponent<DeleteSavesUI>();
    if (DeleteSavesUI* ui = m_delsaves.get()) ui->onClose = [this] { OnCloseUI(); };
  }
}

void DeleteSavesState::OnCloseUI() {
  DeleteSavesUI* ui = m_delsaves.get();
  // The title is restarted only when a deletion was made and the title is on the stack; otherwise,
  // also when the screen object is gone, the state just pops.
  if (ui && ui->deletedSaves && statemachineCur && statemachineCur->HasState(TitleStateWaa::NAME) && Gulchward::instance)
    Gulchward::instance->ReturnToTitle();
  else
    PopSelf();
}

void DeleteSavesState::OnPop() {
  if (DeleteSavesUI* ui = m_delsaves.get()) {
    ui->onClose = nullptr;
    engine::Destroy(ui->gameObject());
  }
}
