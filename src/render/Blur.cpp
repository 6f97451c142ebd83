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

// Lays the source over the whole target at that opacity, sampled with linear filtering so that
// the reduced picture shows out of focus rather than in blocks. The software renderer blends a
// scaled picture, or one with its own alpha, several times slower than an unscaled opaque one, so
// a smaller source is first stretched (without blending) into a pooled opaque picture of the
// target's size, and that is blended. The world picture the blur reduces is opaque (its camera
// clears to an opaque colour), so nothing of its alpha is lost.
void DrawBlended(engine::Renderer& renderer, engine::RenderTexturePool& pool, engine::Texture& source,
                 const TexturePtr& target, float alpha) {
  if (alpha <= 0 || !target) return;
  engine::Color tint{1, 1, 1, std::min(alpha, 1.0f)};
  const int w = target->width(), h = target->height();
  const engine::Rect all{0, 0, static_cast<float>(w), static_cast<float>(h)};
  TexturePtr up;
  if (source.width() != w || source.height() != h) up = pool.Get(w, h, true);
  if (up && renderer.SetRenderTarget(up)) {
    engine::SetLinearFiltering(source, true);
    renderer.DrawTexture(source, {}, all, engine::render::kWhite, engine::BlendMode::None);
    if (renderer.SetRenderTarget(target)) {
      engine::SetLinearFiltering(*up, false);
      renderer.DrawTexture(*up, {}, all, tint, engine::BlendMode::Blend);
      engine::SetLinearFiltering(*up, true);
    }
    pool.Release(up);
    return;
  }
  if (up) pool.Release(up);
  if (!renderer.SetRenderTarget(target)) return;
  engine::SetLinearFiltering(source, true);
  renderer.DrawTexture(source, {}, all, tint, engine::BlendMode::Blend);
}

}  // namespace

void Blur::Reflect(engine::Reflector& r) {
  PostProcessEffect::Reflect(r);
  r.Field("blurIterations", blurIterations);
  r.Field("fadeTime", fadeTime);
}

void Blur::StepLevel(float dt) {
  // Without Dialog time (that clock or a later one paused) the level and the running state stay.
  if (dt <= 0) return;
  float target = s_nPush >= 1 ? 1.0f : 0.0f;
  if (m_uCur > target) m_uCur = fadeTime < dt ? target : std::max(target, m_uCur - dt / fadeTime);
  else if (m_uCur < target) m_uCur = fadeTime < dt ? target : std::min(target, m_uCur + dt / fadeTime);
  setRunning(m_uCur >= 0.0001f);
}

void Blur::LateUpdate() { StepLevel(ClockState::Dt(ClockState::Clock::Dialog)); }

void Blur::Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
               const TexturePtr& destination) {
  if (m_uCur <= 0 || !destination) {
    CopyTexture(renderer, *source, destination);
    return;
  }
  const bool same = m_cache && !engine::IsTextureLost(*m_cache) && m_cache->width() == destination->width() &&
                    m_cache->height() == destination->height() && m_cacheSource.lock() == source &&
                    m_cacheVersion == source->drawVersion() && m_cacheLevel == m_uCur &&
                    m_cacheIterations == blurIterations;
  if (same) {
    CopyTexture(renderer, *m_cache, destination);
    return;
  }
  CopyTexture(renderer, *source, destination);
  Step(renderer, pool, std::max(0, blurIterations), source, destination);
  if (m_cache && (engine::IsTextureLost(*m_cache) || m_cache->width() != destination->width() ||
                  m_cache->height() != destination->height())) {
    pool.Release(m_cache);
    m_cache = nullptr;
  }
  if (!m_cache) m_cache = pool.Get(destination->width(), destination->height());
  m_cacheSource.reset();
  if (!m_cache) return;
  CopyTexture(renderer, *destination, m_cache);
  m_cacheSource = source;
  m_cacheVersion = source->drawVersion();
  m_cacheLevel = m_uCur;
  m_cacheIterations = blurIterations;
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
  DrawBlended(renderer, pool, *half, destination, 2 * x);
  pool.Release(half);
}
