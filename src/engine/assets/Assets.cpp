/*
 * Serves asset bytes through PhysicsFS, where the built-in resources and each pack are mounted
 * under their own names. Function-local statics hold the mounted packs, the search order and the
 * resources' real path. Init or MountPack starts PhysicsFS, whichever comes first, and Shutdown
 * unmounts everything and stops it. Lookups by path first pass through Inside, which strips
 * leading slashes, and then get the mount name put in front. FindAsset tries the search packs in
 * order, while FindResource works out the extension of a name given without one.
 */
#include "engine/assets/Assets.h"

#include <SDL.h>
#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/Log.h"
#include "engine/core/Resets.h"

namespace {
// The variable exists only so that its initialiser registers Shutdown before main runs.
const bool s_registeredReset = engine::Resets::Register(&engine::Assets::Shutdown, engine::Resets::Order::Platform);
}  // namespace

namespace engine {

namespace {

// The real path is kept because PhysicsFS unmounts by the path that was mounted, not by the mount
// point.
std::map<std::string, std::string>& MountedPacks() {
  static std::map<std::string, std::string> packs;  // name -> real path
  return packs;
}
struct SearchPack {
  std::string pack;
  std::string pathPrefix;
};
// A vector rather than a map, since the order of entries decides which pack FindAsset tries first.
std::vector<SearchPack>& SearchPacks() {
  static std::vector<SearchPack> packs;
  return packs;
}
std::string& ResourcesRealPath() {
  static std::string path;
  return path;
}

// Fetching the last error code also resets it, so call this once, straight after the failing call.
std::string PhysfsError() {
  return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

bool EnsurePhysfs() {
  if (PHYSFS_isInit()) return true;
  if (!PHYSFS_init(nullptr)) {
    Log::Error("The asset file system could not start: " + PhysfsError());
    return false;
  }
  return true;
}

// A pack file read through the C library's buffered streams. PhysicsFS reads a pack's index in
// pieces of a few bytes, each a system call on its own stream; through a buffer of BUFFER bytes
// mounting reads the index in a few calls. Each file opened in the pack gets a stream of its own.
namespace buffered {

constexpr std::size_t BUFFER = 64 * 1024;

// The path is kept so that Duplicate can open the file again, and the length is measured once,
// when the file is opened.
struct File {
  std::FILE* stream = nullptr;
  std::string path;
  PHYSFS_sint64 length = 0;
};

PHYSFS_Io* Open(const std::string& path);

File& Of(PHYSFS_Io* io) { return *static_cast<File*>(io->opaque); }

PHYSFS_sint64 Read(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 len) {
  File& f = Of(io);
  std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(len), f.stream);
  // A short read at the end of the file is a normal result; only a stream error is reported as -1.
  if (got < len && std::ferror(f.stream)) return -1;
  return static_cast<PHYSFS_sint64>(got);
}
PHYSFS_sint64 Write(PHYSFS_Io*, const void*, PHYSFS_uint64) { return -1; }
int Seek(PHYSFS_Io* io, PHYSFS_uint64 offset) {
  return fseeko(Of(io).stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? 1 : 0;
}
PHYSFS_sint64 Tell(PHYSFS_Io* io) { return static_cast<PHYSFS_sint64>(ftello(Of(io).stream)); }
PHYSFS_sint64 Length(PHYSFS_Io* io) { return Of(io).length; }
// Opening the path again gives the copy its own read position, so files open in the same pack
// don't move each other's.
PHYSFS_Io* Duplicate(PHYSFS_Io* io) { return Open(Of(io).path); }
int Flush(PHYSFS_Io*) { return 1; }
// Frees the stream, the File and the PHYSFS_Io itself, so io must not be used afterwards.
void Destroy(PHYSFS_Io* io) {
  File* f = &Of(io);
  std::fclose(f->stream);
  delete f;
  delete io;
}

PHYSFS_Io* Open(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) return nullptr;
  // setvbuf has to come before any other operation on the stream, hence before the seeks that
  // measure the length.
  std::setvbuf(stream, nullptr, _IOFBF, BUFFER);
  // Stays -1 when the seek to the end fails, which then makes the whole open fail and closes the
  // stream.
  PHYSFS_sint64 length = -1;
  if (fseeko(stream, 0, SEEK_END) == 0) length = static_cast<PHYSFS_sint64>(ftello(stream));
  if (length < 0 || fseeko(stream, 0, SEEK_SET) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  auto* io = new PHYSFS_Io{};
  io->version = 0;
  io->opaque = new File{stream, path, length};
  io->read = Read;
  io->write = Write;
  io->seek = Seek;
  io->tell = Tell;
  io->length = Length;
  io->duplicate = Duplicate;
  io->flush = Flush;
  io->destroy = Destroy;
  return io;
}

}  // namespace buffered

// Mounts a pack file through a buffered stream, a folder as PhysicsFS does; false when it is not
// a pack PhysicsFS reads.
bool MountPackPath(const std::string& fileOrFolder, const std::string& mountPoint) {
  // The error_code overload reports a missing path as false instead of throwing; PHYSFS_mount then
  // fails and sets the error that callers log.
  std::error_code ec;
  if (std::filesystem::is_regular_file(fileOrFolder, ec)) {
    if (PHYSFS_Io* io = buffered::Open(fileOrFolder)) {
      // On failure PhysicsFS leaves the stream to its caller.
      if (PHYSFS_mountIo(io, fileOrFolder.c_str(), mountPoint.c_str(), 1)) return true;
      // Saved before the destroy and put back after it, so that the caller's message names the
      // mount failure and not something set while closing.
      const PHYSFS_ErrorCode error = PHYSFS_getLastErrorCode();
      io->destroy(io);
      PHYSFS_setErrorCode(error);
      return false;
    }
  }
  // Reached by folders, and by files whose buffered stream could not be opened.
  return PHYSFS_mount(fileOrFolder.c_str(), mountPoint.c_str(), 1) != 0;
}

// The path without leading '/', or none when it is not a safe path.
std::optional<std::string> Inside(std::string_view path) {
  if (!Assets::IsSafePath(path)) return std::nullopt;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

// An empty file gives an empty vector, not none; none means that the file could not be opened or
// was read short.
std::optional<std::vector<uint8_t>> ReadWhole(const std::string& full) {
  PHYSFS_File* file = PHYSFS_openRead(full.c_str());
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  PHYSFS_sint64 len = PHYSFS_fileLength(file);
  if (len > 0) {
    bytes.resize(static_cast<size_t>(len));
    PHYSFS_sint64 got = PHYSFS_readBytes(file, bytes.data(), static_cast<PHYSFS_uint64>(len));
    if (got != len) {
      // Logged before the close, which could replace the error being reported.
      Log::Error("Failed to read asset [" + full + "]: " + PhysfsError());
      PHYSFS_close(file);
      return std::nullopt;
    }
  } else if (len < 0) {
    // Length unknown: read in chunks.
    uint8_t chunk[4096];
    for (;;) {
      PHYSFS_sint64 got = PHYSFS_readBytes(file, chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
  }
  PHYSFS_close(file);
  return bytes;
}

bool IsRegularFile(const std::string& full) {
  PHYSFS_Stat st;
  return PHYSFS_stat(full.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

// Paths in out are relative to root: with root "pack" and rel "ui", an entry "a.png" is examined
// as "pack/ui/a.png" and stored as "ui/a.png". Folders are descended into but not listed
// themselves.
void Collect(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  std::string dir = rel.empty() ? root : root + "/" + rel;
  char** list = PHYSFS_enumerateFiles(dir.c_str());
  if (!list) return;
  for (char** it = list; *it; ++it) {
    std::string child = rel.empty() ? std::string(*it) : rel + "/" + *it;
    PHYSFS_Stat st;
    if (!PHYSFS_stat((root + "/" + child).c_str(), &st)) continue;
    if (st.filetype == PHYSFS_FILETYPE_DIRECTORY)
      Collect(root, child, out);
    else if (st.filetype == PHYSFS_FILETYPE_REGULAR)
      out.push_back(child);
  }
  PHYSFS_freeList(list);
}

}  // namespace

// Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. Empty parts
// are accepted, and with them "/a", "a//b" and the empty path; callers that need a file check for
// empty themselves.
bool Assets::IsSafePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string Assets::BaseDir() {
  char* base = SDL_GetBasePath();
  std::string out = base ? base : "./";
  // SDL hands over ownership of the string, so it is freed once copied.
  if (base) SDL_free(base);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

bool Assets::Init(std::optional<std::string> resourcesFolder) {
  if (!EnsurePhysfs()) return false;
  std::string folder = resourcesFolder ? *resourcesFolder : BaseDir() + "resources";
  // Repeating Init with the same folder does nothing; another folder replaces the first. The
  // stored path is cleared before the new mount, so if that fails isInitialised gives false.
  if (!ResourcesRealPath().empty()) {
    if (ResourcesRealPath() == folder) return true;
    PHYSFS_unmount(ResourcesRealPath().c_str());
    ResourcesRealPath().clear();
  }
  if (!PHYSFS_mount(folder.c_str(), std::string(RESOURCES_MOUNT).c_str(), 0)) {
    Log::Error("The built-in resources were not found at [" + folder + "]: " + PhysfsError());
    return false;
  }
  ResourcesRealPath() = folder;
  return true;
}

void Assets::Shutdown() {
  if (!PHYSFS_isInit()) return;
  for (auto& [name, path] : MountedPacks()) PHYSFS_unmount(path.c_str());
  MountedPacks().clear();
  SearchPacks().clear();
  if (!ResourcesRealPath().empty()) PHYSFS_unmount(ResourcesRealPath().c_str());
  // Clearing this matters for a restart: with the old path still stored, an Init with the same
  // folder would return true without mounting anything.
  ResourcesRealPath().clear();
  PHYSFS_deinit();
}

bool Assets::isInitialised() { return PHYSFS_isInit() && !ResourcesRealPath().empty(); }

bool Assets::MountPack(const std::string& name, const std::string& fileOrFolder) {
  if (!EnsurePhysfs()) return false;
  // The name becomes the mount point and the first part of each path into the pack, so it must be
  // a single part and differ from the resources' mount.
  if (name.empty() || name == RESOURCES_MOUNT || name.find('/') != std::string::npos || !IsSafePath(name)) {
    Log::Error("Not a usable asset pack name [" + name + "]");
    return false;
  }
  // Unmounting also drops the pack's search entry, so a pack mounted again needs a new
  // AddSearchPack call. The old mount is gone even if the new one fails.
  if (IsPackMounted(name)) UnmountPack(name);
  if (!MountPackPath(fileOrFolder, name)) {
    Log::Error("Could not open asset pack [" + name + "] at [" + fileOrFolder + "]: " + PhysfsError());
    return false;
  }
  MountedPacks()[name] = fileOrFolder;
  return true;
}

void Assets::UnmountPack(const std::string& name) {
  auto it = MountedPacks().find(name);
  if (it == MountedPacks().end()) return;
  // Uses the stored path, so it has to run before the entry is erased.
  PHYSFS_unmount(it->second.c_str());
  MountedPacks().erase(it);
  std::erase_if(SearchPacks(), [&name](const SearchPack& p) { return p.pack == name; });
}

// Adding a pack again moves it to the end of the order with its new prefix. The pack need not be
// mounted yet; until it is, FindAsset finds nothing in it.
void Assets::AddSearchPack(const std::string& pack, std::string_view pathPrefix) {
  std::erase_if(SearchPacks(), [&pack](const SearchPack& p) { return p.pack == pack; });
  SearchPacks().push_back(SearchPack{pack, std::string(pathPrefix)});
}

std::optional<FoundAsset> Assets::FindAsset(std::string_view path) {
  for (const SearchPack& search : SearchPacks()) {
    std::string_view prefix = search.pathPrefix;
    std::string_view rest = path;
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    // Exactly one slash joins the two: "Assets/" and "/UI/A.png" give "Assets/UI/A.png". With an
    // empty prefix the result starts with a slash, which Inside strips.
    std::string full = std::string(prefix) + "/" + std::string(rest);
    if (auto bytes = ReadPackFile(search.pack, full)) return FoundAsset{search.pack, full, std::move(*bytes)};
    // The lower-case spelling, here "assets/ui/a.png", is tried before the next pack, so it wins
    // over an exact match in a later one.
    std::string lower = full;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != full)
      if (auto bytes = ReadPackFile(search.pack, lower)) return FoundAsset{search.pack, lower, std::move(*bytes)};
  }
  return std::nullopt;
}

bool Assets::IsPackMounted(const std::string& name) { return MountedPacks().count(name) != 0; }

bool Assets::PackFileExists(const std::string& pack, std::string_view path) {
  auto inside = Inside(path);
  if (!inside || !IsPackMounted(pack) || inside->empty()) return false;
  return IsRegularFile(pack + "/" + *inside);
}

std::optional<std::vector<uint8_t>> Assets::ReadPackFile(const std::string& pack, std::string_view path) {
  auto inside = Inside(path);
  if (!inside || !IsPackMounted(pack) || inside->empty()) return std::nullopt;
  std::string full = pack + "/" + *inside;
  if (!IsRegularFile(full)) return std::nullopt;
  return ReadWhole(full);
}

std::vector<std::string> Assets::PackFiles(const std::string& pack) {
  std::vector<std::string> out;
  if (!IsPackMounted(pack)) return out;
  Collect(pack, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

// Lists the folder part of the name and gathers the files that fit its last part, since the
// extension isn't known beforehand. The result is relative to the resources and includes the
// extension.
std::optional<std::string> Assets::FindResource(std::string_view name,
                                                std::initializer_list<std::string_view> extensions) {
  if (ResourcesRealPath().empty()) return std::nullopt;
  auto inside = Inside(name);
  if (!inside || inside->empty()) return std::nullopt;
  std::string rel = *inside;
  size_t slash = rel.rfind('/');
  std::string dir = slash == std::string::npos ? "" : rel.substr(0, slash);
  std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
  if (base.empty()) return std::nullopt;
  std::string root = std::string(RESOURCES_MOUNT);
  std::string fullDir = dir.empty() ? root : root + "/" + dir;
  char** list = PHYSFS_enumerateFiles(fullDir.c_str());
  if (!list) return std::nullopt;
  std::vector<std::string> matches;
  for (char** it = list; *it; ++it) {
    std::string entry = *it;
    bool match = entry == base;
    // Allows just one extension after the base: "icon" fits "icon.png" but neither "icons.png" nor
    // "icon.min.png".
    if (!match && entry.size() > base.size() && entry.compare(0, base.size(), base) == 0 && entry[base.size()] == '.' &&
        entry.find('.', base.size() + 1) == std::string::npos)
      match = true;
    if (match && IsRegularFile(fullDir + "/" + entry)) matches.push_back(entry);
  }
  PHYSFS_freeList(list);
  if (matches.empty()) return std::nullopt;
  // Sorting makes the choice repeatable when several files fit and no extensions are given:
  // "a.json" is taken before "a.png".
  std::sort(matches.begin(), matches.end());
  auto withDir = [&](const std::string& entry) { return dir.empty() ? entry : dir + "/" + entry; };
  if (extensions.size() == 0) return withDir(matches.front());
  // The order of extensions counts before the order of names: with {".txt", ".json"}, "a.txt" is
  // chosen over "a.json". If none of them fits, the result is none even though files matched.
  for (std::string_view ext : extensions)
    for (const auto& m : matches)
      if (m.size() >= ext.size() && std::string_view(m).substr(m.size() - ext.size()) == ext) return withDir(m);
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Assets::ReadResource(std::string_view name,
                                                         std::initializer_list<std::string_view> extensions) {
  auto path = FindResource(name, extensions);
  if (!path) return std::nullopt;
  return ReadWhole(std::string(RESOURCES_MOUNT) + "/" + *path);
}

std::optional<std::string> Assets::ReadResourceText(std::string_view name) {
  auto bytes = ReadResource(name, {".json", ".txt", ".bytes"});
  // Falls back to whatever file fits the name, so "intro" still finds a lone "intro.csv". The
  // bytes are copied as they are, without converting the encoding.
  if (!bytes) bytes = ReadResource(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine
