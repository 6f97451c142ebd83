/*
 * Answers questions about SDL textures and lends out render targets: Get takes a match off the
 * free list or creates one, and Release puts it back.
 */
#include "engine/render/RenderTargets.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Renderer.h"

namespace engine {

void SetLinearFiltering(Texture& texture, bool linear) {
  if (texture.native().texture)
    SDL_SetTextureScaleMode(texture.native().texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

bool IsTextureLost(Texture& texture) {
  auto token = texture.native().owner.lock();
  return !texture.native().texture || !token || !token->Alive();
}

int MaxTextureSize() {
  if (!Engine::instance || !Engine::instance->isRunning()) return 16384;
  SDL_Renderer* r = internal::NativeRenderer(*Engine::instance);
  SDL_RendererInfo info{};
  if (!r || SDL_GetRendererInfo(r, &info) != 0) return 16384;
  // The smaller limit counts, so that a square of this side fits: 8192 x 4096 gives 4096.
  int m = std::min(info.max_texture_width, info.max_texture_height);
  return m > 0 ? m : 16384;
}

std::shared_ptr<Texture> RenderTexturePool::Get(int width, int height, bool opaque) {
  for (auto it = m_free.begin(); it != m_free.end(); ++it) {
    // Size and opacity must match exactly; lost targets are passed over.
    if ((*it)->width() == width && (*it)->height() == height && (*it)->isOpaque() == opaque && !IsTextureLost(**it)) {
      // A reused target still holds its last picture, whereas a new one starts transparent.
      std::shared_ptr<Texture> t = *it;
      m_free.erase(it);
      return t;
    }
  }
  std::shared_ptr<Texture> t = m_renderer.CreateRenderTexture(width, height, "pooled", opaque);
  if (t) {
    SetLinearFiltering(*t, true);
    ++m_created;
  }
  return t;
}

void RenderTexturePool::Release(const std::shared_ptr<Texture>& texture) {
  // Release a target once per Get: a second entry would lend it to two users.
  if (texture) m_free.push_back(texture);
}

}  // namespace engine
