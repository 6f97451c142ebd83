#include "render/lights/UILighting.h"

#include <algorithm>
#include <cmath>

#include "data/records/MWaa.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "render/UpRender.h"
#include "render/lights/LightFactors.h"
#include "render/lights/ScreenSpaceMask.h"
#include "world/WaaServices.h"

using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979323846f;

const std::shared_ptr<engine::Texture>& WhiteTexture() {
  static std::shared_ptr<engine::Texture> s_white =
      engine::Texture::FromPixels(1, 1, {engine::Pixel{255, 255, 255, 255}}, "white");
  return s_white;
}

Vec2 Rotate(Vec2 v, float degrees) {
  const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Texture coordinates kept half a texel inside the picture: the software renderer's add and
// modulate triangles can read one texel past an edge at exactly 0 or 1.
Vec2 Inside(Vec2 uv, const engine::Texture* texture) {
  const float hx = texture && texture->width() > 0 ? 0.5f / static_cast<float>(texture->width()) : 0.0f;
  const float hy = texture && texture->height() > 0 ? 0.5f / static_cast<float>(texture->height()) : 0.0f;
  return {std::clamp(uv.x, hx, 1 - hx), std::clamp(uv.y, hy, 1 - hy)};
}

// The shimmer value brightens the light a little: full at 1, 85 % at 0.
float Glow(float shimmer) { return std::clamp(0.85f + 0.15f * shimmer, 0.0f, 1.0f); }

std::vector<UILighting*>& List() {
  static std::vector<UILighting*> s_overlays;
  return s_overlays;
}
const bool s_reset = engine::Resets::Register([] { List().clear(); });

}  // namespace

void UILighting::OnEnable() {
  (void)s_reset;
  Graphic::OnEnable();
  if (!m_fListed) List().push_back(this);
  m_fListed = true;
}

void UILighting::Unlist() {
  if (!m_fListed) return;
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_fListed = false;
}

void UILighting::OnDisable() {
  Unlist();
  Graphic::OnDisable();
}

UILighting::~UILighting() { Unlist(); }

bool UILighting::TakesInMasks(const engine::Camera& camera) {
  for (UILighting* overlay : List())
    if (overlay->drawsItself() && overlay->m_camera == &camera && overlay->isActiveAndEnabled()) return true;
  return false;
}

bool UILighting::drawsItself() const {
  // Only a screen canvas's graphic is drawn in its own place; a world canvas's joins the world.
  const engine::Canvas* c = canvas();
  return m_fDirect && m_fActive && m_rt && m_gAlphaDefault * m_gDarknessCur > 0 && c &&
         c->renderMode != engine::Canvas::RenderMode::WorldSpace;
}

bool UILighting::DrawItself(engine::Renderer& renderer) {
  if (!drawsItself()) return false;
  // Only over the whole picture, which is what the overlay covers as the scene lays it out.
  const int outW = renderer.outputWidth(), outH = renderer.outputHeight();
  const engine::Mat4 m = transform().localToWorldMatrix();
  const auto& verts = mesh().verts();
  if (verts.size() != 4) return false;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (const engine::UIVertex& v : verts) {
    const engine::Vec3 p = m.MultiplyPoint(v.position);
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const bool whole = std::fabs(x0) < 0.5f && std::fabs(y0) < 0.5f && std::fabs(x1 - static_cast<float>(outW)) < 0.5f &&
                     std::fabs(y1 - static_cast<float>(outH)) < 0.5f;
  if (!whole || !renderer.ReadTexturePixels(*m_rt, m_factors)) {
    m_fDirect = false;  // the masks draw themselves from the next frame
    m_fDirectFailed = true;
    return false;
  }
  const int W = m_rt->width(), H = m_rt->height();
  // The graphic's colour tints the texture as the modulate copy would.
  const engine::Color c = color(), t = tint();
  const float tr = c.r * t.r, tg = c.g * t.g, tb = c.b * t.b;
  if (tr < 1 || tg < 1 || tb < 1) {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); };
    const std::uint32_t kr = byte(tr), kg = byte(tg), kb = byte(tb);
    for (std::uint32_t& p : m_factors)
      p = (p & 0xff000000u) | (lightfactors::Times((p >> 16) & 255u, kr) << 16) |
          (lightfactors::Times((p >> 8) & 255u, kg) << 8) | lightfactors::Times(p & 255u, kb);
  }
  // The grids first, then the spotlights, each in the order they were enabled.
  for (ScreenSpaceMask::Kind kind : {ScreenSpaceMask::Kind::Grid, ScreenSpaceMask::Kind::Spotlight})
    for (ScreenSpaceMask* mask : ScreenSpaceMask::enabled(kind))
      if (mask->takenIn() && mask->isActiveAndEnabled()) mask->MultiplyInto(m_factors.data(), W, H, m_q);
  if (!renderer.MultiplyTarget(m_factors.data(), W, H)) {
    m_fDirect = false;
    m_fDirectFailed = true;
    return false;
  }
  return true;
}

void UILighting::Reflect(engine::Reflector& r) {
  Graphic::Reflect(r);
  r.Asset("lightTexture", m_spriteLight);
  r.Field("renderScale", renderScale);
}

void UILighting::Awake() { m_gAlphaDefault = color().a; }

std::shared_ptr<engine::Texture> UILighting::mainTexture() { return m_rt ? m_rt : WhiteTexture(); }

UILighting::LightQuad UILighting::PointQuad(Vec2 at, float r) {
  LightQuad q;
  q.pos[0] = {at.x - r, at.y - r};
  q.pos[1] = {at.x - r, at.y + r};
  q.pos[2] = {at.x + r, at.y + r};
  q.pos[3] = {at.x + r, at.y - r};
  q.uv[0] = {0, 1};
  q.uv[1] = {0, 0};
  q.uv[2] = {1, 0};
  q.uv[3] = {1, 1};
  return q;
}

bool UILighting::SubLightQuad(const LightSource::LightInfo& info, Vec2 at, float k, int W, int H, LightQuad& out) {
  if (info.kind == LightSource::LightKind::Disco) {
    // The beam reaches past the farthest corner of the texture.
    const float fx = std::max(at.x, static_cast<float>(W) - at.x), fy = std::max(at.y, static_cast<float>(H) - at.y);
    const float F = std::sqrt(fx * fx + fy * fy);
    const float reach = 1.0f - info.pivot.x;
    if (!(std::fabs(reach) > 1e-4f)) return false;  // a pivot at the beam's far end reaches nowhere
    const Vec2 A = Rotate({F / reach, 0}, info.direction);
    const Vec2 B = Rotate({0, k * info.width}, info.direction);
    const Vec2 c0 = at - A * info.pivot.x - B * info.pivot.y;
    out.pos[0] = c0;
    out.pos[1] = c0 + B;
    out.pos[2] = c0 + A + B;
    out.pos[3] = c0 + A;
    out.uv[0] = {0, 0};
    out.uv[1] = {0, 1};
    out.uv[2] = {1, 1};
    out.uv[3] = {1, 0};
    return true;
  }
  if (info.kind == LightSource::LightKind::Cookie) {
    const Vec2 wv = Rotate({1, 0}, info.direction) * (k * info.width);
    const Vec2 lv = Rotate({0, 1}, info.direction) * (k * info.length);
    const engine::Rect& t = info.textureRect;  // from the picture's top-left corner
    const float a0 = -info.pivot.x, a1 = 1 - info.pivot.x, b0 = -info.pivot.y, b1 = 1 - info.pivot.y;
    out.pos[0] = at + wv * a0 + lv * b0;
    out.pos[1] = at + wv * a0 + lv * b1;
    out.pos[2] = at + wv * a1 + lv * b1;
    out.pos[3] = at + wv * a1 + lv * b0;
    // The bottom edge (b0) shows the picture's bottom row.
    out.uv[0] = {t.x, t.y + t.height};
    out.uv[1] = {t.x, t.y};
    out.uv[2] = {t.x + t.width, t.y};
    out.uv[3] = {t.x + t.width, t.y + t.height};
    return true;
  }
  return false;
}

void UILighting::DrawQuad(engine::Renderer& renderer, engine::Texture* texture, const LightQuad& q, float alpha,
                          int H) {
  static const std::vector<int> kIndices{0, 1, 2, 2, 3, 0};
  m_verts.resize(4);
  // Upright quads become rectangle copies; turned ones stay triangles, kept inside the picture.
  const bool upright = (q.pos[0].x == q.pos[1].x && q.pos[1].y == q.pos[2].y) ||
                       (q.pos[0].y == q.pos[1].y && q.pos[1].x == q.pos[2].x);
  for (int i = 0; i < 4; ++i) {
    const Vec2 uv = upright ? q.uv[i] : Inside(q.uv[i], texture);
    m_verts[static_cast<size_t>(i)] = {q.pos[i].x, static_cast<float>(H) - q.pos[i].y, {1, 1, 1, alpha}, uv.x, uv.y};
  }
  renderer.DrawGeometry(texture, m_verts, kIndices, engine::BlendMode::Add);
}

void UILighting::LateUpdate() {
  engine::Renderer* renderer = engine::RenderPipeline::renderer();
  if (!renderer) renderer = engine::Renderer::instance;
  if (renderer) Paint(*renderer);
}

void UILighting::Paint(engine::Renderer& renderer) {
  // 1. Only over a dark area.
  WaaServices& waa = WaaServices::Instance();
  MWaa* record = waa.FExists() ? waa.LoadedWaa() : nullptr;
  const bool dark = record && record->GetBool("dark");
  if (dark != m_fActive) {
    m_fActive = dark;
    SetVerticesDirty();
  }
  if (!dark) return;
  // 2. The camera the lights are seen through.
  engine::Camera* camera = UpRender::worldCamera();
  if (!camera) camera = engine::Camera::main();
  if (!camera) return;
  m_camera = camera;
  m_fDirect = renderer.isSoftware() && !m_fDirectFailed;
  // 3. The light texture at the window size times renderScale.
  const Vec2 win = UpRender::windowSize();
  const int W = static_cast<int>(renderScale * win.x), H = static_cast<int>(renderScale * win.y);
  if (W <= 0 || H <= 0) return;
  const float q = UpRender::instance() && UpRender::renderHeight() > 0
                      ? static_cast<float>(H) / static_cast<float>(UpRender::renderHeight())
                      : renderScale;
  const float k = static_cast<float>(H) / 768.0f;
  m_q = q;
  if (!m_rt || m_rt->width() != W || m_rt->height() != H || engine::IsTextureLost(*m_rt)) {
    m_rt = renderer.CreateRenderTexture(W, H, "lights");
    m_fDirectFailed = false;  // a new texture: try drawing it directly again
    SetVerticesDirty();
    if (!m_rt) return;
  }
  // 7 (read first, so the fill below uses it). The area's darkness.
  const float darkness = record->GetFloat("darkness", 1);
  if (darkness != m_gDarknessCur) {
    m_gDarknessCur = darkness;
    SetVerticesDirty();
  }
  if (!lightTexture && m_spriteLight) lightTexture = m_spriteLight->texture();
  engine::Texture* point = lightTexture ? lightTexture.get() : WhiteTexture().get();

  // 4. The fill: as bright as the area is light.
  std::shared_ptr<engine::Texture> previous = renderer.renderTarget();
  renderer.SetRenderTarget(m_rt);
  const float ambient = std::clamp(1.0f - m_gAlphaDefault * m_gDarknessCur, 0.0f, 1.0f);
  renderer.Clear({ambient, ambient, ambient, 1});
  // 5. Every active light, added.
  for (LightSource* light : LightSource::lights()) {
    if (!light->active) continue;
    const engine::Vec3 s = camera->WorldToScreenPoint(light->transform().position());
    if (!(s.z > 0)) continue;  // behind the camera: its projection would be mirrored
    const Vec2 at{s.x * q, s.y * q};
    const float glow = Glow(light->shimmer);
    const int count = light->LightCount();
    if (count <= 0) {
      DrawQuad(renderer, point, PointQuad(at, k * light->radius), glow, H);
      continue;
    }
    for (int i = 0; i < count; ++i) {
      LightSource::LightInfo info = light->Light(i);
      const float alpha = info.alpha * glow;
      if (!(alpha > 0)) continue;  // a beam in the off part of its cycle
      LightQuad quad;
      if (!SubLightQuad(info, at, k, W, H, quad)) continue;
      DrawQuad(renderer, info.texture ? info.texture.get() : WhiteTexture().get(), quad, std::min(alpha, 1.0f), H);
    }
  }
  // 6. Back to what was drawn into before.
  renderer.SetRenderTarget(previous);
}

void UILighting::OnPopulateMesh(engine::VertexHelper& vh) {
  if (!m_fActive) return;
  const engine::Rect r = GetPixelAdjustedRect();
  engine::Color c = color();
  c.a = m_gAlphaDefault * m_gDarknessCur;
  // An upright rectangle of the whole texture: the renderer draws it as one rectangle copy.
  engine::UIVertex quad[4] = {{{r.x, r.y, 0}, c, {0, 1}},
                              {{r.x, r.yMax(), 0}, c, {0, 0}},
                              {{r.xMax(), r.yMax(), 0}, c, {1, 0}},
                              {{r.xMax(), r.y, 0}, c, {1, 1}}};
  vh.AddUIVertexQuad(quad);
}
