#pragma once
// What a camera sees: its pose in the world and its projection onto a picture of a given pixel
// size. Screen points are in pixels from the picture's bottom-left corner, with z the distance in
// front of the camera along its view direction.

#include "engine/render/RenderMath.h"

namespace engine {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class CameraView {
 public:
  enum class Projection { Perspective, Orthographic };

  Projection projection = Projection::Perspective;
  float fieldOfView = 60.0f;        // vertical, degrees
  float orthographicSize = 5.0f;    // half the picture's height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 100000.0f;

  // Places the camera; rotation in Euler degrees (x is the tilt: positive looks down).
  void SetPose(Vec3 position, Vec3 eulerDegrees);
  // Places the camera from a world matrix (its scale is ignored).
  void SetCameraToWorld(const Mat4& cameraToWorld);
  void SetPixelSize(int width, int height);

  Vec3 position() const { return render::Translation(m_cameraToWorld); }
  Vec3 forward() const { return render::Column(m_cameraToWorld, 2); }
  Vec3 up() const { return render::Column(m_cameraToWorld, 1); }
  Vec3 right() const { return render::Column(m_cameraToWorld, 0); }
  int pixelWidth() const { return m_width; }
  int pixelHeight() const { return m_height; }
  float aspect() const { return m_height > 0 ? static_cast<float>(m_width) / m_height : 1.0f; }
  const Mat4& worldToCamera() const { return m_worldToCamera; }

  // Camera space: x right, y up, z forward.
  Vec3 WorldToCameraPoint(Vec3 world) const { return m_worldToCamera.MultiplyPoint(world); }
  // The screen point of a camera-space point; meaningless for points at or behind the eye of a
  // perspective camera (callers clip at the near plane first).
  Vec3 CameraToScreenPoint(Vec3 camera) const { return CameraToScreenPoint(camera, PixelScale()); }
  // The same with the pixel scale given, for callers that project many points with one camera.
  Vec3 CameraToScreenPoint(Vec3 c, float scale) const {
    if (projection == Projection::Perspective) {
      float z = c.z > 1e-12f || c.z < -1e-12f ? c.z : 1e-12f;
      return {0.5f * m_width + c.x / z * scale, 0.5f * m_height + c.y / z * scale, c.z};
    }
    return {0.5f * m_width + c.x * scale, 0.5f * m_height + c.y * scale, c.z};
  }
  Vec3 WorldToScreenPoint(Vec3 world) const { return CameraToScreenPoint(WorldToCameraPoint(world)); }
  // The world point at screen (x, y) and distance z in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Viewport points: the picture's corners at (0, 0) bottom-left and (1, 1) top-right, z as above.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // The ray from the near plane through a screen point, away from the camera.
  Ray ScreenPointToRay(Vec2 screen) const;

  // Pixels per camera-space unit at depth 1 (perspective) or at any depth (orthographic).
  float PixelScale() const;

 private:
  Mat4 m_cameraToWorld;
  Mat4 m_worldToCamera;
  int m_width = 1280;
  int m_height = 720;
};

}  // namespace engine
