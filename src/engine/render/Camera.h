#pragma once
// A camera on a game object: it looks along its object's forward direction (+z) and draws the
// live renderers on the layers of its culling mask into its target texture, or the screen.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/CameraView.h"
#include "engine/render/Texture.h"

namespace engine {

class Renderer;

class Camera : public Component {
 public:
  enum class ClearFlags { SolidColor, Nothing };

  CameraView::Projection projection = CameraView::Projection::Perspective;
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 100000.0f;
  float depth = 0.0f;                 // cameras draw in rising depth
  unsigned cullingMask = 0xffffffffu;  // object layers drawn (Layers::Mask)
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor{0, 0, 0, 0};
  std::shared_ptr<Texture> targetTexture;  // none: the screen
  bool autoRender = true;                  // drawn by the frame's render stage; off: by its owner

  // The view as it stands now: pose from the transform, pixel size from the target texture, or
  // from the renderer's output (the last one drawn into, 1280 x 720 before any).
  CameraView view() const;
  int pixelWidth() const { return view().pixelWidth(); }
  int pixelHeight() const { return view().pixelHeight(); }

  Vec3 WorldToScreenPoint(Vec3 world) const { return view().WorldToScreenPoint(world); }
  Vec3 ScreenToWorldPoint(Vec3 screen) const { return view().ScreenToWorldPoint(screen); }
  Ray ScreenPointToRay(Vec2 screen) const { return view().ScreenPointToRay(screen); }
  Vec3 WorldToViewportPoint(Vec3 world) const { return view().WorldToViewportPoint(world); }
  Vec3 ViewportToWorldPoint(Vec3 viewport) const { return view().ViewportToWorldPoint(viewport); }

  // Draws what this camera sees with the renderer (target, clear, world).
  void Render(Renderer& renderer);

  // Template fields: "orthographic", "fieldOfView", "orthographicSize", "nearClipPlane",
  // "farClipPlane", "depth", "cullingMask", "clearColor" (false: keep what is there),
  // "backgroundColor".
  void Reflect(Reflector& r) override;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

  // The enabled camera of lowest depth that draws to the screen; none without one.
  static Camera* main();
  // Every enabled camera, in rising depth (ties in enable order).
  static std::vector<Camera*> allCameras();

 private:
  void Unlist();
  bool m_fListed = false;
};

}  // namespace engine
