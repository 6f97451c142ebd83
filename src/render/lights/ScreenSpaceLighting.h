#pragma once
// A grid of dark tiles in front of its parent camera, covering the whole view: in a dark area
// every vertex starts as `color` and its opacity is cut around each enabled light (fully clear
// within globalHotspot of the light's radius, untouched beyond it; several lights multiply), so
// the lights show as soft holes. Built once per tilesY value; each frame only the colours of the
// tiles within a light's reach change. Without a parent camera, an area or darkness the grid is
// empty. A black grid square to its camera's view is drawn by the darkness overlay when the
// overlay takes it in (see UILighting::TakesInMasks): the overlay multiplies the grid's darkness
// into its own light picture, which costs a small part of drawing the tiles over the world, and
// the grid's own renderer stays off meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "render/lights/ScreenSpaceMask.h"

namespace engine {
class Camera;
class MeshRenderer;
struct Mesh;
}  // namespace engine

class ScreenSpaceLighting : public ScreenSpaceMask {
 public:
  ScreenSpaceLighting() : ScreenSpaceMask(Kind::Grid) {}

  int tilesY = 10;
  engine::Color color{0, 0, 0, 1};
  float globalHotspot = 0.25f;

  // Empties the mesh and drops the grid.
  void Clear();
  // The late step.
  void Step();

  bool hasGrid() const { return !m_aPos.empty(); }
  int columns() const { return m_columns; }
  const std::vector<engine::Vec3>& positions() const { return m_aPos; }
  const std::vector<engine::Color>& colors() const { return m_aCol; }

  // Multiplies the grid's darkness (1 - each pixel's opacity, the vertex opacities interpolated
  // over each tile's two triangles as its mesh is drawn) into a picture of factors of W x H
  // (0xAARRGGBB rows from the top; alpha untouched) that covers the window, q of its pixels to a
  // camera pixel. Pixels beyond the grid keep their factor.
  void MultiplyInto(std::uint32_t* factors, int W, int H, float q) const override;

  // The mesh, drawn at sorting order 20500, over the world.
  void Start() override;
  void LateUpdate() override { Step(); }
  // Template fields: "tilesY", "color", "globalHotspot".
  void Reflect(engine::Reflector& r) override;

 private:
  void Build(int rows, int columns, float b);
  // Whether the grid lies square to its camera's view, measuring where it falls in camera pixels.
  bool Measure(engine::Camera& camera);

  int m_tilesYPrev = -1;
  int m_columns = 0;
  float m_tile = 0;
  std::vector<engine::Vec3> m_aPos;
  std::vector<engine::Color> m_aCol;
  // Where the grid falls in its camera's pixels (y up): the first vertex and a tile's size.
  float m_sx0 = 0, m_sy0 = 0, m_tileW = 0, m_tileH = 0;
};
