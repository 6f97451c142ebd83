#include "engine/render/SortingLayer.h"

namespace engine {

const std::vector<std::string>& SortingLayer::layers() {
  // The world from far to near: sky and hills, the ground and walls, what hangs on the back wall,
  // decals on the floor, the elements standing in the area, what passes in front, the curtains.
  static const std::vector<std::string> names{"Default",       "Background", "Terrain",    "BackWallElements",
                                              "FloorElements", "Elements",   "Foreground", "Letterbox"};
  return names;
}

int SortingLayer::NameToID(std::string_view name) {
  const auto& names = layers();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}

std::string SortingLayer::IDToName(int id) {
  const auto& names = layers();
  return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(id)] : names[0];
}

bool SortingLayer::IsValid(std::string_view name) {
  for (const auto& n : layers())
    if (n == name) return true;
  return false;
}

}  // namespace engine
