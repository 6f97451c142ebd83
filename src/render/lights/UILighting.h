#pragma once
// The darkness overlay: a full-screen interface graphic over the world of a dark area. Each late
// step it paints the light texture: a grey fill as bright as the area is light (1 - darkness),
// every active light added on top (point lights as the soft light picture of side 2R, R = radius
// times the texture height / 768; cookie and disco lights as their turned pictures), and then
// the graphic multiplies the world under it by that texture. Only the standard blend modes are
// used (add for the lights, modulate for the overlay), so the software renderer draws it too.
// Outside dark areas, or without a camera, the overlay draws nothing.
// On the software renderer the overlay draws itself: it reads its light texture back, multiplies
// in the darkness grids and spotlight masks of its camera that it takes in (black ones, which
// darken the world by a factor, so that one multiplication does for all of them) and multiplies
// the world by the result on the processor; elsewhere the texture is a modulate copy and the
// masks draw themselves.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/WorldProjector.h"
#include "engine/ui/Graphic.h"
#include "render/lights/LightSource.h"

namespace engine {
class Camera;
class Renderer;
class Sprite;
}  // namespace engine

class UILighting : public engine::Graphic {
 public:
  // The point lights' picture (the plain white texture when unset); set by sprite name in templates.
  std::shared_ptr<engine::Texture> lightTexture;
  // Size of the light texture relative to the window.
  float renderScale = 1;

  bool isActive() const { return m_fActive; }
  float darknessCur() const { return m_gDarknessCur; }
  const std::shared_ptr<engine::Texture>& lightRenderTexture() const { return m_rt; }

  // One quad of a light in the texture's pixels (x right, y up from the bottom-left corner), with
  // texture coordinates (x right, y down the picture); false for a light that draws nothing.
  struct LightQuad {
    engine::Vec2 pos[4];
    engine::Vec2 uv[4];
  };
  // The point light's square of side 2R around (x, y).
  static LightQuad PointQuad(engine::Vec2 at, float radiusPixels);
  // A sub-light's quad at (x, y) for a texture of W x H (k = H / 768); false for kinds drawn by
  // nothing.
  static bool SubLightQuad(const LightSource::LightInfo& info, engine::Vec2 at, float k, int W, int H,
                           LightQuad& out);

  // The late step (also run by hand with a renderer of one's own).
  void Paint(engine::Renderer& renderer);

  // Whether an enabled overlay over a dark area, seen through this camera, draws itself and so
  // takes in the camera's black darkness grids and spotlight masks (asked by them at their step).
  static bool TakesInMasks(const engine::Camera& camera);
  bool drawsItself() const override;
  bool DrawItself(engine::Renderer& renderer) override;

  std::shared_ptr<engine::Texture> mainTexture() override;
  engine::BlendMode blendMode() const override { return engine::BlendMode::Modulate; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~UILighting() override;
  void LateUpdate() override;
  // Template fields: "lightTexture" (a sprite name), "renderScale", and the graphic's own.
  void Reflect(engine::Reflector& r) override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void DrawQuad(engine::Renderer& renderer, engine::Texture* texture, const LightQuad& q, float alpha, int H);

  std::vector<engine::ScreenVertex> m_verts;
  std::shared_ptr<engine::Sprite> m_spriteLight;
  bool m_fActive = false;
  std::shared_ptr<engine::Texture> m_rt;
  float m_gAlphaDefault = 1;
  float m_gDarknessCur = 1;
  // Drawing itself: on the software renderer, over the camera of the last paint, whose pixels
  // are m_q of the light texture's.
  bool m_fDirect = false;
  bool m_fDirectFailed = false;  // drawing itself failed with this light texture
  const engine::Camera* m_camera = nullptr;
  float m_q = 1;
  std::vector<std::uint32_t> m_factors;
  bool m_fListed = false;
  void Unlist();
};
