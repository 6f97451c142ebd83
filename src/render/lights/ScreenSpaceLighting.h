#pragma once
// A grid of dark tiles in front of its parent camera, covering the whole view: in a dark area
// every vertex starts as `color` and its opacity is cut around each enabled light (fully clear
// within globalHotspot of the light's radius, untouched beyond it; several lights multiply), so
// the lights show as soft holes. Built once per tilesY value; each frame only the colours of the
// tiles within a light's reach change. Without a parent camera, an area or darkness the grid is
// empty.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class MeshRenderer;
struct Mesh;
}  // namespace engine

class ScreenSpaceLighting : public engine::Component {
 public:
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
  const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }

  void Start() override;
  void LateUpdate() override { Step(); }
  // Template fields: "tilesY", "color", "globalHotspot".
  void Reflect(engine::Reflector& r) override;

 private:
  void Build(int rows, int columns, float b);

  std::shared_ptr<engine::Mesh> m_mesh;
  int m_tilesYPrev = -1;
  int m_columns = 0;
  float m_tile = 0;
  std::vector<engine::Vec3> m_aPos;
  std::vector<engine::Color> m_aCol;
};
