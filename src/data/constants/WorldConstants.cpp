/*
 * Looks up per-plane parallax values through one helper that accepts plane indexes outside the
 * tables.
 */
#include "data/constants/WorldConstants.h"

namespace {
float TableValue(const std::vector<float>& table, int i, float def) {
  if (i < 0 || table.empty()) return def;
  if (static_cast<size_t>(i) >= table.size()) return table.back();
  return table[static_cast<size_t>(i)];
}
}  // namespace

// The horizon is added after the lookup: plane 0 gives 144 + 384 = 528, plane -1 gives 0 + 384.
float WorldConstants::ParallaxZForPlane(int i) { return TableValue(PARALLAX_Z, i, 0.0f) + HORIZON_Z; }
float WorldConstants::ParallaxYForPlane(int i) { return TableValue(PARALLAX_Y, i, 0.0f); }
float WorldConstants::ParallaxColorForPlane(int i) { return TableValue(PARALLAX_COLOR, i, 1.0f); }
float WorldConstants::ParallaxDropclothHeightForPlane(int i) { return TableValue(PARALLAX_DROPCLOTH_HEIGHT, i, 0.0f); }
