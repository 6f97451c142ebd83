#include "render/Blur.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Texture.h"

namespace {

// Draws the source over the whole target as the average of four draws offset by a pixel of the
// source (each draw blended at 1, 1/2, 1/3 and 1/4 keeps a running mean).
void DrawAveraged(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& target) {
  if (!renderer.SetRenderTarget(target)) return;
  float w = static_cast<float>(renderer.outputWidth()), h = static_cast<float>(renderer.outputHeight());
  float sx = w / static_cast<float>(source.width()), sy = h / static_cast<float>(source.height());
  const float offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float alphas[4] = {1.0f, 0.5f, 0.33333334f, 0.25f};
  for (int i = 0; i < 4; ++i) {
    engine::Color tint{1, 1, 1, alphas[i]};
    engine::Rect dst{offsets[i][0] * sx, offsets[i][1] * sy, w, h};
    renderer.DrawTexture(source, {}, dst, tint, i == 0 ? engine::BlendMode::None : engine::BlendMode::Blend);
  }
}

void DrawBlended(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& target, float alpha,
                 float offset) {
  if (alpha <= 0 || !renderer.SetRenderTarget(target)) return;
  float w = static_cast<float>(renderer.outputWidth()), h = static_cast<float>(renderer.outputHeight());
  engine::Color tint{1, 1, 1, std::min(alpha, 1.0f)};
  renderer.DrawTexture(source, {}, {offset, offset, w, h}, tint, engine::BlendMode::Blend);
}

}  // namespace

void Blur::Reflect(engine::Reflector& r) {
  PostProcessEffect::Reflect(r);
  r.Field("blurIterations", blurIterations);
  r.Field("fadeTime", fadeTime);
}

void Blur::StepLevel(float dt) {
  if (dt > 0) {
    float target = s_nPush >= 1 ? 1.0f : 0.0f;
    if (m_uCur > target) m_uCur = fadeTime < dt ? target : std::max(target, m_uCur - dt / fadeTime);
    else if (m_uCur < target) m_uCur = fadeTime < dt ? target : std::min(target, m_uCur + dt / fadeTime);
  }
  setRunning(m_uCur >= 0.0001f);
}

void Blur::LateUpdate() { StepLevel(ClockState::Dt(ClockState::Clock::Dialog)); }

void Blur::Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
               const TexturePtr& destination) {
  CopyTexture(renderer, *source, destination);
  if (m_uCur <= 0) return;
  Step(renderer, pool, std::max(0, blurIterations), source, destination);
}

void Blur::Step(engine::Renderer& renderer, engine::RenderTexturePool& pool, int k, const TexturePtr& source,
                const TexturePtr& destination) {
  int w = source->width() / 2, h = source->height() / 2;
  if (w < 1 || h < 1) return;
  TexturePtr half = pool.Get(w, h);
  if (!half) return;
  DrawAveraged(renderer, *source, half);
  if (k >= 1) Step(renderer, pool, k - 1, half, half);
  static const float kX[] = {0.5f, 0.4f, 0.47826087f, 0.4893617f};
  float x = k < 4 ? kX[k] : 0.49473685f;
  if (k == std::max(0, blurIterations)) x *= m_uCur;
  // Two blended draws, shifted half a pixel either way: together they give the reduced picture
  // a weight of 2x over what was there.
  float shift = 0.5f * static_cast<float>(destination->width()) / static_cast<float>(w);
  DrawBlended(renderer, *half, destination, x / (1 - x), shift);
  DrawBlended(renderer, *half, destination, x, -shift);
  pool.Release(half);
}
