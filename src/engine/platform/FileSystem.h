#pragma once
// File operations on the local disk behind an interface, so that tests can make any of them fail.
// Every operation reports its failure with a reason; nothing throws.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The outcome of a file operation: ok, or the reason it failed.
struct [[nodiscard]] FileStatus {
  bool ok = true;
  std::string error;

  static FileStatus Ok() { return {}; }
  static FileStatus Fail(std::string reason) { return {false, std::move(reason)}; }
  explicit operator bool() const { return ok; }
};

enum class FileKind { None, File, Folder, Other };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The installed file system, else the real one.
  static FileSystem& Instance();
  // Installs a file system (not owned); none restores the real one.
  static void SetInstance(FileSystem* fileSystem);

  // What is at path; FileKind::None when nothing is there (not an error).
  virtual FileStatus Kind(const std::string& path, FileKind& kind) = 0;
  // The whole file as bytes (UTF-8 text).
  virtual FileStatus ReadText(const std::string& path, std::string& text) = 0;
  // Creates or truncates the file and writes text, then flushes it to the disk and closes it. A
  // failure at any of these steps is reported; the file may then hold part of the text.
  virtual FileStatus WriteText(const std::string& path, std::string_view text) = 0;
  // Copies a file, replacing an existing target; the copy is flushed to the disk.
  virtual FileStatus Copy(const std::string& from, const std::string& to) = 0;
  // Renames a file or folder; fails when something already exists at the target.
  virtual FileStatus Move(const std::string& from, const std::string& to) = 0;
  // Deletes a file; a missing file is not an error.
  virtual FileStatus Remove(const std::string& path) = 0;
  // Creates a folder and its missing parents; an existing folder is not an error.
  virtual FileStatus CreateFolder(const std::string& path) = 0;
  // Names of the files (not folders) in folder that match pattern ('*' any run, '?' one
  // character), sorted by name.
  virtual FileStatus List(const std::string& folder, std::string_view pattern, std::vector<std::string>& names) = 0;
  // Last write time of a file, in nanoseconds of the file clock.
  virtual FileStatus LastWriteTime(const std::string& path, int64_t& nanoseconds) = 0;
  // Puts source in the place of target in one step, so that target always holds either its old
  // or its new content. With a backup name, the displaced content stays there (an older backup is
  // replaced). target must exist.
  virtual FileStatus Replace(const std::string& target, const std::string& source, const std::string& backup) = 0;

  // From Begin to the matching End, renames (Move, Replace) on this thread leave the flush of their
  // folder's entries to the End, where each folder is flushed once: for files replaced together.
  // Batches nest; only the outermost End flushes.
  virtual void BeginFolderFlushBatch() {}
  virtual void EndFolderFlushBatch() {}

  bool Exists(const std::string& path);  // false also when the check fails
};

// A folder flush batch for the life of the object.
class FolderFlushBatch {
 public:
  explicit FolderFlushBatch(FileSystem& fileSystem) : m_fileSystem(fileSystem) { m_fileSystem.BeginFolderFlushBatch(); }
  ~FolderFlushBatch() { m_fileSystem.EndFolderFlushBatch(); }
  FolderFlushBatch(const FolderFlushBatch&) = delete;
  FolderFlushBatch& operator=(const FolderFlushBatch&) = delete;

 private:
  FileSystem& m_fileSystem;
};

// The real file system (std::filesystem and POSIX calls for flushing).
class DiskFileSystem : public FileSystem {
 public:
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
  void BeginFolderFlushBatch() override;
  void EndFolderFlushBatch() override;
};

// Writes a whole file through a temporary beside it that then takes the file's place, so that a
// failed or interrupted write leaves the old file as it was. A stray temporary is removed.
FileStatus WriteTextSafely(FileSystem& fileSystem, const std::string& path, std::string_view text);

// Whether name matches pattern ('*' any run of characters, '?' exactly one byte).
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Whether name can be one file name on every platform we run on: not empty, not "." or "..", no
// path separator, no control character, none of < > : " | ? *, and no trailing dot or blank.
bool IsPlainFileName(std::string_view name);

// Whether path, taken lexically, lies inside folder (and is not folder itself).
bool IsPathInside(const std::string& folder, const std::string& path);

}  // namespace engine
