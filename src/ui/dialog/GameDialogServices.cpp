/*
 * Routes dialog requests to the window they name. WindowOf turns the window value into a live
 * object on every call, so no pointer is cached here and a window that comes or goes is noticed at
 * the next request. Queries and commands for an absent window yield false or null, while the
 * popup's movement and closing calls go straight to static methods. Questions to the player take
 * another path: they are pushed as states on the game's state machine, with a callback for the
 * answer.
 */
#include "ui/dialog/GameDialogServices.h"

#include <memory>
#include <set>

#include "app/Gulchward.h"
#include "app/states/GameStateMachine.h"
#include "engine/Log.h"
#include "ui/confirm/ConfirmState.h"
#include "ui/GulText.h"
#include "ui/dialog/Dialog.h"
#include "ui/prompt/PromptState.h"
#include "ui/variants/InventoryPopup.h"
#include "ui/variants/Popup.h"
#include "ui/variants/SilentMovieDialog.h"
#include "ui/variants/TopTitlePopup.h"

namespace {

// The pointer is borrowed and null while that window has no instance, so callers test it before
// use. The return after the switch covers a value outside the enumeration.
Dialog* WindowOf(DialogServices::Window window) {
  switch (window) {
    case DialogServices::Window::Main: return Dialog::instance;
    case DialogServices::Window::Popup: return Popup::instance;
    case DialogServices::Window::InventoryPopup: return InventoryPopup::instance;
    case DialogServices::Window::SilentMovie: return SilentMovieDialog::instance;
    case DialogServices::Window::TopTitle: return TopTitlePopup::instance;
  }
  return nullptr;
}

// One line per missing window or feature, however often it is asked for.
void LogMissingOnce(const std::string& what) {
  // The set keeps its texts until the program ends, so a window that appears and later vanishes
  // again adds no second line.
  static std::set<std::string> s_logged;
  if (s_logged.insert(what).second) engine::Log::Warning("Dialog services: " + what + " is not available yet.");
}

}  // namespace

bool GameDialogServices::FExists(Window window) { return WindowOf(window) != nullptr; }

bool GameDialogServices::FIsTriggered(Window window) {
  Dialog* dialog = WindowOf(window);
  return dialog && dialog->isTriggered();
}

ScriptContext* GameDialogServices::Context(Window window) {
  Dialog* dialog = WindowOf(window);
  return dialog ? dialog->scriptContext() : nullptr;
}

bool GameDialogServices::HandleCommand(Window window, MEvalContext& ctx, MCommand& cmd) {
  Dialog* dialog = WindowOf(window);
  if (!dialog) {
    // A missing main window is left out of the log; the false result is the only sign of it.
    if (window != Window::Main) LogMissingOnce("the script window of type " + std::to_string(static_cast<int>(window)));
    return false;
  }
  return dialog->HandleCommand(ctx, cmd);
}

void GameDialogServices::PostRunScript(Window window) {
  if (Dialog* dialog = WindowOf(window)) dialog->PostRunScript();
}

void GameDialogServices::ForceUntrigger(Window window) {
  if (Dialog* dialog = WindowOf(window)) dialog->ForceUntrigger();
}

bool GameDialogServices::FIsScriptTriggered(Window window, const std::string& scriptId) {
  // The popup is asked through its static method even without an instance; the other windows need
  // one and answer false otherwise.
  if (window == Window::Popup) return Popup::FIsScriptTriggered(scriptId);
  Dialog* dialog = WindowOf(window);
  return dialog && dialog->FIsScriptTriggeredInternal(scriptId);
}

void GameDialogServices::PrimePopup(const engine::Vec3& position, engine::GameObject* object, bool fUntriggerOnMovement) {
  // The warning does not stop the request: PrimePopup is static and is called with or without an
  // instance.
  if (!Popup::instance) LogMissingOnce("the popup");
  Popup::PrimePopup(position, object, fUntriggerOnMovement);
}

void GameDialogServices::OnPlayerMoved() { Popup::OnPlayerMoved(); }
void GameDialogServices::OnPlayerExitTrigger() { Popup::OnPlayerExitTrigger(); }
void GameDialogServices::CloseAnyPopup() { Popup::CloseAnyPopup(); }

std::optional<std::string> GameDialogServices::StrResolveTooltip(const std::string& key) {
  std::string text = Tooltip::StrResolveTooltip(key);
  // An empty text counts as not found, so a returned value is never an empty string.
  if (text.empty()) return std::nullopt;
  return text;
}

void GameDialogServices::UnforceTooltip() { Link::UnforceTooltip(); }

void GameDialogServices::PushConfirm(const std::string& title, const std::string& message, const std::string& yes,
                                     const std::string& no, std::function<void(bool)> answer) {
  // Without a game instance the method returns before the state is made, and the answer callback
  // is not called.
  if (!Gulchward::instance) {
    engine::Log::Warning("No game-state stack to ask [" + title + "] on");
    return;
  }
  Gulchward::instance->state_machine().Push(std::make_shared<ConfirmState>(title, message, yes, no, std::move(answer)));
}

void GameDialogServices::PushPrompt(const std::string& style, const std::string& strDefault, const std::string& text,
                                    std::function<void(const std::string&)> onFilled) {
  // As in PushConfirm, the callback stays uncalled here; the warning quotes the text, not the
  // style.
  if (!Gulchward::instance) {
    engine::Log::Warning("No game-state stack to ask [" + text + "] on");
    return;
  }
  Gulchward::instance->state_machine().Push(std::make_shared<PromptState>(style, strDefault, text, std::move(onFilled)));
}
