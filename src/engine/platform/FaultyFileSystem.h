#pragma once
// A file system for tests that passes every operation to another one but fails the chosen ones on
// purpose, and can stop the way a dying process would: from a chosen operation on, nothing more
// reaches the disk.

#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace engine {

enum class FileOp { Kind, Read, Write, Copy, Move, Remove, CreateFolder, List, LastWriteTime, Replace };

// How a failing write fails, in the order of the steps of a write.
enum class WriteFault {
  Open,   // nothing is written
  Write,  // half of the text reaches the file
  Flush,  // half of the text reaches the file; the flush to the disk reports the error
  Close,  // the whole text reaches the file, but closing it reports an error
};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& base) : m_base(base) {}

  // Fails calls of op whose path (either path, for two-path operations) contains pathPart, after
  // letting the first `skip` matching calls through; `times` failures, or every one when -1.
  void FailOn(FileOp op, std::string pathPart = "", int skip = 0, int times = -1);
  // Fails writes (and the writing side of copies) the given way.
  void FailWrite(WriteFault fault, std::string pathPart = "", int skip = 0, int times = -1);
  // After `operations` more operations that change the disk, every further operation does
  // nothing and fails, as if the process had died. The dying operation itself, when it is a
  // write or a copy, leaves half of its text behind.
  void StopAfter(int operations);
  // Forgets every rule and the stop.
  void Clear();

  // Operations that changed (or tried to change) the disk so far.
  int changes() const { return m_cChanges; }
  bool stopped() const { return m_fStopped; }

  FileStatus Kind(const std::string& path, FileKind& kind) override;
  FileStatus ReadText(const std::string& path, std::string& text) override;
  FileStatus WriteText(const std::string& path, std::string_view text) override;
  FileStatus Copy(const std::string& from, const std::string& to) override;
  FileStatus Move(const std::string& from, const std::string& to) override;
  FileStatus Remove(const std::string& path) override;
  FileStatus CreateFolder(const std::string& path) override;
  FileStatus List(const std::string& folder, std::string_view pattern, std::vector<std::string>& names) override;
  FileStatus LastWriteTime(const std::string& path, int64_t& nanoseconds) override;
  FileStatus Replace(const std::string& target, const std::string& source, const std::string& backup) override;
  void BeginFolderFlushBatch() override { m_base.BeginFolderFlushBatch(); }
  void EndFolderFlushBatch() override { m_base.EndFolderFlushBatch(); }

 private:
  struct Rule {
    FileOp op;
    bool isWrite;
    WriteFault fault;
    std::string pathPart;
    int skip;
    int times;
  };

  // The rule that fails this call, if any (counting the call against it).
  const Rule* Match(FileOp op, const std::string& a, const std::string& b = "");
  // Counts a change; true when the process is to die on this one.
  bool Dies();
  FileStatus WriteFaulted(const std::string& path, std::string_view text, WriteFault fault);

  FileSystem& m_base;
  std::vector<Rule> m_rules;
  int m_stopAfter = -1;
  int m_cChanges = 0;
  bool m_fStopped = false;
};

}  // namespace engine
