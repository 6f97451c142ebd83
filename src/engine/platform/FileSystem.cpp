/*
 * Gives the program its file operations through one replaceable service, with a POSIX disk version
 * as the default. Failures come back as a status with a text instead of exceptions, and readers
 * hand over their results only once the whole operation has worked. New content reaches its final
 * name by a rename from a temporary file, so the old content stays whole until that step. Renames
 * then flush the parent folder, at once or, inside a batch, once per folder when the outermost
 * batch of the thread ends.
 */
#include "engine/platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// A static inside a function is ready on first use, even when another static initializer asks for
// it.
FileSystem*& Installed() {
  static FileSystem* installed = nullptr;
  return installed;
}

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

std::string CodeText(const char* what, const std::error_code& ec) { return std::string(what) + ": " + ec.message(); }

// Flushes a folder's entry table to the disk after a rename; not every file system allows it, so
// a failure here is not reported.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The open folder flush batch of this thread: its depth, and the folders waiting for their flush.
struct FolderFlushes {
  int depth = 0;
  std::vector<fs::path> folders;
};
// Per thread, so a batch on one thread does not hold back the flushes of another and needs no
// lock.
thread_local FolderFlushes t_flushes;

void SyncFolderOf(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  // A bare name such as "save.txt" has no parent part; its folder is the current one.
  if (parent.empty()) parent = ".";
  if (t_flushes.depth > 0) {
    // A folder waits only once, so ten renames in one folder cost one flush at the end of the
    // batch.
    for (const fs::path& waiting : t_flushes.folders)
      if (waiting == parent) return;
    t_flushes.folders.push_back(std::move(parent));
    return;
  }
  SyncFolder(parent);
}

}  // namespace

FileSystem& FileSystem::Instance() {
  static DiskFileSystem disk;
  FileSystem* installed = Installed();
  return installed ? *installed : disk;
}

// Only the pointer is kept, so the object must outlive its use here; null brings the disk version
// back.
void FileSystem::SetInstance(FileSystem* fileSystem) { Installed() = fileSystem; }

bool FileSystem::Exists(const std::string& path) {
  FileKind kind = FileKind::None;
  // A failed check also gives false; callers that must tell it from an absent file use Kind.
  return Kind(path, kind) && kind != FileKind::None;
}

FileStatus DiskFileSystem::Kind(const std::string& path, FileKind& kind) {
  kind = FileKind::None;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  switch (status.type()) {
    // A missing path is a valid answer, not a failure: the kind stays None and the error code is
    // ignored.
    case fs::file_type::not_found:
      return FileStatus::Ok();
    case fs::file_type::regular:
      kind = FileKind::File;
      return FileStatus::Ok();
    case fs::file_type::directory:
      kind = FileKind::Folder;
      return FileStatus::Ok();
    case fs::file_type::none:
      return FileStatus::Fail(CodeText("cannot check", ec));
    // Devices, sockets and pipes end up here, as does a type the system could not determine, which
    // may carry an error.
    default:
      if (ec) return FileStatus::Fail(CodeText("cannot check", ec));
      kind = FileKind::Other;
      return FileStatus::Ok();
  }
}

FileStatus DiskFileSystem::ReadText(const std::string& path, std::string& text) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileStatus::Fail(ErrnoText("cannot open", errno));
  std::string buffer;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // A signal interrupted the call before any data came; reading again loses nothing.
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      return FileStatus::Fail(ErrnoText("cannot read", err));
    }
    if (n == 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
  }
  if (::close(fd) != 0) return FileStatus::Fail(ErrnoText("cannot close", errno));
  // Set only after a full read, so a failure halfway leaves the caller's text empty instead of cut
  // short.
  text = std::move(buffer);
  return FileStatus::Ok();
}

FileStatus DiskFileSystem::WriteText(const std::string& path, std::string_view text) {
  // Opening already empties an existing file, so a failure further on loses its old content.
  // WriteTextSafely avoids this by writing under another name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FileStatus::Fail(ErrnoText("cannot open for writing", errno));
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return FileStatus::Fail(ErrnoText("cannot write", err));
    }
    // A write may take only part of the data: if 4 of 10 bytes went out, the next round sends the
    // remaining 6.
    done += static_cast<size_t>(n);
  }
  // Errors of delayed writes (a full disk, a lost network share) show only here.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return FileStatus::Fail(ErrnoText("cannot flush to disk", err));
  }
  if (::close(fd) != 0) return FileStatus::Fail(ErrnoText("cannot close", errno));
  return FileStatus::Ok();
}

FileStatus DiskFileSystem::Copy(const std::string& from, const std::string& to) {
  // The whole content passes through memory, and the target gets the flush that WriteText does.
  std::string text;
  if (FileStatus read = ReadText(from, text); !read) return read;
  return WriteText(to, text);
}

FileStatus DiskFileSystem::Move(const std::string& from, const std::string& to) {
  FileKind kind = FileKind::None;
  if (FileStatus check = Kind(to, kind); !check) return check;
  // POSIX rename would silently replace an existing file, so the target is checked beforehand.
  if (kind != FileKind::None) return FileStatus::Fail("cannot move: the target already exists");
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return FileStatus::Fail(CodeText("cannot move", ec));
  SyncFolderOf(to);
  return FileStatus::Ok();
}

FileStatus DiskFileSystem::Remove(const std::string& path) {
  std::error_code ec;
  // Removing a path that does not exist is no error. Replace relies on this when there is no
  // earlier backup.
  fs::remove(path, ec);
  if (ec) return FileStatus::Fail(CodeText("cannot delete", ec));
  return FileStatus::Ok();
}

FileStatus DiskFileSystem::CreateFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    std::error_code ec2;
    // An error does not count if the folder is there after all, for example because another
    // process made it meanwhile.
    if (!fs::is_directory(path, ec2)) return FileStatus::Fail(CodeText("cannot create folder", ec));
  }
  return FileStatus::Ok();
}

FileStatus DiskFileSystem::List(const std::string& folder, std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return FileStatus::Fail(CodeText("cannot list folder", ec));
  std::vector<std::string> found;
  // A failed step turns the iterator into the end iterator and leaves its error in ec, which is
  // why ec is checked after the loop.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    // An entry whose type cannot be read is skipped like a folder; it does not fail the listing.
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (MatchesPattern(name, pattern)) found.push_back(std::move(name));
  }
  if (ec) return FileStatus::Fail(CodeText("cannot list folder", ec));
  // Folders list their entries in no fixed order; sorting by bytes makes the result repeatable.
  std::sort(found.begin(), found.end());
  names = std::move(found);
  return FileStatus::Ok();
}

FileStatus DiskFileSystem::LastWriteTime(const std::string& path, int64_t& nanoseconds) {
  std::error_code ec;
  fs::file_time_type time = fs::last_write_time(path, ec);
  if (ec) return FileStatus::Fail(CodeText("cannot read the write time", ec));
  // Counted from the file clock's own epoch, which need not be that of the system clock, so
  // compare these values only with each other.
  nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  return FileStatus::Ok();
}

// Both files are checked before anything changes. A failure up to the rename leaves the target's
// content as it was, though an older backup may already be gone.
FileStatus DiskFileSystem::Replace(const std::string& target, const std::string& source, const std::string& backup) {
  FileKind kind = FileKind::None;
  if (FileStatus check = Kind(target, kind); !check) return check;
  if (kind != FileKind::File) return FileStatus::Fail("cannot replace: there is no file to replace");
  if (FileStatus check = Kind(source, kind); !check) return check;
  if (kind != FileKind::File) return FileStatus::Fail("cannot replace: the new file is missing");
  if (!backup.empty()) {
    // The backup is a second name for the target's content, made before the target changes, so
    // the target stays intact whatever happens from here on.
    if (FileStatus removed = Remove(backup); !removed) return removed;
    // link fails if the name exists, hence the removal above. After the rename the backup name
    // still leads to the old content, without a byte copied.
    if (::link(target.c_str(), backup.c_str()) != 0) {
      int err = errno;
      // These errors mean that a hard link cannot be made here, so a real copy is tried. Other
      // errors end the call before the target is touched.
      if (err != EXDEV && err != EPERM && err != ENOTSUP && err != EMLINK && err != ENOSYS)
        return FileStatus::Fail(ErrnoText("cannot keep the backup", err));
      if (FileStatus copied = Copy(target, backup); !copied) return copied;
    }
  }
  // rename() swaps the target's entry in one step on POSIX.
  std::error_code ec;
  fs::rename(source, target, ec);
  if (ec) return FileStatus::Fail(CodeText("cannot replace", ec));
  SyncFolderOf(target);
  return FileStatus::Ok();
}

void DiskFileSystem::BeginFolderFlushBatch() { ++t_flushes.depth; }

void DiskFileSystem::EndFolderFlushBatch() {
  // Only the outermost End flushes: with two Begins, the first End lowers the depth from 2 to 1
  // and returns, the second reaches 0. An End without a Begin does nothing.
  if (t_flushes.depth == 0 || --t_flushes.depth > 0) return;
  for (const fs::path& folder : t_flushes.folders) SyncFolder(folder);
  t_flushes.folders.clear();
}

FileStatus WriteTextSafely(FileSystem& fileSystem, const std::string& path, std::string_view text) {
  // The temporary file lies in the same folder, so the rename stays within one file system.
  const std::string temporary = path + ".tmp";
  FileStatus status = fileSystem.WriteText(temporary, text);
  if (status) {
    FileKind kind = FileKind::None;
    status = fileSystem.Kind(path, kind);
    // Move refuses an existing target and Replace demands one, so the kind decides which is
    // called. A folder at the path makes Replace fail.
    if (status) status = kind == FileKind::None ? fileSystem.Move(temporary, path) : fileSystem.Replace(path, temporary, "");
  }
  // The result of the clean-up is dropped, so the caller gets the error that came first.
  if (!status) (void)fileSystem.Remove(temporary);
  return status;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy wildcard match with one backtracking point for the last '*'.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // Lets the last star take one more character and tries again behind it. For "a*bc" and
      // "abxbc" the star first takes nothing and fails at "x"; after taking "b" and then "x", the
      // rest "bc" fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only stars may be left: "log*" fits "log", but "log?" does not.
  return p == pattern.size();
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Unsigned, so that bytes of UTF-8 letters count as 128 and above and pass, instead of being
  // negative and falling under the control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
    // strchr would also find the closing zero of the list, but a zero byte has been turned down
    // above.
    if (std::strchr("/\\<>:\"|?*", c) != nullptr) return false;
  }
  char last = name.back();
  // Windows drops dots and spaces at the end of a name, so "a." and "a" would be the same file
  // there.
  return last != '.' && last != ' ';
}

// Compares the paths as text, part by part, so neither has to exist. For the folder "/data",
// "/data/a/../b" becomes "b" and is inside, while "/database/x" becomes "../database/x" and is
// not.
bool IsPathInside(const std::string& folder, const std::string& path) {
  fs::path base = fs::path(folder).lexically_normal();
  fs::path full = fs::path(path).lexically_normal();
  fs::path rel = full.lexically_relative(base);
  // Empty means that no relative path exists, as between an absolute and a relative one; "." is
  // the folder itself, which does not count as inside.
  if (rel.empty() || rel == ".") return false;
  for (const fs::path& part : rel)
    if (part == "..") return false;
  return true;
}

}  // namespace engine
