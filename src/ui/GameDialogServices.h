#pragma once
// The dialog services the game installs. The yes/no box is real: PushConfirm pushes the "confirm"
// state on the main stack. The script windows answer as the null service does until they exist.

#include "ui/DialogServices.h"

class GameDialogServices final : public DialogServices {
 public:
  bool FExists(Window) override { return false; }
  bool FIsTriggered(Window) override { return false; }
  ScriptContext* Context(Window) override { return nullptr; }
  bool HandleCommand(Window, MEvalContext&, MCommand&) override { return false; }
  void PostRunScript(Window) override {}
  void ForceUntrigger(Window) override {}
  bool FIsScriptTriggered(Window, const std::string&) override { return false; }
  void PrimePopup(const engine::Vec3&, engine::GameObject*, bool) override {}
  void OnPlayerMoved() override {}
  void OnPlayerExitTrigger() override {}
  void CloseAnyPopup() override {}
  bool HandleSaveFile(MEvalContext&, MCommand&) override { return false; }
  std::string StrNoBold(const std::string& text) override { return text; }
  std::optional<std::string> StrResolveTooltip(const std::string&) override { return std::nullopt; }
  void UnforceTooltip() override {}
  void PushConfirm(const std::string& title, const std::string& message, const std::string& yes,
                   const std::string& no, std::function<void(bool)> answer) override;
};
