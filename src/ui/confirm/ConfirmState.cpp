/*
 * Asks a yes/no question as a game state: OnPush builds the box and subscribes to its answer, and
 * OnConfirm pops the state and reports back. The box holds a listener with a bare pointer to this
 * state, so both OnPop and the destructor cut that link.
 */
#include "ui/confirm/ConfirmState.h"

#include "app/assets/PrefabLoader.h"
#include "app/states/GameStateMachine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "ui/UI.h"
#include "ui/confirm/ConfirmDialog.h"
#include "ui/confirm/ModalState.h"

using F = GameStateFlags;

ConfirmState::ConfirmState(std::string strTitle, std::string strMessage, std::string strYes, std::string strNo,
                           std::function<void(bool)> onConfirm)
    : GameState(NAME, F::AllowDebugOverlay | F::BlurWorld | F::PauseWorld | F::NewControlLegendGroup),
      m_strTitle(std::move(strTitle)),
      m_strMessage(std::move(strMessage)),
      m_strYes(std::move(strYes)),
      m_strNo(std::move(strNo)),
      m_onConfirm(std::move(onConfirm)) {}

void ConfirmState::OnPush() {
  engine::TemplateHandle tmpl = PrefabLoader::Load(PREFAB_NAME);
  engine::GameObject* go = tmpl ? engine::Instantiate(*tmpl, UI::uiParent(), false) : nullptr;
  ConfirmDialog* box = go ? go->GetComponentInChildren<ConfirmDialog>(true) : nullptr;
  if (!box) {
    engine::Log::Error(std::string("No yes/no box in the template [") + PREFAB_NAME + "]: the question [" +
                       m_strTitle + "] cannot be asked");
    // m_confirm stays empty on this path, so OnPop and the destructor have no box to undo.
    if (go) engine::Destroy(*go);
    return;
  }
  m_confirm = box;
  box->Init(m_strTitle, m_strMessage, m_strYes, m_strNo);
  // The handle is found only if the stack already holds this state; with an empty one the box
  // would read no keys.
  box->SetState(ModalState::WeakSelf(*this));
  m_token = box->onConfirm.Subscribe([this](bool f) { OnConfirm(f); });
}

void ConfirmState::OnConfirm(bool f) {
  if (!ModalState::FIsTop(*this)) return;
  // Popping drops this state: the callback is taken first.
  auto callback = std::move(m_onConfirm);
  // After this line only the local callback may be touched. It runs with this question already off
  // the stack, so a state it pushes is not the one popped here.
  PopSelf();
  if (callback) callback(f);
}

void ConfirmState::OnPop() {
  // The box lives to the end of the frame: a second click on it must not reach this state.
  if (ConfirmDialog* box = m_confirm.get()) {
    box->onConfirm.Unsubscribe(m_token);
    engine::Destroy(box->gameObject());
  }
}

ConfirmState::~ConfirmState() {
  // Covers a state that is dropped without OnPop while its box still lives.
  if (ConfirmDialog* box = m_confirm.get()) box->onConfirm.Unsubscribe(m_token);
}

ConfirmDialog* ConfirmState::confirm() const { return m_confirm.get(); }
