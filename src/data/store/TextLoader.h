#pragma once
// Finds a text file by name: first among the built-in resources (by name without extension),
// then in the asset packs (by name + extension).

#include <functional>
#include <optional>
#include <string>

class TextLoader {
 public:
  // A lookup that gives the text of an asset, or none.
  using Source = std::function<std::optional<std::string>(const std::string& name)>;

  static std::optional<std::string> Load(const std::string& name, const std::string& extension);
  static std::optional<std::string> LoadBytes(const std::string& name) { return Load(name, ".bytes"); }

  // Replaces the built-in resource lookup (tests); empty restores the engine's resources.
  static void SetResourceSource(Source source);
  // Replaces the asset-pack lookup (tests); empty restores the asset-pack manager's.
  static void SetPackSource(Source source);
  static void Reset();

  // The built-in text resource of that name, from the engine's resource tree (mounted on first use).
  static std::optional<std::string> LoadResource(const std::string& name);
};
