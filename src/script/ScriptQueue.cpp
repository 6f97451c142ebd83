#include "script/ScriptQueue.h"

#include <algorithm>
#include <exception>

#include "app/AppServices.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "world/WaaServices.h"
#include "engine/core/GameObject.h"

namespace {

std::vector<std::string> ArgsOf(MCommand& cmd) { return cmd.argsSplit().value_or(std::vector<std::string>{}); }

double DtArg0(MCommand& cmd) { return cmd.argCount() > 0 ? cmd.DtArg(0) : 0.0; }

void ExecuteWithContext(MCommand& cmd, MEvalContext& ectx) {
  const MCommand::Callback callback = [&ectx](MCommand& c) { ectx.CommandCallback(c); };
  cmd.Execute(&callback);
}

void RunScriptFromState(const std::string& script, const std::optional<std::string>& state,
                        std::shared_ptr<MEvalContext> ectx) {
  ScriptContext ctx(script, std::move(ectx));
  ctx.RunState(state);
}

// Ops after which the area's elements are not re-made even when the context asks for it.
bool SkipsElementUpdate(MCommand::Op op) {
  switch (op) {
    case MCommand::NOP:
    case MCommand::ANIMATE:
    case MCommand::ANIMATESNAP:
    case MCommand::IDLE:
    case MCommand::RESETANIMATION:
    case MCommand::RESETANIMATIONS:
    case MCommand::MOVEELEMENT:
    case MCommand::TELEPORTELEMENT:
    case MCommand::TELEPORTPLAYER:
    case MCommand::FIREPROJECTILE:
    case MCommand::MOVETOTARGET:
    case MCommand::MOVEHOME:
      return true;
    default:
      return false;
  }
}

bool WaitsForEndEvent(MCommand::Op op) {
  switch (op) {
    case MCommand::ANIMATE:
    case MCommand::ANIMATESNAP:
    case MCommand::MOVEELEMENT:
    case MCommand::FIREPROJECTILE:
    case MCommand::MOVETOTARGET:
    case MCommand::MOVEHOME:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- the single instance ----

ScriptQueue::ScriptQueue() { s_sq = this; }

ScriptQueue::~ScriptQueue() {
  if (s_sq == this) s_sq = nullptr;
}

void ScriptQueue::OnDestroy() {
  if (s_sq == this) s_sq = nullptr;
}

ScriptQueue& ScriptQueue::instance() {
  if (!s_sq) engine::GameObject::Create("ScriptQueue")->AddComponent<ScriptQueue>();
  return *s_sq;
}

// ---- queueing and events ----

bool ScriptQueue::hasQueue() { return s_sq && (!s_sq->m_aryQe.empty() || !s_sq->m_aryQeAdd.empty()); }

ScriptQueue::QueueEntry& ScriptQueue::QeEnsure(MEvalContext* identity) {
  for (auto& qe : m_aryQe)
    if (qe->ectx.get() == identity) return *qe;
  for (auto& qe : m_aryQeAdd)
    if (qe->ectx.get() == identity) return *qe;
  auto qe = std::make_shared<QueueEntry>();
  qe->ectx = identity->weak_from_this().lock();
  m_aryQeAdd.push_back(qe);
  return *qe;
}

void ScriptQueue::StartOrAppendQueue(const MCommand& cmd, const std::shared_ptr<MEvalContext>& ectx) {
  StartOrAppendQueue(std::vector<MCommand>{cmd}, ectx);
}

void ScriptQueue::StartOrAppendQueue(const std::vector<MCommand>& cmds, const std::shared_ptr<MEvalContext>& ectx) {
  if (!ectx || cmds.empty()) return;
  // The identity must be shared to be kept alive; one that is not falls back to the context.
  MEvalContext* identity = ectx->QueueIdentity();
  if (identity->weak_from_this().expired()) identity = ectx.get();
  QueueEntry& qe = instance().QeEnsure(identity);
  for (const MCommand& cmd : cmds) qe.queueCmd.push_back(CommandEntry{cmd, ectx});
}

void ScriptQueue::HandleStartEvent(const std::string& name) {
  if (s_sq && s_sq->m_qeExecutingCommand) s_sq->m_qeExecutingCommand->strNameWaitingFor = name;
}

void ScriptQueue::HandleEndEvent(const std::string& name) {
  if (!s_sq) return;
  for (auto& qe : s_sq->m_aryQe)
    if (qe->strNameWaitingFor == name) qe->strNameWaitingFor.reset();
}

void ScriptQueue::HandleDelayExecution() {
  if (s_sq) s_sq->m_fExecutionDelayed = true;
}

void ScriptQueue::ClearAllQueues() {
  if (!s_sq) return;
  if (s_sq->m_fUpdating)
    s_sq->m_fClearAfterUpdate = true;
  else
    s_sq->ClearNow();
}

void ScriptQueue::ClearNow() {
  m_fClearAfterUpdate = false;
  m_aryQe.clear();
  m_aryQeAdd.clear();
}

void ScriptQueue::RunScript(const std::string& script, const std::optional<std::string>& state,
                            const std::shared_ptr<MEvalContext>& ectx) {
  RunScriptFromState(script, state, ectx);
}

// ---- the per-frame update ----

void ScriptQueue::Update() {
  m_fUpdating = true;
  const double t = AppServices::Instance().TWorld();
  bool fHitBound = false;

  struct EndOfUpdate {
    ScriptQueue& sq;
    ~EndOfUpdate() {
      sq.m_fUpdating = false;
      sq.m_qeExecutingCommand = nullptr;
      if (sq.m_fClearAfterUpdate) sq.ClearNow();
    }
  } endOfUpdate{*this};

  for (auto& qe : m_aryQeAdd) m_aryQe.push_back(std::move(qe));
  m_aryQeAdd.clear();

  std::vector<size_t> aryIqeEmpty;
  // Entries made during this update wait in m_aryQeAdd, so the list does not grow here.
  for (size_t iqe = 0; iqe < m_aryQe.size(); ++iqe) {
    std::shared_ptr<QueueEntry> qe = m_aryQe[iqe];
    int cStarted = 0;
    while (true) {
      if (qe->queueCmd.empty()) {
        aryIqeEmpty.push_back(iqe);
        break;
      }
      // References into a deque stay valid while commands are appended behind it.
      CommandEntry& entry = qe->queueCmd.front();
      m_fExecutionDelayed = false;
      if (!qe->fCommandStarted) {
        // A queue that keeps queueing commands that complete at once would never end the frame.
        if (cStarted >= MAX_COMMANDS_PER_QUEUE_PER_UPDATE) {
          fHitBound = true;
          break;
        }
        ++cStarted;
        m_qeExecutingCommand = qe.get();
        try {
          StartCommand(entry);
        } catch (const std::exception& e) {
          std::string text = "Queued command [" + entry.cmd.ToString() + "] caused an exception:\n" + e.what();
          if (entry.ectx)
            entry.ectx->LogError(text);
          else
            MEvalContext::LogErrorStatic(text);
        }
        m_qeExecutingCommand = nullptr;
        if (m_fExecutionDelayed) break;
        qe->fCommandStarted = true;
        qe->tCommandStarted = t;
      }
      if (!FIsCommandComplete(*qe, entry.cmd, t - qe->tCommandStarted)) break;
      qe->queueCmd.pop_front();
      qe->fCommandStarted = false;
    }
  }

  if (fHitBound && !m_fReportedBound)
    engine::Log::Warning("Script queue: a queue started " + std::to_string(MAX_COMMANDS_PER_QUEUE_PER_UPDATE) +
                         " commands in one frame; the rest run in later frames");
  m_fReportedBound = fHitBound;

  // A command started later in this update may have queued commands into an entry found empty.
  for (auto it = aryIqeEmpty.rbegin(); it != aryIqeEmpty.rend(); ++it)
    if (m_aryQe[*it]->queueCmd.empty()) m_aryQe.erase(m_aryQe.begin() + static_cast<std::ptrdiff_t>(*it));
}

void ScriptQueue::StartCommand(CommandEntry& entry) {
  MCommand& cmd = entry.cmd;
  const std::shared_ptr<MEvalContext>& ectx = entry.ectx;
  switch (cmd.op) {
    case MCommand::GOTO: {
      std::vector<std::string> args = ArgsOf(cmd);
      if (args.size() != 2) {
        std::string text = "Command [" + cmd.ToString() + "] expects two arguments, has " + std::to_string(args.size()) + ".";
        if (ectx)
          ectx->LogError(text);
        else
          MEvalContext::LogErrorStatic(text);
      }
      if (args.size() >= 2) RunScript(args[0], args[1], ectx);
      return;
    }
    case MCommand::DELAY:
      return;
    case MCommand::RUNSCRIPT: {
      std::vector<std::string> args = ArgsOf(cmd);
      if (!args.empty() && ectx) RunScript(args[0], std::nullopt, ectx->Clone());
      return;
    }
    default: {
      if (!ectx) return;
      MEvalContextPusher guard(ectx);
      ExecuteWithContext(cmd, *ectx);
      if (ectx->reloadWaaAfter && !SkipsElementUpdate(cmd.op)) WaaServices::Instance().UpdateElementsAfterScript();
      return;
    }
  }
}

bool ScriptQueue::FIsCommandComplete(const QueueEntry& qe, const MCommand& cmd, double elapsed) const {
  if (WaitsForEndEvent(cmd.op)) return !qe.strNameWaitingFor.has_value();
  if (cmd.op == MCommand::DELAY) return elapsed >= DtArg0(const_cast<MCommand&>(cmd));
  return true;
}

// ---- owed end events ----

void ScriptQueueEvents::Start(const std::string& name) {
  m_setOwed.insert(name);
  ScriptQueue::HandleStartEvent(name);
}

void ScriptQueueEvents::End(const std::string& name) {
  if (m_setOwed.erase(name)) ScriptQueue::HandleEndEvent(name);
}

void ScriptQueueEvents::ReportAll() {
  std::set<std::string> owed;
  owed.swap(m_setOwed);
  for (const std::string& name : owed) ScriptQueue::HandleEndEvent(name);
}
