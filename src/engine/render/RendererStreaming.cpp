// Pictures whose pixels the processor writes: made once, written in place (no upload of a copy)
// and drawn like any other picture.

#include <SDL.h>

#include "engine/Log.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Renderer.h"

namespace engine {

std::shared_ptr<Texture> Renderer::CreateStreamingTexture(int width, int height, const std::string& name) {
  // A size of zero or less returns null with no log line; only a failure in MakePicture is logged.
  if (!isValid() || width <= 0 || height <= 0) return nullptr;
  auto texture =
      MakePicture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height, name, false);
  if (!texture) {
    Log::Error("Could not create streaming texture [" + name + "]: " + SDL_GetError());
    return nullptr;
  }
  // Blends by the written alpha, unlike the layers from ReadBackLayer, which turn blending off
  // because their copy must replace the target.
  SDL_SetTextureBlendMode(texture->m_native->texture, SDL_BLENDMODE_BLEND);
  return texture;
}

bool Renderer::WriteTexturePixels(Texture& texture, const std::function<void(std::uint32_t* rows, int pitch)>& write) {
  if (!isValid() || texture.isRenderTarget() || texture.m_native->owner.lock() != m_token || !texture.m_native->texture)
    return false;
  SDL_Texture* t = texture.m_native->texture;
  int access = 0;
  // SDL locks only streaming textures, so a picture made with another access is turned away before
  // the callback runs.
  if (SDL_QueryTexture(t, nullptr, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  // SDL gives the pitch in bytes and the callback counts 4-byte pixels: 2560 bytes become 640.
  // Locked memory need not hold the earlier picture, so the callback must fill every pixel.
  write(static_cast<std::uint32_t*>(pixels), pitch / 4);
  SDL_UnlockTexture(t);
  return true;
}

}  // namespace engine
