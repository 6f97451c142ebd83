#pragma once
// Runs queued script commands over frames, one after another per queue, waiting where a command
// says so: for the end event of an animation, move or flight it started, or for a delay on the
// World clock. Each evaluation context's queue identity names one queue; queues run side by side.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"

class ScriptQueue : public engine::Component {
 public:
  struct CommandEntry {
    MCommand cmd;
    std::shared_ptr<MEvalContext> ectx;
  };

  struct QueueEntry {
    std::shared_ptr<MEvalContext> ectx;
    std::deque<CommandEntry> queueCmd;
    bool fCommandStarted = false;
    double tCommandStarted = 0;
    std::optional<std::string> strNameWaitingFor;
  };

  // Commands one queue may start in one update; the rest wait for the next frame.
  static constexpr int MAX_COMMANDS_PER_QUEUE_PER_UPDATE = 1000;

  ScriptQueue();
  ~ScriptQueue() override;

  // The single instance; made with an object named "ScriptQueue" on first use.
  static ScriptQueue& instance();
  static bool exists() { return s_sq != nullptr; }

  static bool hasQueue();
  static void StartOrAppendQueue(const MCommand& cmd, const std::shared_ptr<MEvalContext>& ectx);
  static void StartOrAppendQueue(const std::vector<MCommand>& cmds, const std::shared_ptr<MEvalContext>& ectx);
  static void HandleStartEvent(const std::string& name);
  static void HandleEndEvent(const std::string& name);
  static void HandleDelayExecution();
  static void ClearAllQueues();
  static void RunScript(const std::string& script, const std::optional<std::string>& state,
                        const std::shared_ptr<MEvalContext>& ectx);

  // Trace texts are composed and dropped.
  static std::optional<std::string> Log(const std::string&) { return std::nullopt; }
  static std::optional<std::string> LogInternal(const std::string&) { return std::nullopt; }
  static void DebugLog(const std::string&) {}

  // Read-only views for tests and tools.
  const std::vector<std::shared_ptr<QueueEntry>>& queues() const { return m_aryQe; }
  const std::vector<std::shared_ptr<QueueEntry>>& queuesToAdd() const { return m_aryQeAdd; }

  void Update() override;
  void OnDestroy() override;

 private:
  QueueEntry& QeEnsure(MEvalContext* identity);
  void StartCommand(CommandEntry& entry);
  bool FIsCommandComplete(const QueueEntry& qe, const MCommand& cmd, double elapsed) const;
  void ClearNow();

  static inline ScriptQueue* s_sq = nullptr;

  std::vector<std::shared_ptr<QueueEntry>> m_aryQe;
  QueueEntry* m_qeExecutingCommand = nullptr;
  bool m_fExecutionDelayed = false;
  std::vector<std::shared_ptr<QueueEntry>> m_aryQeAdd;
  bool m_fUpdating = false;
  bool m_fClearAfterUpdate = false;
  bool m_fReportedBound = false;
};

// Held by whatever reports start events (a body, a projectile): it remembers the end events it
// still owes and reports them when it goes away, so that no queue waits for an event that can no
// longer come.
class ScriptQueueEvents {
 public:
  ScriptQueueEvents() = default;
  ~ScriptQueueEvents() { ReportAll(); }
  ScriptQueueEvents(const ScriptQueueEvents&) = delete;
  ScriptQueueEvents& operator=(const ScriptQueueEvents&) = delete;

  // Reports the start event and owes its end.
  void Start(const std::string& name);
  // Reports the end event if it is owed.
  void End(const std::string& name);
  // Reports every owed end event.
  void ReportAll();
  bool owes(const std::string& name) const { return m_setOwed.contains(name); }

 private:
  std::set<std::string> m_setOwed;
};
