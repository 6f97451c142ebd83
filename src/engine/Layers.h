#pragma once
// The engine's object layers: 32 numbered layers, some with names, used for collision and ray
// masks. Layer names can be given at start-up; unnamed layers have the empty name.

#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int COUNT = 32;

  // The layer with that name, or -1.
  static int NameToLayer(std::string_view name);
  // The name of a layer ("" for an unnamed or out-of-range layer).
  static std::string LayerToName(int layer);
  // Names a layer (0 to 31); other indices are ignored.
  static void SetName(int layer, std::string name);
  // Restores the built-in names: "Default" 0, "UI" 5, "colliders" 8, "trigger_volumes" 9.
  static void Reset();
  // The mask bit of a layer; 0 for -1 or an out-of-range layer.
  static unsigned Mask(int layer) { return layer >= 0 && layer < COUNT ? 1u << layer : 0u; }
};

}  // namespace engine
