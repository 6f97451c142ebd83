#pragma once
// One run of a script: the evaluation context it runs in, the window that shows it (chosen from
// the entry state's name), the states it runs and the jumps it follows, and its exit.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "ui/DialogServices.h"

class MData;
class MScript;

enum class ScriptType : int32_t { Dialog = 0, Popup = 1, InventoryPopup = 2, SilentMovie = 3, TopTitlePopup = 4 };

class ScriptContext {
 public:
  std::string m_strScript;
  std::shared_ptr<MEvalContext> m_ectx;
  ScriptContext* m_scrctxNext = nullptr;
  bool m_fPushed = false;
  std::optional<std::string> m_strStateEntryPoint;
  bool isError = false;
  bool isExited = false;
  bool hasRun = false;
  ScriptType type = ScriptType::Dialog;
  bool dontIncrementScriptsRunCount = false;

  static constexpr const char* KEY_SCRIPT_CONTEXT_DATA = "script_context_data";
  static constexpr const char* KEY_SCRIPT_CONTEXT_WAA = "script_context_waa";
  static constexpr const char* SINGLE_COMMAND_SCRIPT_NAME = "<Debug console command>";
  static constexpr const char* SINGLE_COMMAND_STATE_NAME = "<single command>";
  static constexpr int MAX_SCRIPT_LOOPS = 1000;
  // The most scripts that may run inside one another.
  static constexpr int MAX_SCRIPT_NESTING = 50;

  static inline uint32_t HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER = 0;
  // The innermost context running now: the head of the chain of running contexts.
  static inline ScriptContext* current = nullptr;


  ScriptContext(const std::string& scriptId, MData* data, MData* waa, MData* object, bool reloadWaaAfter);
  ScriptContext(const std::string& scriptId, const std::optional<std::string>& entryState, MData* data, MData* waa,
                MData* object, bool reloadWaaAfter);
  // Borrows the context unchanged (handler, namespaces, queue identity).
  ScriptContext(const std::string& scriptId, std::shared_ptr<MEvalContext> ectx);
  // Runs a script record that the store does not hold (the console's single commands).
  ScriptContext(MScript* script, MData* data, MData* waa, MData* object);
  ~ScriptContext();
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  void Init(const std::string& scriptId, const std::optional<std::string>& entryState, MData* data, MData* waa,
            MData* object, bool reloadWaaAfter);
  void Run() { RunState(std::nullopt); }
  void RunState(const std::optional<std::string>& state);
  void ForceExitScript() { ExitScript(); }
  void Dispose() { ExitScript(); }
  void ExitScript();

  MEvalContext::HandleCommand* handleCommand() { return m_ectx ? &m_ectx->handleCommand : nullptr; }
  void handleCommand(MEvalContext::HandleCommand handler) {
    if (m_ectx) m_ectx->handleCommand = std::move(handler);
  }
  std::optional<std::string> entryPoint() const;
  const std::shared_ptr<MEvalContext>& evalContext() const { return m_ectx; }
  const std::string& scriptID() const { return m_strScript; }
  std::string ToString() const;

  static void EnsureContextNamespaces(MEvalContext& ectx, MData* waa, MData* object);
  static void DebugRunOneCommand(const MCommand& cmd);
  static bool IgnoreCommand(MEvalContext&, MCommand&) { return false; }
  // The window that shows scripts of a type.
  static DialogServices::Window WindowFor(ScriptType type);
  static ScriptType TypeFromEntryPoint(const std::optional<std::string>& entry);
  // Clears the chain and the counter, for tests.
  static void ResetStatics();

 private:
  void SetupScript(const std::string& scriptId, const std::optional<std::string>& entryState, MScript* record);
  void RunStateInternal(MScript::State* state);
  void Push();
  void Pop();
  uint32_t HashCode() const;
};
