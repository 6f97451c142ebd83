#pragma once
// The dialog services of the running game: the main window is the interface's Dialog, the other
// four its variants. A window missing from the scene answers as absent, and requests for it are
// logged once.

#include "ui/DialogServices.h"

class GameDialogServices final : public DialogServices {
 public:
  bool FExists(Window window) override;
  bool FIsTriggered(Window window) override;
  ScriptContext* Context(Window window) override;
  bool HandleCommand(Window window, MEvalContext& ctx, MCommand& cmd) override;
  void PostRunScript(Window window) override;
  void ForceUntrigger(Window window) override;
  bool FIsScriptTriggered(Window window, const std::string& scriptId) override;

  void PrimePopup(const engine::Vec3& position, engine::GameObject* object, bool fUntriggerOnMovement) override;
  void OnPlayerMoved() override;
  void OnPlayerExitTrigger() override;
  void CloseAnyPopup() override;

  std::optional<std::string> StrResolveTooltip(const std::string& key) override;
  void UnforceTooltip() override;

  void PushConfirm(const std::string& title, const std::string& message, const std::string& yes, const std::string& no,
                   std::function<void(bool)> answer) override;
  void PushPrompt(const std::string& style, const std::string& strDefault, const std::string& text,
                  std::function<void(const std::string&)> onFilled) override;
};
