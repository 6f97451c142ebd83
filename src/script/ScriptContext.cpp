/*
 * Runs a script from its entry state through the gotos and script jumps it asks for, then leaves
 * the context to the window that shows it or exits it. The constructors all end in SetupScript,
 * which finds the record and picks the window; RunState chooses the state and RunStateInternal
 * loops over the jumps. Commands don't jump by themselves: the loop reads a target state, a script
 * id or an exit flag from buffer keys after a state has run. Contexts that are running form a
 * chain from current, which gives the nesting depth. ExitScript drops m_ectx, so code that follows
 * a run must allow for a null one.
 */
#include "script/ScriptContext.h"

#include <exception>

#include "app/AppServices.h"
#include "data/records/MData.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "script/MScript.h"
#include "script/ScriptModel.h"
#include "script/ScriptText.h"
#include "world/WaaServices.h"
#include "engine/core/Resets.h"

namespace {
// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool s_registeredReset = engine::Resets::Register(&ScriptContext::ResetStatics);
}  // namespace

ScriptContext::ScriptContext(const std::string& scriptId, MData* data, MData* waa, MData* object, bool reloadWaaAfter) {
  Init(scriptId, std::nullopt, data, waa, object, reloadWaaAfter);
}

ScriptContext::ScriptContext(const std::string& scriptId, const std::optional<std::string>& entryState, MData* data,
                             MData* waa, MData* object, bool reloadWaaAfter) {
  Init(scriptId, entryState, data, waa, object, reloadWaaAfter);
}

ScriptContext::ScriptContext(const std::string& scriptId, std::shared_ptr<MEvalContext> ectx) : m_ectx(std::move(ectx)) {
  // A caller without a context gets a fresh one on the player's record, so the lines below can
  // rely on m_ectx.
  if (!m_ectx) m_ectx = std::make_shared<MEvalContext>(ScriptModel::Instance().Player());
  EnsureContextNamespaces(*m_ectx, nullptr, nullptr);
  SetupScript(scriptId, std::nullopt, nullptr);
}

ScriptContext::ScriptContext(MScript* script, MData* data, MData* waa, MData* object) {
  m_ectx = std::make_shared<MEvalContext>(data);
  EnsureContextNamespaces(*m_ectx, waa, object);
  // Passing the record along keeps SetupScript from looking it up in the store.
  SetupScript(script ? script->id : std::string(), std::nullopt, script);
}

ScriptContext::~ScriptContext() {
  // Unlinks a context that is still in the chain, so that current and its followers don't point at
  // a destroyed object.
  if (m_fPushed) Pop();
  ExitScript();
}

void ScriptContext::Init(const std::string& scriptId, const std::optional<std::string>& entryState, MData* data,
                         MData* waa, MData* object, bool reloadWaaAfter) {
  // Clearing the flags and making a new evaluation context lets an object that has exited be set
  // up and run again.
  isError = false;
  isExited = false;
  hasRun = false;
  m_ectx = std::make_shared<MEvalContext>(data);
  m_ectx->reloadWaaAfter = reloadWaaAfter;
  EnsureContextNamespaces(*m_ectx, waa, object);
  SetupScript(scriptId, entryState, nullptr);
}

void ScriptContext::EnsureContextNamespaces(MEvalContext& ectx, MData* waa, MData* object) {
  MData* state = ectx.EnsureNamespace("dialog_state");
  // SetInt of 0, without formatting the 0 each run.
  for (const char* key : {MCommand::KEY_NUM_OPTIONS, MCommand::KEY_SIZEOFRANDOM}) {
    // A record with removeZeroes keeps a zero as a missing key. Either way, counts left by an
    // earlier run are gone before this one starts.
    if (state->removeZeroes)
      state->RemoveKey(key);
    else
      state->data.Set(key, "0");
  }
  ectx.EnsureNamespace(MCommand::KEY_COMMAND_ARGUMENT_NAMESPACE);
  if (object) ectx.AddNamespace(KEY_SCRIPT_CONTEXT_DATA, object);
  if (waa) ectx.AddNamespace(KEY_SCRIPT_CONTEXT_WAA, waa);
}

DialogServices::Window ScriptContext::WindowFor(ScriptType type) {
  switch (type) {
    case ScriptType::Popup: return DialogServices::Window::Popup;
    case ScriptType::InventoryPopup: return DialogServices::Window::InventoryPopup;
    case ScriptType::SilentMovie: return DialogServices::Window::SilentMovie;
    case ScriptType::TopTitlePopup: return DialogServices::Window::TopTitle;
    default: return DialogServices::Window::Main;
  }
}

ScriptType ScriptContext::TypeFromEntryPoint(const std::optional<std::string>& entry) {
  if (!entry) return ScriptType::Dialog;
  // "invpopup" also contains "popup", so it must be tested first: "invpopup_start" gives
  // InventoryPopup, while "popup_start" falls through to Popup. The match may be anywhere in the
  // name.
  if (entry->find("invpopup") != std::string::npos) return ScriptType::InventoryPopup;
  if (entry->find("popup") != std::string::npos) return ScriptType::Popup;
  if (entry->find("silentmovie") != std::string::npos) return ScriptType::SilentMovie;
  if (entry->find("toptitle") != std::string::npos) return ScriptType::TopTitlePopup;
  return ScriptType::Dialog;
}

void ScriptContext::SetupScript(const std::string& scriptId, const std::optional<std::string>& entryState,
                                MScript* record) {
  m_strScript = scriptId;
  m_strStateEntryPoint = entryState;
  m_ectx->strScriptContext = scriptId;
  MScript* script = record ? record : ModelManager::GetScript(scriptId);
  if (!script) {
    m_ectx->LogError("The script was not found.");
    isError = true;
  }
  m_ectx->scriptContext = script;
  // entryPoint() falls back to the record's first state, so the type can be worked out only after
  // scriptContext is set. A missing record without an explicit entry state gives Dialog.
  type = TypeFromEntryPoint(entryPoint());
  // A borrowed context may already have a handler, and that one stays. The lambda captures the
  // window by value, so it doesn't depend on this object's lifetime.
  if (!m_ectx->handleCommand) {
    DialogServices::Window window = WindowFor(type);
    m_ectx->handleCommand = [window](MEvalContext& ctx, MCommand& cmd) {
      return DialogServices::Instance().HandleCommand(window, ctx, cmd);
    };
  }
}

std::optional<std::string> ScriptContext::entryPoint() const {
  if (m_strStateEntryPoint) return m_strStateEntryPoint;
  if (!m_ectx || !m_ectx->scriptContext || !m_ectx->scriptContext->firstState) return std::nullopt;
  return m_ectx->scriptContext->firstState->id;
}

uint32_t ScriptContext::HashCode() const {
  // The address serves as a label in messages. Dropping the low 4 bits turns 0x1230 into 0x123;
  // the number is not unique over time, since a later object may get the same address.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4);
}

std::string ScriptContext::ToString() const {
  return "SC:" + (m_strScript.empty() ? std::to_string(HashCode()) : m_strScript);
}

void ScriptContext::RunState(const std::optional<std::string>& stateName) {
  // Read now: a run that exits drops the evaluation context.
  const bool reloadWaaAfter = m_ectx && m_ectx->reloadWaaAfter;
  if (isError) {
    if (m_ectx) m_ectx->LogError("Can't run because of a previous error!");
  } else if (isExited || !m_ectx) {
    MEvalContext::LogErrorStatic("ScriptContext " + std::to_string(HashCode()) + " exited, but is being asked to run again!");
  } else if (!m_ectx->scriptContext) {
    isError = true;
    m_ectx->LogError("A missing script tried to run! There's probably a prior error message about this.");
  } else {
    // An empty name counts as no name and falls back to entryPoint(), as Run() does.
    std::optional<std::string> name = (stateName && !stateName->empty()) ? stateName : entryPoint();
    MScript::State* state = name ? m_ectx->scriptContext->StateForName(*name) : nullptr;
    if (!state) {
      isError = true;
      m_ectx->LogError("Tried to run state [" + name.value_or("") + "], but that state wasn't found in the script.");
    } else {
      RunStateInternal(state);
    }
  }

  // Reached after failed runs too, since the errors above don't return early.
  if (reloadWaaAfter) WaaServices::Instance().UpdateElementsAfterScript();

  DialogServices& dialogs = DialogServices::Instance();
  if (type != ScriptType::Dialog) {
    DialogServices::Window window = WindowFor(type);
    // A window that holds this context decides what follows, so the exit below is skipped. A
    // context of another type may also sit in the main window, which is why that one is asked as
    // well.
    if (dialogs.FExists(window) && dialogs.Context(window) == this) return dialogs.PostRunScript(window);
  }
  if (dialogs.FExists(DialogServices::Window::Main) && dialogs.Context(DialogServices::Window::Main) == this)
    return dialogs.PostRunScript(DialogServices::Window::Main);
  // No window holds the context, so nothing would continue it later and it ends here.
  ExitScript();
}

void ScriptContext::RunStateInternal(MScript::State* state) {
  if (!state) {
    m_ectx->LogError("Tried to run a missing state.");
    return;
  }
  // Scripts that start scripts (an acquisition script adding its own item, say) end at a depth
  // the call stack can hold.
  int nesting = 0;
  for (ScriptContext* outer = current; outer; outer = outer->m_scrctxNext) ++nesting;
  // The count is taken before Push(), so it covers the contexts already running. With 49 in the
  // chain this one runs as the 50th; with 50 it is refused.
  if (nesting >= MAX_SCRIPT_NESTING) {
    isError = true;
    engine::Log::Error("Script [" + m_strScript + "] not run: scripts nest deeper than " +
                       std::to_string(MAX_SCRIPT_NESTING));
    return;
  }
  // The context is held for the whole run: a command may exit the script and drop m_ectx.
  std::shared_ptr<MEvalContext> ectx = m_ectx;
  bool fFailed = false;
  Push();
  // The static MEvalContext calls below name no context, so this run's context is pushed before
  // the first command.
  MEvalContextPusher guard(ectx);
  try {
    MEvalContext* raw = ectx.get();
    const MCommand::Callback callback = [raw](MCommand& cmd) { raw->CommandCallback(cmd); };
    MScript::State* next = state;
    for (int pass = 0; next; ++pass) {
      // Gotos and script jumps both count as passes. Passes 0 to 999 run a state; a jump that
      // would start pass 1000 is reported and ends the loop.
      if (pass == MAX_SCRIPT_LOOPS) {
        isError = true;
        ectx->LogError("looped " + std::to_string(MAX_SCRIPT_LOOPS) + " times, is there an infinite loop somewhere?");
        break;
      }
      hasRun = true;
      ectx->stateContext = next;
      next->Execute(&callback);
      ectx->stateContext = nullptr;
      next = nullptr;

      // Reading the target also removes it, so one goto is followed once. A goto goes ahead of a
      // script jump: its continue skips the check for a script id, which stays in its buffer for a
      // later pass.
      if (std::optional<std::string> target = MEvalContext::GetAndRemoveString(MCommand::KEY_GOTO_BUFFER)) {
        next = ectx->scriptContext ? ectx->scriptContext->StateForName(*target) : nullptr;
        if (!next) {
          isError = true;
          ectx->LogError("References non-existent state [" + *target + "]");
          break;
        }
        continue;
      }
      std::optional<std::string> scriptId = MEvalContext::GetAndRemoveString(MCommand::KEY_RUNSCRIPT_BUFFER);
      // Neither a goto nor a script jump is waiting, so the run is complete.
      if (!scriptId) break;
      // A jump to another script cancels an exit still pending.
      MEvalContext::RemoveKey(MCommand::KEY_EXIT_FLAG);
      MScript* script = ModelManager::GetScript(*scriptId);
      if (!script) {
        isError = true;
        ectx->LogError("Tried to jump to script [" + *scriptId + "], which wasn't found.");
        break;
      }
      if (!script->firstState) {
        isError = true;
        ectx->LogError("Jumped to script [" + *scriptId + "], which has no obvious first state.");
        break;
      }
      // The name and the record change together, so that later messages and goto lookups refer to
      // the new script. The type stays as it was, and with it the window.
      m_strScript = *scriptId;
      ectx->strScriptContext = *scriptId;
      ectx->scriptContext = script;
      next = script->firstState;
    }

    // Looked at only after the loop, so an exit flag doesn't stop a goto that is also waiting. The
    // loop's error breaks come through here too.
    if (MEvalContext::HasKey(MCommand::KEY_EXIT_FLAG)) {
      // The popup window decides itself when it closes.
      if (type == ScriptType::Popup)
        MEvalContext::RemoveKey(MCommand::KEY_EXIT_FLAG);
      else
        ExitScript();
    }
  } catch (const std::exception& e) {
    fFailed = true;
    engine::Log::Error(std::string("Script stopped due to exception:\n") + e.what());
  } catch (...) {
    fFailed = true;
    engine::Log::Error("Script stopped due to exception:\nunknown exception");
  }
  // An exception skips the reset inside the loop, which would leave the context pointing at a
  // state that no longer runs.
  if (fFailed) ectx->stateContext = nullptr;
  // The two are undone in the reverse order of their setup, also after a caught exception.
  guard.Dispose();
  Pop();
  // Counts runs, not states: one that follows five gotos adds 1. Failed runs count too, but those
  // refused above for their nesting returned earlier.
  if (!dontIncrementScriptsRunCount) ++HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER;
}

void ScriptContext::ExitScript() {
  if (isExited) return;
  // Set before the clean-up, so a repeated call, such as the destructor's after a run that has
  // exited, does nothing.
  isExited = true;
  std::optional<std::string> arg;
  // A context that has run no state leaves the buffer keys alone. The pusher is needed because an
  // exit may come from outside a run, when this context isn't the pushed one.
  if (hasRun && m_ectx) {
    MEvalContextPusher pusher(m_ectx);
    MEvalContext::RemoveKey(MCommand::KEY_PUSHRANDOM_QUEUE);
    if (m_ectx->m_randomQueue) m_ectx->m_randomQueue->clear();
    MEvalContext::RemoveKey(MCommand::KEY_EXIT_FLAG);
    arg = MEvalContext::GetAndRemoveString(MCommand::KEY_EXIT_ARGUMENT);
  }
  m_ectx.reset();
  // The argument was copied out before m_ectx was dropped. The application state is pushed last,
  // when this context is already marked as exited.
  if (arg && !arg->empty()) AppServices::Instance().PushStateByName(*arg);
}

void ScriptContext::Push() {
  if (m_fPushed) {
    engine::Log::Error("Tried to Push() script context [" + ToString() + "] while it's already pushed!");
    return;
  }
  m_scrctxNext = current;
  current = this;
  m_fPushed = true;
}

void ScriptContext::Pop() {
  if (!m_fPushed) {
    engine::Log::Error("Tried to Pop() script context [" + ToString() + "] while it's not pushed!");
    return;
  }
  if (current == this) {
    current = m_scrctxNext;
  } else {
    // A context may be removed from the middle of the chain. With C, B, A linked in that order,
    // popping B makes C point at A and leaves current on C.
    for (ScriptContext* c = current; c; c = c->m_scrctxNext) {
      if (c->m_scrctxNext == this) {
        c->m_scrctxNext = m_scrctxNext;
        break;
      }
    }
  }
  m_scrctxNext = nullptr;
  m_fPushed = false;
}

void ScriptContext::DebugRunOneCommand(const MCommand& cmd) {
  // The record lives on this stack frame. It is declared before ctx, so it is destroyed after the
  // context that points at it.
  MScript script(SINGLE_COMMAND_SCRIPT_NAME);
  script.NewState(SINGLE_COMMAND_STATE_NAME)->AddCommand(cmd);
  ScriptModel& model = ScriptModel::Instance();
  ScriptContext ctx(&script, model.Player(), model.LoadedWaa(), nullptr);
  ctx.RunState(std::string(SINGLE_COMMAND_STATE_NAME));
}

void ScriptContext::ResetStatics() {
  // Only the head is cleared; a context still marked as pushed keeps its own flag and link.
  current = nullptr;
  HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER = 0;
}
