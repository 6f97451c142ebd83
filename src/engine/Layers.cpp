/*
 * Keeps the layer names in one process-wide array and looks them up by index or by name. Each
 * function that needs the names reaches them through one accessor, which fills in the built-in
 * names on first use.
 */
#include "engine/Layers.h"

#include <array>
#include "engine/core/Resets.h"

namespace {
// Initialised for its side effect: Reset is registered before any caller has to ask for it.
const bool s_registeredReset = engine::Resets::Register(&engine::Layers::Reset);
}  // namespace

namespace engine {

namespace {
std::array<std::string, Layers::COUNT>& Names() {
  static std::array<std::string, Layers::COUNT> names = [] {
    std::array<std::string, Layers::COUNT> n;
    n[0] = "Default";
    n[5] = "UI";
    n[8] = "colliders";
    n[9] = "trigger_volumes";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold "", so without this test an empty name would match the first of them,
  // layer 1 with the built-in names.
  if (name.empty()) return -1;
  const auto& names = Names();
  // If two layers share a name, the lower index wins.
  for (int i = 0; i < COUNT; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= COUNT) return "";
  return Names()[static_cast<size_t>(layer)];
}

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= COUNT) return;
  Names()[static_cast<size_t>(layer)] = std::move(name);
}

void Layers::Reset() {
  auto& names = Names();
  // Clears the names given through SetName before the built-in ones return.
  names.fill("");
  names[0] = "Default";
  names[5] = "UI";
  names[8] = "colliders";
  names[9] = "trigger_volumes";
}

}  // namespace engine
