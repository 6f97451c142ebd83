/*
 * Wraps another file system and decides before each call whether it passes through, fails by a
 * rule or falls to a simulated stop. Calls that change the disk are counted first, then checked
 * against the rules, so an injected failure still counts as a change. Once stopped, file
 * operations fail without reaching the base and are no longer counted. The rules carry their own
 * countdowns, so the order of calls decides which one fails.
 */
#include "engine/platform/FaultyFileSystem.h"

namespace engine {

namespace {
constexpr const char* STOPPED = "the process has stopped";
constexpr const char* INJECTED = "injected failure";
}  // namespace

void FaultyFileSystem::FailOn(FileOp op, std::string pathPart, int skip, int times) {
  // The fault matters for writes only: a write failed through this rule acts like a failed open
  // and leaves the file untouched.
  m_rules.push_back({op, false, WriteFault::Open, std::move(pathPart), skip, times});
}

void FaultyFileSystem::FailWrite(WriteFault fault, std::string pathPart, int skip, int times) {
  // The write flag makes Match apply this rule to copies as well.
  m_rules.push_back({FileOp::Write, true, fault, std::move(pathPart), skip, times});
}

void FaultyFileSystem::StopAfter(int operations) {
  // The limit is relative to the changes made so far: after 5 changes, StopAfter(2) sets 7, so
  // changes 6 and 7 go through and the 8th dies. StopAfter(0) kills the next change.
  m_stopAfter = m_cChanges + operations;
  m_fStopped = false;
}

void FaultyFileSystem::Clear() {
  // The change count is kept, so changes() goes on counting from where it was.
  m_rules.clear();
  m_stopAfter = -1;
  m_fStopped = false;
}

// Takes the first rule that applies and is not still skipping. The returned pointer leads into
// m_rules, so it holds only until the rules are changed.
const FaultyFileSystem::Rule* FaultyFileSystem::Match(FileOp op, const std::string& a, const std::string& b) {
  for (Rule& rule : m_rules) {
    bool opMatches = rule.op == op || (rule.isWrite && op == FileOp::Copy);
    // A rule with 0 times left is spent but stays in the list; a negative number never runs out.
    if (!opMatches || rule.times == 0) continue;
    if (!rule.pathPart.empty() && a.find(rule.pathPart) == std::string::npos &&
        b.find(rule.pathPart) == std::string::npos)
      continue;
    // A skipping rule lets later rules have their say on the same call. With skip 2 and times 1,
    // the first two matching calls pass this rule, the third fails and later ones pass again.
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    if (rule.times > 0) --rule.times;
    return &rule;
  }
  return nullptr;
}

bool FaultyFileSystem::Dies() {
  ++m_cChanges;
  // A negative limit means that no stop is set.
  if (m_stopAfter >= 0 && m_cChanges > m_stopAfter) {
    m_fStopped = true;
    return true;
  }
  return false;
}

// Leaves on the base what the given fault would leave, then reports the failure. The result of the
// base write is dropped, since the call fails either way.
FileStatus FaultyFileSystem::WriteFaulted(const std::string& path, std::string_view text, WriteFault fault) {
  if (fault == WriteFault::Open) return FileStatus::Fail(std::string(INJECTED) + ": cannot open for writing");
  if (fault == WriteFault::Close) {
    (void)m_base.WriteText(path, text);
    return FileStatus::Fail(std::string(INJECTED) + ": cannot close");
  }
  (void)m_base.WriteText(path, text.substr(0, text.size() / 2));
  // Write and Flush leave the same half behind and differ only in the message; a text of 5 bytes
  // leaves 2.
  return FileStatus::Fail(std::string(INJECTED) + (fault == WriteFault::Flush ? ": cannot flush to disk" : ": cannot write"));
}

FileStatus FaultyFileSystem::Kind(const std::string& path, FileKind& kind) {
  kind = FileKind::None;
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  if (Match(FileOp::Kind, path)) return FileStatus::Fail(INJECTED);
  return m_base.Kind(path, kind);
}

FileStatus FaultyFileSystem::ReadText(const std::string& path, std::string& text) {
  // The output is cleared before any failure can return, so a caller never sees old text.
  text.clear();
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  if (Match(FileOp::Read, path)) return FileStatus::Fail(INJECTED);
  return m_base.ReadText(path, text);
}

FileStatus FaultyFileSystem::WriteText(const std::string& path, std::string_view text) {
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  // The stop comes before the rules, so a dying write does not use up a rule.
  if (Dies()) {
    (void)m_base.WriteText(path, text.substr(0, text.size() / 2));
    return FileStatus::Fail(STOPPED);
  }
  if (const Rule* rule = Match(FileOp::Write, path)) return WriteFaulted(path, text, rule->fault);
  return m_base.WriteText(path, text);
}

FileStatus FaultyFileSystem::Copy(const std::string& from, const std::string& to) {
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  std::string text;
  bool dies = Dies();
  // A dying copy skips Match, which would otherwise count the call against a rule.
  if (const Rule* rule = dies ? nullptr : Match(FileOp::Copy, from, to)) {
    if (!rule->isWrite) return FileStatus::Fail(INJECTED);
    // The source is read first even for an open fault, so a source that cannot be read reports its
    // own error.
    if (FileStatus read = m_base.ReadText(from, text); !read) return read;
    return WriteFaulted(to, text, rule->fault);
  }
  if (dies) {
    // If the source cannot be read, the dying copy leaves the target alone.
    if (m_base.ReadText(from, text)) (void)m_base.WriteText(to, std::string_view(text).substr(0, text.size() / 2));
    return FileStatus::Fail(STOPPED);
  }
  return m_base.Copy(from, to);
}

FileStatus FaultyFileSystem::Move(const std::string& from, const std::string& to) {
  // The short circuit matters: Dies counts a change, so it must not run once the process has
  // stopped.
  if (m_fStopped || Dies()) return FileStatus::Fail(STOPPED);
  if (Match(FileOp::Move, from, to)) return FileStatus::Fail(INJECTED);
  return m_base.Move(from, to);
}

FileStatus FaultyFileSystem::Remove(const std::string& path) {
  if (m_fStopped || Dies()) return FileStatus::Fail(STOPPED);
  if (Match(FileOp::Remove, path)) return FileStatus::Fail(INJECTED);
  return m_base.Remove(path);
}

FileStatus FaultyFileSystem::CreateFolder(const std::string& path) {
  if (m_fStopped || Dies()) return FileStatus::Fail(STOPPED);
  if (Match(FileOp::CreateFolder, path)) return FileStatus::Fail(INJECTED);
  return m_base.CreateFolder(path);
}

FileStatus FaultyFileSystem::List(const std::string& folder, std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  // Rules are matched against the folder, not against the pattern or the names found.
  if (Match(FileOp::List, folder)) return FileStatus::Fail(INJECTED);
  return m_base.List(folder, pattern, names);
}

FileStatus FaultyFileSystem::LastWriteTime(const std::string& path, int64_t& nanoseconds) {
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  if (Match(FileOp::LastWriteTime, path)) return FileStatus::Fail(INJECTED);
  return m_base.LastWriteTime(path, nanoseconds);
}

FileStatus FaultyFileSystem::Replace(const std::string& target, const std::string& source, const std::string& backup) {
  if (m_fStopped) return FileStatus::Fail(STOPPED);
  if (Dies()) {
    // Dying halfway: the backup of the old content is made, the new file is not yet in place.
    if (!backup.empty()) (void)m_base.Copy(target, backup);
    return FileStatus::Fail(STOPPED);
  }
  // Only the target and the source are compared with the rules; the backup path is not.
  if (Match(FileOp::Replace, target, source)) return FileStatus::Fail(INJECTED);
  return m_base.Replace(target, source, backup);
}

}  // namespace engine
