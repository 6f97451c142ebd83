/*
 * Counts real time while its dialog is up and treats running out like the answer no: both go back
 * to the title. Each update adds to m_dTAccum, from which the message is rebuilt. The count runs
 * even when the dialog could not be created.
 */
#include "app/states/DemoTimeoutState.h"

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

using F = GameStateFlags;

DemoTimeoutState::DemoTimeoutState() : GameState(NAME, F::Default | F::BlurWorld | F::PauseWorld) {}

std::string DemoTimeoutState::StrMessage() const {
  // A limit just under 11 makes the display start at 10: at 0 seconds 10.999999 gives 10, at 1.5
  // seconds 9.499999 gives 9, and the last second shows 0.
  int seconds = static_cast<int>(TIMEOUT_TIMEOUT - m_dTAccum);  // truncated toward zero
  std::string text = m_strMessage;
  auto at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(seconds));
  return text;
}

void DemoTimeoutState::OnPush() {
  ScreenServices& screens = ScreenServices::Instance();
  const char* name = Gulchward::lastMenuKeyWasFromGamepad ? "prefabs/ui/confirm_dialog_switch" : "prefabs/ui/confirm_dialog";
  m_confirm = PrefabLoader::Instantiate(name, screens.DialogParent());
  if (engine::GameObject* box = m_confirm.get())
    screens.ConfirmDialogInit(*box, m_strTitle, StrMessage(), m_strYes, m_strNo, NAME, true,
                              [this](bool fYes) { OnConfirm(fYes); });
}

void DemoTimeoutState::OnUpdate() {
  // PauseWorld stops the World clock while this state is entered, so the count uses another one.
  m_dTAccum += ClockState::Dt(ClockState::Clock::Realtime);
  if (m_dTAccum > TIMEOUT_TIMEOUT) {
    if (Gulchward::instance) Gulchward::instance->ReturnToTitle();
    return;
  }
  if (engine::GameObject* box = m_confirm.get()) ScreenServices::Instance().ConfirmDialogSetMessage(*box, StrMessage());
}

void DemoTimeoutState::OnConfirm(bool fYes) {
  if (fYes)
    PopSelf();
  else if (Gulchward::instance)
    Gulchward::instance->ReturnToTitle();
}

void DemoTimeoutState::OnPop() {
  if (engine::GameObject* box = m_confirm.get()) engine::Destroy(*box);
}
