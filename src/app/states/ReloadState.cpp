/*
 * Pairs one Console clock pause with one release, and at push untriggers whichever of two dialog
 * windows exist.
 */
#include "app/states/ReloadState.h"

#include "app/ClockState.h"
#include "ui/DialogServices.h"

void ReloadState::OnPush() {
  ClockState::PushPause(ClockState::Clock::Console);
  m_fPaused = true;
  DialogServices& dialogs = DialogServices::Instance();
  for (auto window : {DialogServices::Window::Main, DialogServices::Window::Popup})
    if (dialogs.FExists(window)) dialogs.ForceUntrigger(window);
}

void ReloadState::OnPop() {
  // The flag keeps an unmatched or repeated pop from releasing a pause this state does not hold.
  if (m_fPaused) ClockState::PopPause(ClockState::Clock::Console);
  m_fPaused = false;
}
