#pragma once
// SDL side of the renderer's types, for src/engine/render only.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/EngineInternal.h"
#include "engine/render/Texture.h"

namespace engine {

// Shared by a renderer and the textures uploaded to it, so that a texture outliving its renderer
// knows its SDL texture is gone with it.
struct RendererToken {
  SDL_Renderer* renderer = nullptr;
  Engine* engine = nullptr;  // the engine whose SDL renderer this is; none for an offscreen one

  // False once the engine has shut down or replaced its SDL renderer (which freed its textures).
  bool Alive() const {
    if (!renderer) return false;
    if (!engine) return true;
    return Engine::instance == engine && internal::NativeRenderer(*engine) == renderer;
  }
  // False while the engine runs its frames without drawing them.
  bool Draws() const { return !engine || Engine::instance != engine || engine->drawsFrames(); }
};

struct Texture::Native {
  SDL_Surface* surface = nullptr;  // decoded picture, RGBA32; none for render targets
  SDL_Texture* texture = nullptr;  // on the renderer of `owner`
  std::weak_ptr<RendererToken> owner;
  std::vector<std::uint32_t> argb;  // the picture's texels as 32-bit ARGB, made when first drawn on the processor

  ~Native() { Release(); }
  void Release() {
    auto token = owner.lock();
    if (texture && token && token->Alive()) SDL_DestroyTexture(texture);
    texture = nullptr;
    owner.reset();
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
    argb.clear();
  }
};

}  // namespace engine
