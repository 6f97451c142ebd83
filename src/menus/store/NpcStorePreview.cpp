/*
 * Steers a second camera over the store and keeps its render texture matched to the preview's size
 * in pixels. Start notes the place and detaches the camera, still switched off. Each Update then
 * positions it and makes or replaces the texture when needed, handing it to both camera and image.
 * OnDestroy takes all of this apart.
 */
#include "menus/store/NpcStorePreview.h"

#include <algorithm>
#include <cmath>

#include "data/player/Store.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void NpcStorePreview::Start() {
  x = Store::xCurrent;
  yz = Store::yzCurrent;
  if (engine::Camera* camera = previewCamera.get()) {
    // Until it has its texture the camera would draw onto the screen. It stands in the world,
    // not under the interface's scaled rectangles, and goes with the preview.
    camera->SetEnabled(false);
    camera->transform().SetParent(nullptr, false);
  }
}

void NpcStorePreview::Update() {
  engine::Camera* camera = previewCamera.get();
  if (!camera) return;
  // yz is stretched by 1.5 to give the world z: 100 becomes 150.
  camera->transform().SetPosition({static_cast<float>(x), yOffset, static_cast<float>(yz) * 1.5f});
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  // The rectangle is measured against a screen 768 high: at 1080 the scale is 1.40625, so a width
  // of 200 becomes 281 pixels. A collapsed rectangle still gets 1.
  const float scale = static_cast<float>(engine::RenderPipeline::screenHeight()) / 768.0f;
  const engine::Vec2 size = rect->size();
  const int w = std::max(1, static_cast<int>(std::trunc(size.x * scale)));
  const int h = std::max(1, static_cast<int>(std::trunc(size.y * scale)));
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  if (!renderer) return;
  if (!m_texrend || m_texrend->width() != w || m_texrend->height() != h) {
    camera->targetTexture = nullptr;
    m_texrend = renderer->CreateRenderTexture(w, h, "store preview");
    if (!m_texrend) return;
    engine::SetLinearFiltering(*m_texrend, true);
    camera->targetTexture = m_texrend;
    camera->SetEnabled(true);
    if (engine::RawImage* image = previewImage.get()) image->SetTexture(m_texrend);
  } else if (engine::IsTextureLost(*m_texrend)) {
    // If this fails, the camera goes off and the image is emptied; the null texture sends the next
    // Update through the branch above to try again.
    m_texrend = renderer->CreateRenderTexture(w, h, "store preview");
    camera->targetTexture = m_texrend;
    camera->SetEnabled(m_texrend != nullptr);
    if (engine::RawImage* image = previewImage.get()) image->SetTexture(m_texrend);
  }
}

void NpcStorePreview::OnDestroy() {
  if (engine::Camera* camera = previewCamera.get()) {
    camera->SetEnabled(false);
    camera->targetTexture = nullptr;
    // Start took the camera out of this object's hierarchy, so it has to be destroyed explicitly.
    engine::Destroy(&camera->gameObject());
  }
  if (engine::RawImage* image = previewImage.get()) image->SetTexture(nullptr);
  m_texrend.reset();
}

void NpcStorePreview::Reflect(engine::Reflector& r) {
  r.Ref("previewImage", previewImage);
  r.Ref("previewCamera", previewCamera);
  r.Field("yOffset", yOffset);
}
