#pragma once
// A mask over the world camera's whole view but one ellipse (centre and radii in viewport
// units, `tesselation` extra points per quarter), laid 10 units in front of the camera. Rebuilt
// only when its values change; without a world camera it stays empty until they change again.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
struct Mesh;
}

class ScreenSpaceSpotlight : public engine::Component {
 public:
  engine::Vec2 center{0.5f, 0.5f};
  float radiusX = 0.2f;
  float radiusY = 0.2f;
  int tesselation = 1;

  // The late step.
  void Step();
  // How many times the mask was rebuilt.
  int builds() const { return m_cBuild; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }

  void Start() override;
  void LateUpdate() override { Step(); }
  // Template fields: "center", "radiusX", "radiusY", "tesselation".
  void Reflect(engine::Reflector& r) override;

 private:
  std::shared_ptr<engine::Mesh> m_mesh;
  engine::Vec2 m_posCenter{0, 0};
  float m_sRadiusX = 0, m_sRadiusY = 0;
  int m_tesselation = -1;  // nothing built yet
  int m_cBuild = 0;
  std::vector<engine::Vec3> m_aPos;
};
