/*
 * Gives the answers used while there are no dialog windows: one shared object whose queries report
 * nothing open and whose actions do nothing.
 */
#include "ui/DialogServices.h"

namespace {

// No window exists: handlers take nothing and texts come back unchanged.
class NullDialogServices final : public DialogServices {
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
  std::optional<std::string> StrResolveTooltip(const std::string&) override { return std::nullopt; }
  void UnforceTooltip() override {}
  // The answer action is dropped uncalled, so a caller gets neither yes nor no.
  void PushConfirm(const std::string&, const std::string&, const std::string&, const std::string&,
                   std::function<void(bool)>) override {}
};

}  // namespace

// An implementation that does not override this inherits it, and onFilled is then not called.
void DialogServices::PushPrompt(const std::string&, const std::string&, const std::string&,
                                std::function<void(const std::string&)>) {}

DialogServices& DialogServices::Null() {
  // Built on the first call and kept for the run; callers get a reference and must not delete it.
  static NullDialogServices s_null;
  return s_null;
}
