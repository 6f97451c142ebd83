#pragma once
// Finds a text file by name: first among the built-in resources (by name without extension),
// then in the asset packs (by name + extension).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class TextLoader {
 public:
  // A lookup that gives the text of an asset, or none.
  using Source = std::function<std::optional<std::string>(const std::string& name)>;

  static std::optional<std::string> Load(const std::string& name, const std::string& extension);
  static std::optional<std::string> LoadBytes(const std::string& name) { return Load(name, ".bytes"); }

  // Replaces the built-in resource lookup (tests); an empty source restores the resource folder.
  static void SetResourceSource(Source source);
  // Sets the asset-pack lookup; empty means no packs.
  static void SetPackSource(Source source);
  // The built-in resource folder; by default "resources" beside the executable.
  static void SetResourceFolder(const std::filesystem::path& folder);
  static std::filesystem::path ResourceFolder();
  static void Reset();

  // The built-in resource of that name without extension, read from the resource folder.
  static std::optional<std::string> LoadResource(const std::string& name);
};
