/*
 * Keeps a list of the enabled cameras and draws the world through each one. Enabling a camera
 * lists it and makes sure the render pipeline is attached; disabling or destroying it takes it
 * off. The lookups work on a copy of that list sorted by depth, and Render passes the camera's
 * view and the renderers it sees to the Renderer.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
std::vector<Camera*>& Live() {
  static std::vector<Camera*> live;
  return live;
}
}  // namespace

// Covers a camera destroyed while still enabled, which would otherwise leave a dangling pointer in
// the list.
Camera::~Camera() { Unlist(); }

void Camera::OnEnable() {
  if (!m_fListed) Live().push_back(this);
  m_fListed = true;
  RenderPipeline::EnsureAttached();
}

void Camera::OnDisable() { Unlist(); }

void Camera::Unlist() {
  if (!m_fListed) return;
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_fListed = false;
}

void Camera::Reflect(Reflector& r) {
  Component::Reflect(r);
  // The enum goes through the reflector as a bool that starts from the current value, so a field
  // the reflector leaves alone keeps its setting. clearFlags below works the same way.
  bool orthographic = projection == CameraView::Projection::Orthographic;
  r.Field("orthographic", orthographic);
  projection = orthographic ? CameraView::Projection::Orthographic : CameraView::Projection::Perspective;
  r.Field("fieldOfView", fieldOfView);
  r.Field("orthographicSize", orthographicSize);
  r.Field("nearClipPlane", nearClipPlane);
  r.Field("farClipPlane", farClipPlane);
  r.Field("depth", depth);
  r.Field("cullingMask", cullingMask);
  bool clear = clearFlags == ClearFlags::SolidColor;
  r.Field("clearColor", clear);
  clearFlags = clear ? ClearFlags::SolidColor : ClearFlags::Nothing;
  r.Field("backgroundColor", backgroundColor);
}

std::vector<Camera*> Camera::allCameras() {
  // Sorting a copy leaves the live list in enable order, which the stable sort then keeps among
  // cameras of equal depth.
  std::vector<Camera*> cameras = Live();
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (!c->targetTexture) return c;
  return nullptr;
}

CameraView Camera::view() const {
  CameraView v;
  v.projection = projection;
  v.fieldOfView = fieldOfView;
  v.orthographicSize = orthographicSize;
  v.nearClipPlane = nearClipPlane;
  v.farClipPlane = farClipPlane;
  if (targetTexture) {
    v.SetPixelSize(targetTexture->width(), targetTexture->height());
  } else {
    v.SetPixelSize(RenderPipeline::screenWidth(), RenderPipeline::screenHeight());
  }
  v.SetCameraToWorld(transform().localToWorldMatrix());
  return v;
}

void Camera::Render(Renderer& renderer) {
  if (!renderer.SetRenderTarget(targetTexture)) return;
  if (clearFlags == ClearFlags::SolidColor) renderer.Clear(backgroundColor);
  CameraView v = view();
  // Replaces the size set by view() with that of the output just selected, so the projection fits
  // the target being drawn; this has to follow SetRenderTarget.
  v.SetPixelSize(renderer.outputWidth(), renderer.outputHeight());
  // Renderers whose layer shares a bit with cullingMask are submitted, then the world canvases,
  // before RenderWorld is given the view.
  for (RenderComponent* r : RenderComponent::liveRenderers())
    if (cullingMask & Layers::Mask(r->gameObject().layer())) r->Submit(renderer);
  UISystem::SubmitWorldCanvases(renderer, cullingMask);
  renderer.RenderWorld(v);
}

}  // namespace engine
