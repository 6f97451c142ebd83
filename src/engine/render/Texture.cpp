/*
 * Builds textures from encoded bytes, picture files or raw pixels, held as an SDL surface of four
 * bytes per pixel in R, G, B, A order. The two decoding paths share WrapSurface, which converts
 * and stores the surface, and then ReadPictureFacts takes size and opacity from it. Failures are
 * logged and give a null pointer, so callers must test the result.
 */
#include "engine/render/Texture.h"

#include <SDL_image.h>

#include "engine/Log.h"
#include "engine/render/RenderInternal.h"

namespace engine {

namespace {

bool AllOpaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    // Rows are stepped by pitch, which is in bytes, since SDL may pad a row beyond its w * 4
    // bytes.
    const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x)
      if (row[x * 4 + 3] != 255) return false;
  }
  return true;
}

// Takes a decoded surface, converts it to RGBA32 and wraps it; frees the input.
std::shared_ptr<Texture> WrapSurface(SDL_Surface* decoded, const std::string& name) {
  if (!decoded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  // Released before the check, so the input is gone whether or not the conversion worked.
  SDL_FreeSurface(decoded);
  if (!rgba) {
    Log::Error("Could not convert picture [" + name + "]: " + SDL_GetError());
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->native().surface = rgba;
  texture->setName(name);
  return texture;
}

}  // namespace

Texture::Texture() : m_native(std::make_unique<Native>()) {}

// Defined here and not in the header, because unique_ptr needs the full Native type to delete it.
Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::FromMemory(const void* data, std::size_t size, const std::string& name) {
  // SDL_RWFromConstMem takes the size as an int, so a larger one would not survive the cast below.
  if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
    Log::Error("Could not read picture [" + name + "]: no data");
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  // The 1 makes IMG_Load_RW close rw itself, on failure as well.
  SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!decoded) {
    Log::Error("Could not read picture [" + name + "]: " + IMG_GetError());
    return nullptr;
  }
  auto texture = WrapSurface(decoded, name);
  if (texture) texture->ReadPictureFacts();
  return texture;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path) {
  SDL_Surface* decoded = IMG_Load(path.c_str());
  if (!decoded) {
    Log::Error("Could not read picture [" + path + "]: " + IMG_GetError());
    return nullptr;
  }
  auto texture = WrapSurface(decoded, path);
  if (texture) texture->ReadPictureFacts();
  return texture;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::vector<Pixel>& pixels,
                                             const std::string& name) {
  // One factor is widened first so that the product is not worked out in int: 50000 by 50000 is
  // 2500000000, past the end of a 32-bit int.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
    Log::Error("Could not make picture [" + name + "]: size and pixels disagree");
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Error("Could not make picture [" + name + "]: " + SDL_GetError());
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<unsigned char*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const Pixel& p = pixels[static_cast<std::size_t>(y) * width + x];
      row[x * 4 + 0] = p.r;
      row[x * 4 + 1] = p.g;
      row[x * 4 + 2] = p.b;
      row[x * 4 + 3] = p.a;
    }
  }
  auto texture = std::make_shared<Texture>();
  texture->m_native->surface = surface;
  texture->ReadPictureFacts();
  texture->m_name = name;
  return texture;
}

// The surface must be in place before this runs, as it is read without a null test.
void Texture::ReadPictureFacts() {
  SDL_Surface* s = m_native->surface;
  m_width = s->w;
  m_height = s->h;
  m_fOpaque = AllOpaque(s);
}

Pixel Texture::GetPixel(int x, int y) const {
  SDL_Surface* s = m_native->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
  const auto* p = static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace engine
