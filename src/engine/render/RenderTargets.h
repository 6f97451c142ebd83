#pragma once
// Small helpers for drawing between render targets: linear filtering of a texture, whether a
// target's picture was lost with its renderer, the renderer's largest texture, and a pool of
// temporary targets reused by size.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Renderer;

// Scaling a texture when drawn: bilinear when set, nearest otherwise.
void SetLinearFiltering(Texture& texture, bool linear);
// The texture's picture on the renderer is gone (never made, or freed with its renderer).
bool IsTextureLost(Texture& texture);
// The largest texture side the running engine's renderer takes; 16384 when it names no limit.
int MaxTextureSize();

class RenderTexturePool {
 public:
  explicit RenderTexturePool(Renderer& renderer) : m_renderer(renderer) {}
  // A target of that size, reused when one is free; linear filtering; none when none can be made.
  // An opaque one keeps no alpha (see Renderer::CreateRenderTexture).
  std::shared_ptr<Texture> Get(int width, int height, bool opaque = false);
  void Release(const std::shared_ptr<Texture>& texture);
  void Clear() { m_free.clear(); }
  int created() const { return m_created; }

 private:
  Renderer& m_renderer;
  std::vector<std::shared_ptr<Texture>> m_free;
  int m_created = 0;
};

}  // namespace engine
