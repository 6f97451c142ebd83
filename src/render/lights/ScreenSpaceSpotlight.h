#pragma once
// A mask over the world camera's whole view but one ellipse (centre and radii in viewport
// units, `tesselation` extra points per quarter), laid 10 units in front of the camera. Rebuilt
// only when its values change; without a world camera it stays empty until they change again.
// A black mask is drawn by the darkness overlay when the overlay takes it in (see
// UILighting::TakesInMasks): the overlay multiplies the darkness outside the ellipse into its own
// light picture, and the mask's own renderer stays off meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "render/lights/ScreenSpaceMask.h"

class ScreenSpaceSpotlight : public ScreenSpaceMask {
 public:
  ScreenSpaceSpotlight() : ScreenSpaceMask(Kind::Spotlight) {}

  engine::Vec2 center{0.5f, 0.5f};
  float radiusX = 0.2f;
  float radiusY = 0.2f;
  int tesselation = 1;

  // The late step.
  void Step();
  // How many times the mask was rebuilt.
  int builds() const { return m_cBuild; }
  // Multiplies the mask's darkness outside its ellipse, within the camera's view, into a picture
  // of factors of W x H (0xAARRGGBB rows from the top; alpha untouched) that covers the window, q
  // of its pixels to a camera pixel.
  void MultiplyInto(std::uint32_t* factors, int W, int H, float q) const override;

  // A disabled mask is no longer taken in: its own renderer draws it again.
  void OnDisable() override;
  void LateUpdate() override { Step(); }
  // Template fields: "center", "radiusX", "radiusY", "tesselation".
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Vec2 m_posCenter{0, 0};
  float m_sRadiusX = 0, m_sRadiusY = 0;
  int m_tesselation = -1;  // nothing built yet
  int m_cBuild = 0;
  std::vector<engine::Vec3> m_aPos;
  // The ellipse's points in viewport units as last built, and the camera's pixel size then.
  std::vector<engine::Vec2> m_ring;
  float m_pw = 0, m_ph = 0;
};
