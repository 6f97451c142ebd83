/*
 * Puts a yes/no question to the player by handing its texts and answer action to a ConfirmState on
 * the main state stack.
 */
#include "ui/GameDialogServices.h"

#include <memory>

#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "engine/Log.h"
#include "ui/confirm/ConfirmDialog.h"
#include "ui/confirm/ConfirmState.h"

void GameDialogServices::PushConfirm(const std::string& title, const std::string& message, const std::string& yes,
                                     const std::string& no, std::function<void(bool)> answer) {
  // Without the game instance, only a warning is logged and answer is not called.
  if (!Gulchward::instance) {
    engine::Log::Warning("No game-state stack to ask [" + title + "] on");
    return;
  }
  Gulchward::instance->state_machine().Push(std::make_shared<ConfirmState>(title, message, yes, no, std::move(answer)));
}
