#include "render/Blur.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Texture.h"

namespace {

const bool s_registeredReset = engine::Resets::Register(&Blur::ResetCount);

// Draws the source scaled over the whole target with linear filtering: at half size each target
// pixel is the mean of four source pixels.
void DrawReduced(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& target) {
  if (!renderer.SetRenderTarget(target)) return;
  engine::SetLinearFiltering(source, true);
  float w = static_cast<float>(renderer.outputWidth()), h = static_cast<float>(renderer.outputHeight());
  renderer.DrawTexture(source, {}, {0, 0, w, h}, engine::render::kWhite, engine::BlendMode::None);
}

// Lays the source over the whole target at that opacity (nearest filtering: the software renderer
// scales and blends far faster so, and the reduced picture is already smooth).
void DrawBlended(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& target, float alpha) {
  if (alpha <= 0 || !renderer.SetRenderTarget(target)) return;
  engine::SetLinearFiltering(source, false);
  float w = static_cast<float>(renderer.outputWidth()), h = static_cast<float>(renderer.outputHeight());
  engine::Color tint{1, 1, 1, std::min(alpha, 1.0f)};
  renderer.DrawTexture(source, {}, {0, 0, w, h}, tint, engine::BlendMode::Blend);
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
  DrawReduced(renderer, *source, half);
  if (k >= 1) Step(renderer, pool, k - 1, half, half);
  static const float kX[] = {0.5f, 0.4f, 0.47826087f, 0.4893617f};
  float x = k < 4 ? kX[k] : 0.49473685f;
  if (k == std::max(0, blurIterations)) x *= m_uCur;
  // The two passes of the 9-tap blend (alpha x / (1 - x), then x) leave the reduced picture with a
  // weight of 2x over what was there: one draw at 2x gives the same picture at half the cost.
  DrawBlended(renderer, *half, destination, 2 * x);
  pool.Release(half);
}
