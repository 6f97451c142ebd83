/*
 * Start enters the view in a shared list, and its index there decides where its copy and camera
 * stand. Update creates whichever of the two is lacking, places both again each frame, then lets
 * UpdateTexture link camera and picture through a render texture. OnDestroy takes the view off the
 * list and destroys the camera's object and the copy.
 */
#include "world/scene/PrefabView.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

// A view must be listed only once, since its index is its place in the world.
void PrefabView::Start() {
  if (std::find(s_aryPview.begin(), s_aryPview.end(), this) == s_aryPview.end()) s_aryPview.push_back(this);
}

void PrefabView::OnEnable() {
  if (engine::Camera* cam = m_cam.get()) cam->gameObject().SetActive(true);
}

// Only the camera is switched off with the view; the filmed copy stays active.
void PrefabView::OnDisable() {
  if (engine::Camera* cam = m_cam.get()) cam->gameObject().SetActive(false);
}

// The camera and the copy are instantiated without this object as parent, so they would outlive it
// if they were not destroyed here.
void PrefabView::OnDestroy() {
  std::erase(s_aryPview, this);
  if (engine::Camera* cam = m_cam.get()) engine::Destroy(cam->gameObject());
  if (engine::GameObject* go = m_gobj.get()) engine::Destroy(*go);
}

void PrefabView::Update() {
  if (!m_cam.get() && cameraPrefab) {
    if (engine::GameObject* go = engine::Instantiate(*cameraPrefab)) m_cam = go->GetComponentInChildren<engine::Camera>(true);
  }
  if (!m_gobj.get() && objectPrefab) m_gobj = engine::Instantiate(*objectPrefab);
  // The third view has i = 2 and stands at x = 10000 + 2000 = 12000, z = 1000 + 2000 = 3000, its
  // camera at z = 2900 with the default offset. When an earlier view is destroyed the later ones
  // move down a place, and object and camera move together, so the picture keeps its framing.
  auto it = std::find(s_aryPview.begin(), s_aryPview.end(), this);
  float i = it == s_aryPview.end() ? 0.0f : static_cast<float>(it - s_aryPview.begin());
  engine::Vec3 pos{BASE_X + DX_PER_PVIEW * i, 0, BASE_Z + DZ_PER_PVIEW * i};
  if (engine::GameObject* go = m_gobj.get()) go->transform().SetPosition(pos);
  if (engine::Camera* cam = m_cam.get()) cam->transform().SetPosition(pos + cameraOffset);
  UpdateTexture();
}

void PrefabView::UpdateTexture() {
  auto* rect = GetComponent<engine::RectTransform>();
  engine::Camera* cam = m_cam.get();
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  if (!rect || !cam || !renderer) return;
  // Rectangle sizes are scaled from a screen 768 units high: at a height of 1536 the scale is 2,
  // and a 200 by 100 rectangle gets a 400 by 200 texture. The minimum of 1 keeps a collapsed
  // rectangle from asking for an empty texture.
  float scale = static_cast<float>(engine::RenderPipeline::screenHeight()) / 768.0f;
  int w = std::max(1, static_cast<int>(rect->rect().width * scale));
  int h = std::max(1, static_cast<int>(rect->rect().height * scale));
  // This runs every frame, so a texture of the right size is kept; a new one has to reach both the
  // camera and the picture.
  if (m_texrend && m_texrend->width() == w && m_texrend->height() == h) return;
  m_texrend = renderer->CreateRenderTexture(w, h, gameObject().name() + " " + std::to_string(w) + "x" + std::to_string(h));
  cam->targetTexture = m_texrend;
  if (engine::RawImage* img = imageTarget.get()) img->SetTexture(m_texrend);
}

void PrefabView::Reflect(engine::Reflector& r) {
  r.Asset("cameraPrefab", cameraPrefab);
  r.Asset("objectPrefab", objectPrefab);
  r.Ref("imageTarget", imageTarget);
  r.Field("cameraOffset", cameraOffset);
}
