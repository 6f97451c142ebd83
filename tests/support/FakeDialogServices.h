#pragma once
// A dialog service for tests: windows that are open or not, each with its script id, a handler
// that takes display ops, and a log of the calls it received.

#include <map>
#include <string>
#include <vector>

#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "ui/DialogServices.h"

class FakeDialogServices : public DialogServices {
 public:
  std::map<Window, std::string> open;  // open windows and the script they show
  std::vector<std::string> calls;
  std::vector<std::string> said;
  int numOptions = 0;
  // The context each window shows (none when missing), and every command handed to a window as
  // window index, op name and say text or first argument.
  std::map<Window, ScriptContext*> contexts;
  std::vector<std::string> handled;

  bool FExists(Window w) override { return open.count(w) > 0; }
  bool FIsTriggered(Window w) override { return open.count(w) > 0; }
  ScriptContext* Context(Window w) override {
    auto it = contexts.find(w);
    return it == contexts.end() ? nullptr : it->second;
  }
  bool HandleCommand(Window w, MEvalContext&, MCommand& cmd) override {
    // Page and reward commands are the window's; every other op goes on to the world side.
    bool taken = cmd.op == MCommand::NOGUTTERS || (cmd.op >= MCommand::OPTION && cmd.op <= MCommand::PROMPTDIALS) ||
                 cmd.op == MCommand::ADDEFFECT || cmd.op == MCommand::ADDITEM || cmd.op == MCommand::ADDSKILL ||
                 (cmd.op >= MCommand::LEVELSKILL && cmd.op <= MCommand::ADDMEAT) || cmd.op == MCommand::MAPUNLOCK ||
                 cmd.op == MCommand::ADDJOURNAL;
    std::string text = cmd.sayArg() ? *cmd.sayArg() : (cmd.argCount() > 0 ? cmd.StrArg(0).value_or("") : "");
    handled.push_back(std::to_string(static_cast<int>(w)) + " " + MCommand::OpName(cmd.op) + " " + text);
    if (cmd.op == MCommand::SAY && !cmd.m_aryStrArg.empty()) said.emplace_back(cmd.m_aryStrArg[0]);
    if (cmd.op >= MCommand::OPTION && cmd.op <= MCommand::ANYKEYOPTION) ++numOptions;
    MEvalContext::SetInt(MCommand::KEY_NUM_OPTIONS_FULL, numOptions);
    return taken;
  }
  void PostRunScript(Window w) override { calls.push_back("PostRunScript " + std::to_string(static_cast<int>(w))); }
  void ForceUntrigger(Window w) override {
    calls.push_back("ForceUntrigger");
    open.erase(w);
  }
  bool FIsScriptTriggered(Window w, const std::string& id) override {
    auto it = open.find(w);
    return it != open.end() && it->second == id;
  }
  void PrimePopup(const engine::Vec3&, engine::GameObject*, bool fUntrigger) override {
    calls.push_back(std::string("PrimePopup ") + (fUntrigger ? "1" : "0"));
  }
  void OnPlayerMoved() override { calls.push_back("OnPlayerMoved"); }
  void OnPlayerExitTrigger() override { calls.push_back("OnPlayerExitTrigger"); }
  void CloseAnyPopup() override { open.erase(Window::Popup); }
  std::optional<std::string> StrResolveTooltip(const std::string& key) override {
    if (key.starts_with("literal:")) return key.substr(8);
    return std::nullopt;
  }
  void UnforceTooltip() override { calls.push_back("UnforceTooltip"); }
  void PushConfirm(const std::string& title, const std::string&, const std::string&, const std::string&,
                   std::function<void(bool)> answer) override {
    calls.push_back("PushConfirm " + title);
    if (answer) answer(true);
  }
};
