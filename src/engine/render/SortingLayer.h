#pragma once
// The renderer's sorting layers, drawn back to front in this order: "Default", "Background",
// "Terrain", "BackWallElements", "FloorElements", "Elements", "Foreground", "Letterbox".
// Within a layer, a higher sorting order draws later (in front).

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayer {
 public:
  // The layer's id (its place in the back-to-front order); unknown names give "Default" (0).
  static int NameToID(std::string_view name);
  static std::string IDToName(int id);
  static bool IsValid(std::string_view name);
  static const std::vector<std::string>& layers();
};

}  // namespace engine
