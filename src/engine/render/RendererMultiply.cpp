// Reading a render texture back, and multiplying what is drawn into by a picture of factors on
// the processor (the software renderer's own modulate copy converts and blends every pixel one
// at a time, several times slower than reading the picture back, multiplying it in place and
// putting it back with one plain copy).

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Log.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Whether the renderer draws into the whole of its output: no scale, viewport or clip, which
// reading back and putting back the whole picture would not honour.
bool WholeOutput(SDL_Renderer* renderer, int width, int height) {
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer, &scaleX, &scaleY);
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  return scaleX == 1.0f && scaleY == 1.0f && viewport.x == 0 && viewport.y == 0 && viewport.w == width &&
         viewport.h == height && !SDL_RenderIsClipEnabled(renderer);
}

// floor(d * k / 255) for every byte of a row, as the modulate blend works it out; `k` holds a
// factor for every byte (255 for alpha, which so stays as it is).
void MultiplyRow(std::uint8_t* d, const std::uint8_t* k, std::size_t bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  auto divide = [&](__m128i t) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8); };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i kv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + i));
    const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(kv, zero));
    const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(kv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(divide(lo), divide(hi)));
  }
#endif
  for (; i < bytes; ++i) {
    const unsigned t = static_cast<unsigned>(d[i]) * k[i];
    d[i] = static_cast<std::uint8_t>((t + 1 + (t >> 8)) >> 8);
  }
}

// The source index of each of `count` destination places for a stretch from `from` places.
void NearestMap(int from, int count, std::vector<int>& out) {
  out.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    out[static_cast<std::size_t>(i)] = std::min(from - 1, static_cast<int>((2LL * i + 1) * from / (2LL * count)));
}

}  // namespace

bool Renderer::ReadTexturePixels(Texture& target, std::vector<std::uint32_t>& out) {
  out.clear();
  if (!isValid() || !target.isRenderTarget() || target.m_native->owner.lock() != m_token || !target.m_native->texture)
    return false;
  out.resize(static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height()));
  const bool ok = ReadTexturePixels(target, out.data(), target.width());
  if (!ok) out.clear();
  return ok;
}

bool Renderer::ReadTexturePixels(Texture& target, std::uint32_t* rows, int pitch) {
  if (!isValid() || !rows || pitch < target.width() || !target.isRenderTarget() ||
      target.m_native->owner.lock() != m_token || !target.m_native->texture)
    return false;
  SettleShadow();
  SDL_Renderer* renderer = m_token->renderer;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  if (SDL_SetRenderTarget(renderer, target.m_native->texture) != 0) return false;
  const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, rows, pitch * 4) == 0;
  SDL_SetRenderTarget(renderer, previous);
  return ok;
}

// A streaming layer in the target's own format, so that reading back and the copy that puts the
// picture back convert nothing; one is kept for each of the two formats.
SDL_Texture* Renderer::ReadBackLayer(int w, int h, bool opaque) {
  const Uint32 format = opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  std::shared_ptr<Texture>& layer = m_readBackLayers[opaque ? 1 : 0];
  if (!layer || layer->width() != w || layer->height() != h || layer->m_native->owner.lock() != m_token ||
      !layer->m_native->texture) {
    layer.reset();
    layer = MakePicture(format, SDL_TEXTUREACCESS_STREAMING, w, h, "multiplied", opaque);
    if (!layer) return nullptr;
    SDL_SetTextureBlendMode(layer->m_native->texture, SDL_BLENDMODE_NONE);
  }
  return layer->m_native->texture;
}

bool Renderer::PrepareReadBackLayer(Texture& target) {
  if (!isValid() || !isSoftware() || !m_token->Draws() || !target.isRenderTarget()) return false;
  if (target.m_native->owner.lock() != m_token || !target.m_native->texture) return false;
  const std::shared_ptr<Texture>& layer = m_readBackLayers[target.isOpaque() ? 1 : 0];
  if (layer && layer->width() == target.width() && layer->height() == target.height() &&
      layer->m_native->owner.lock() == m_token && layer->m_native->texture)
    return false;
  return ReadBackLayer(target.width(), target.height(), target.isOpaque()) != nullptr;
}

bool Renderer::DarkenTarget(std::uint8_t alpha) {
  if (!isValid() || !isSoftware() || !m_target || m_target->isOpaque()) return false;
  if (!m_token->Draws()) return true;
  SettleShadow();
  SDL_Renderer* renderer = m_token->renderer;
  const int w = outputWidth(), h = outputHeight();
  if (w <= 0 || h <= 0 || !WholeOutput(renderer, w, h)) return false;
  SDL_Texture* t = ReadBackLayer(w, h, false);
  if (!t) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) != 0) {
    SDL_UnlockTexture(t);
    return false;
  }
  // The renderer's blended fill of black: every byte times 255 - alpha over 255, rounded down,
  // and alpha then raised by alpha (the fill's colour, black, adds nothing to the others).
  const std::vector<std::uint8_t> k(static_cast<std::size_t>(w) * 4, static_cast<std::uint8_t>(255 - alpha));
  const std::uint32_t raise = static_cast<std::uint32_t>(alpha) << 24;
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
    MultiplyRow(row, k.data(), k.size());
    auto* p = reinterpret_cast<std::uint32_t*>(row);
    for (int x = 0; x < w; ++x) p[x] += raise;
  }
  SDL_UnlockTexture(t);
  if (SDL_RenderCopy(renderer, t, nullptr, nullptr) != 0) {
    Log::Warning(std::string("Putting back a darkened picture failed: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool Renderer::MultiplyTarget(const std::uint32_t* factors, int width, int height) {
  if (!isValid() || !factors || width <= 0 || height <= 0 || !isSoftware()) return false;
  if (!m_token->Draws()) return true;
  SettleShadow();
  SDL_Renderer* renderer = m_token->renderer;
  const int w = outputWidth(), h = outputHeight();
  if (w <= 0 || h <= 0 || !WholeOutput(renderer, w, h)) return false;
  const bool opaque = m_target && m_target->isOpaque();
  const Uint32 format = opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* t = ReadBackLayer(w, h, opaque);
  if (!t) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_RenderReadPixels(renderer, nullptr, format, pixels, pitch) != 0) {
    SDL_UnlockTexture(t);
    return false;
  }
  std::vector<int> columns, rows;
  NearestMap(width, w, columns);
  NearestMap(height, h, rows);
  // One row of factors for every byte of a target row, in the pixels' byte order (the 32-bit
  // value's low byte first): blue, green, red, then 255 for alpha.
  std::vector<std::uint8_t> k(static_cast<std::size_t>(w) * 4);
  int made = -1;
  for (int y = 0; y < h; ++y) {
    const int fy = rows[static_cast<std::size_t>(y)];
    if (fy != made) {
      const std::uint32_t* src = factors + static_cast<std::ptrdiff_t>(fy) * width;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t f = src[columns[static_cast<std::size_t>(x)]];
        std::uint32_t bytes = (f & 0x00ffffffu) | 0xff000000u;
        std::memcpy(&k[static_cast<std::size_t>(x) * 4], &bytes, 4);
      }
      made = fy;
    }
    MultiplyRow(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, k.data(), k.size());
  }
  SDL_UnlockTexture(t);
  if (SDL_RenderCopy(renderer, t, nullptr, nullptr) != 0) {
    Log::Warning(std::string("Putting back a multiplied picture failed: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
