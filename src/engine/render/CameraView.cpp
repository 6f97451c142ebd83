/*
 * Places a camera and converts between screen, viewport and world points. The setters store a
 * rigid pose with its inverse and a pixel size of at least 1 x 1, which keeps the viewport
 * divisions defined. PixelScale links pixels to camera units in both directions.
 */
#include "engine/render/CameraView.h"

#include <algorithm>
#include <numbers>

namespace engine {

void CameraView::SetPose(Vec3 position, Vec3 eulerDegrees) {
  SetCameraToWorld(render::TRS(position, eulerDegrees));
}

void CameraView::SetCameraToWorld(const Mat4& cameraToWorld) {
  // Keep only rotation and translation: normalise the axes.
  Mat4 rigid;
  for (int c = 0; c < 3; ++c) {
    Vec3 axis = render::Column(cameraToWorld, c).Normalized();
    rigid.at(0, c) = axis.x;
    rigid.at(1, c) = axis.y;
    rigid.at(2, c) = axis.z;
  }
  Vec3 t = render::Translation(cameraToWorld);
  rigid.at(0, 3) = t.x;
  rigid.at(1, 3) = t.y;
  rigid.at(2, 3) = t.z;
  m_cameraToWorld = rigid;
  m_worldToCamera = rigid.InverseAffine();
}

void CameraView::SetPixelSize(int width, int height) {
  m_width = std::max(1, width);
  m_height = std::max(1, height);
}

float CameraView::PixelScale() const {
  // With a height of 720, a half-height of 5 gives 360 / 5 = 72 pixels per unit; in perspective, a
  // 60 degree view gives 360 / tan(30°), about 623.5 at depth 1.
  if (projection == Projection::Orthographic) return 0.5f * m_height / std::max(orthographicSize, 1e-6f);
  float halfFov = std::clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * std::numbers::pi_v<float> / 180.0f;
  return 0.5f * m_height / std::tan(halfFov);
}

Vec3 CameraView::ScreenToWorldPoint(Vec3 screen) const {
  float s = PixelScale();
  // Undoes CameraToScreenPoint: the offset from the picture's centre becomes camera units at depth
  // 1, which perspective then multiplies by the depth.
  float dx = (screen.x - 0.5f * m_width) / s, dy = (screen.y - 0.5f * m_height) / s;
  Vec3 c = projection == Projection::Perspective ? Vec3{dx * screen.z, dy * screen.z, screen.z}
                                                 : Vec3{dx, dy, screen.z};
  return m_cameraToWorld.MultiplyPoint(c);
}

Vec3 CameraView::WorldToViewportPoint(Vec3 world) const {
  Vec3 s = WorldToScreenPoint(world);
  return {s.x / m_width, s.y / m_height, s.z};
}

Vec3 CameraView::ViewportToWorldPoint(Vec3 viewport) const {
  return ScreenToWorldPoint({viewport.x * m_width, viewport.y * m_height, viewport.z});
}

Ray CameraView::ScreenPointToRay(Vec2 screen) const {
  Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  // Orthographic rays all run parallel to the view direction. Perspective rays fan out from the
  // eye, so their direction needs a near plane that is not at distance 0.
  if (projection == Projection::Orthographic) return {nearPoint, forward()};
  return {nearPoint, (nearPoint - position()).Normalized()};
}

}  // namespace engine
