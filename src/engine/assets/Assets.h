#pragma once
// Asset packs and built-in resources, on PhysicsFS. The built-in resources are a folder mounted
// first, under "resources"; each pack (a folder or a zip archive) is mounted under its own name.
// Every name that reaches these functions is a path inside that tree: "..", "." parts, back
// slashes, colons and NUL bytes are refused, and a leading "/" only means the top of the pack.
//
// Built-in resources are found by name without their file extension, as the game names them:
// "game/static_data" is the file resources/game/static_data.json.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An asset found in a searched pack: the pack, its full path there and its bytes.
struct FoundAsset {
  std::string pack;
  std::string path;
  std::vector<uint8_t> bytes;
};

class Assets {
 public:
  // Starts PhysicsFS when needed and mounts the built-in resources (by default the folder
  // "resources" beside the executable). False, with a log line, when the folder is missing.
  static bool Init(std::optional<std::string> resourcesFolder = std::nullopt);
  // Unmounts everything and stops PhysicsFS; for tests and shutdown.
  static void Shutdown();
  static bool isInitialised();

  // The folder of the executable, ending in '/'.
  static std::string BaseDir();

  // Mounts a folder or zip archive as the named pack. False when the name is unusable, the
  // file is missing or it is neither a folder nor an archive.
  static bool MountPack(const std::string& name, const std::string& fileOrFolder);
  static void UnmountPack(const std::string& name);
  static bool IsPackMounted(const std::string& name);

  // A path that stays inside the tree (see above); the leading '/' is allowed.
  static bool IsSafePath(std::string_view path);

  static bool PackFileExists(const std::string& pack, std::string_view path);
  static std::optional<std::vector<uint8_t>> ReadPackFile(const std::string& pack, std::string_view path);
  // Every file of the pack, as paths inside it, in sorted order.
  static std::vector<std::string> PackFiles(const std::string& pack);

  // The packs that FindAsset searches, in the order they were added, each with the folder its
  // assets sit under. Unmounting a pack takes it out of the search.
  static void AddSearchPack(const std::string& pack, std::string_view pathPrefix);
  // The asset at that path in the first searched pack holding it (the pack's folder joined,
  // then the lower-case form of the whole path), or none.
  static std::optional<FoundAsset> FindAsset(std::string_view path);

  // The built-in resource of that name: its path under the resources folder (with extension).
  // With extensions given, only files ending in one of them, in that order of preference.
  static std::optional<std::string> FindResource(std::string_view name,
                                                 std::initializer_list<std::string_view> extensions = {});
  static std::optional<std::vector<uint8_t>> ReadResource(std::string_view name,
                                                          std::initializer_list<std::string_view> extensions = {});
  // Text resources: ".json", ".txt" and ".bytes" files, or any when none of those exists.
  static std::optional<std::string> ReadResourceText(std::string_view name);

  static constexpr std::string_view RESOURCES_MOUNT = "resources";
};

// A pack load started at start-up; PhysicsFS mounts at once, so it is done when it is made.
struct PackLoadOperation {
  std::string name;
  bool isDone = true;
  bool succeeded = false;
};

}  // namespace engine
