#pragma once
// What the rest of the game asks of the dialog windows and the text interface: the five script
// windows (their command handler, open state and running script context), the popup's trigger
// bookkeeping, the tooltip helpers and the yes/no box.
// GameDialogServices implements it through the window classes named per method (Dialog, Popup,
// InventoryPopup, SilentMovieDialog, TopTitlePopup, Tooltip, Link); until the composition root
// installs it, the null service has no windows.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/ServiceSlot.h"

class MEvalContext;
class MCommand;
class ScriptContext;

namespace engine {
class GameObject;
}

class DialogServices : public engine::ServiceSlot<DialogServices> {
 public:
  // Dialog::instance, Popup::instance, InventoryPopup::instance, SilentMovieDialog::instance,
  // TopTitlePopup::instance.
  enum class Window { Main, Popup, InventoryPopup, SilentMovie, TopTitle };

  virtual ~DialogServices() = default;

  virtual bool FExists(Window window) = 0;
  // isTriggered: open on a script.
  virtual bool FIsTriggered(Window window) = 0;
  // m_context: the script context the window shows, or none.
  virtual ScriptContext* Context(Window window) = 0;
  // Dialog::HandleCommand: shows page and reward commands (true for those), then sets
  // "dialog_state.numoptions" to the number of option buttons shown.
  virtual bool HandleCommand(Window window, MEvalContext& ctx, MCommand& cmd) = 0;
  virtual void PostRunScript(Window window) = 0;
  virtual void ForceUntrigger(Window window) = 0;
  // Dialog::FIsScriptTriggered (Main) and Popup::FIsScriptTriggered (Popup).
  virtual bool FIsScriptTriggered(Window window, const std::string& scriptId) = 0;

  // The popup's trigger bookkeeping.
  virtual void PrimePopup(const engine::Vec3& position, engine::GameObject* object, bool fUntriggerOnMovement) = 0;
  virtual void OnPlayerMoved() = 0;
  virtual void OnPlayerExitTrigger() = 0;
  virtual void CloseAnyPopup() = 0;

  // Tooltip::StrResolveTooltip, Link::UnforceTooltip.
  virtual std::optional<std::string> StrResolveTooltip(const std::string& key) = 0;
  virtual void UnforceTooltip() = 0;

  // Pushes the "confirm" game state with its four texts; the answer action gets true for yes.
  virtual void PushConfirm(const std::string& title, const std::string& message, const std::string& yes,
                           const std::string& no, std::function<void(bool)> answer) = 0;
  // Pushes the "prompt" game state (PromptState) with its style bucket, default answer and text;
  // onFilled gets the answer. Without the dialog subsystem nothing is asked.
  virtual void PushPrompt(const std::string& style, const std::string& strDefault, const std::string& text,
                          std::function<void(const std::string&)> onFilled);

  // The service in force until one is installed.
  static DialogServices& Null();
};
