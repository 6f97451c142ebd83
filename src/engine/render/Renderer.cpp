#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/EngineInternal.h"
#include "engine/Log.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/SpanRasterizer.h"

namespace engine {

Renderer* Renderer::instance = nullptr;

struct Renderer::Native {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* offscreen = nullptr;  // the picture of an offscreen renderer, which it owns
  bool owned = false;
  std::vector<SDL_Vertex> vertices;
  std::vector<SDL_Vertex> split;
  std::vector<span::Corner> corners;
  bool software = false;
  bool warned = false;
  // The shadow: a picture of the current target's size and format that triangles are drawn into
  // on the processor, kept equal to the target band by band of kBand rows. A band is unknown (the
  // target may differ anywhere), cleared (the target holds only the clear colour, not yet in the
  // shadow) or known over some columns; `ahead` holds what was drawn into the shadow since it was
  // last copied to the target. Attached to one target for one draw, or for the whole world.
  static constexpr int kBand = 8;
  enum class BandState : Uint8 { Unknown, Cleared, Known };
  struct Band {
    BandState state = BandState::Unknown;
    int k0 = 0, k1 = 0;  // known columns
    int a0 = 0, a1 = 0;  // columns drawn ahead of the target
    int n0 = 0, n1 = 0;  // columns the draw under way needs
  };
  SDL_Texture* shadow = nullptr;
  int shadowWidth = 0, shadowHeight = 0;
  std::int64_t shadowsMade = 0;  // shadows made so far, counted in picturesMade
  Uint32 shadowFormat = 0;
  Texture* shadowOf = nullptr;  // the target it is attached to; none when detached
  std::vector<Band> bands;
  bool inWorld = false;
  // The target last cleared with nothing drawn into it since, and the pixel it was cleared to.
  std::weak_ptr<Texture> cleared;
  Uint32 clearedPixel = 0;
  // Rows and columns of the target the current draw covers (x1, y1 past the end).
  int drawX0 = 0, drawY0 = 0, drawX1 = 0, drawY1 = 0;

  ~Native() {
    if (owned && renderer) SDL_DestroyRenderer(renderer);
    if (offscreen) SDL_FreeSurface(offscreen);
  }
};

namespace {

// Copies what was drawn into the shadow ahead of the target onto it, band by band (bands drawn
// over the same columns in one copy).
void PushShadow(Renderer::Native& native) {
  if (!native.shadowOf) return;
  bool failed = false;
  const int height = native.shadowHeight;
  std::size_t b = 0;
  while (b < native.bands.size()) {
    Renderer::Native::Band& band = native.bands[b];
    if (band.a1 <= band.a0) {
      ++b;
      continue;
    }
    std::size_t e = b + 1;
    while (e < native.bands.size() && native.bands[e].a0 == band.a0 && native.bands[e].a1 == band.a1) ++e;
    const int y0 = static_cast<int>(b) * Renderer::Native::kBand;
    const int y1 = std::min(height, static_cast<int>(e) * Renderer::Native::kBand);
    const SDL_Rect rect{band.a0, y0, band.a1 - band.a0, y1 - y0};
    failed |= SDL_RenderCopy(native.renderer, native.shadow, &rect, &rect) != 0;
    for (std::size_t k = b; k < e; ++k) native.bands[k].a0 = native.bands[k].a1 = 0;
    b = e;
  }
  if (failed && !native.warned) {
    native.warned = true;
    Log::Warning(std::string("Drawing the shadow failed: ") + SDL_GetError());
  }
}

// Puts everything drawn into the shadow on its target and lets go of it.
void DetachShadow(Renderer::Native& native) {
  PushShadow(native);
  native.shadowOf = nullptr;
}

// Before SDL draws into the target over the current draw's rectangle: the shadow's drawing goes
// onto the target first, and those rows of the shadow are no longer known.
void BeforeSdlDraw(Renderer::Native& native) {
  if (!native.shadowOf) return;
  PushShadow(native);
  const int x0 = native.drawX0, x1 = native.drawX1;
  if (x1 <= x0) return;
  const int b0 = std::max(0, native.drawY0 / Renderer::Native::kBand);
  const int b1 = std::min(static_cast<int>(native.bands.size()), (native.drawY1 + Renderer::Native::kBand - 1) / Renderer::Native::kBand);
  for (int b = b0; b < b1; ++b) {
    Renderer::Native::Band& band = native.bands[static_cast<std::size_t>(b)];
    if (band.state == Renderer::Native::BandState::Known) {
      // Keep the larger known side that the drawing leaves alone.
      if (x1 <= band.k0 || x0 >= band.k1) continue;
      const int left = x0 - band.k0, right = band.k1 - x1;
      if (left <= 0 && right <= 0) band.state = Renderer::Native::BandState::Unknown;
      else if (left >= right) band.k1 = x0;
      else band.k0 = x1;
    } else {
      band.state = Renderer::Native::BandState::Unknown;
    }
  }
}

// The rectangle the vertices cover, widened by a pixel and cut to the target.
void SetDrawBounds(Renderer::Native& native, const SDL_Vertex* v, std::size_t count, int width, int height) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (std::size_t i = 0; i < count; ++i) {
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  // Positions that are not finite or far out cover the whole target.
  auto clampTo = [](float f, int limit) {
    if (!(f > -1e9f)) return 0;
    if (!(f < 1e9f)) return limit;
    return std::clamp(static_cast<int>(std::floor(f)), 0, limit);
  };
  native.drawX0 = clampTo(x0 - 1, width), native.drawX1 = clampTo(x1 + 2, width);
  native.drawY0 = clampTo(y0 - 1, height), native.drawY1 = clampTo(y1 + 2, height);
  if (count == 0) native.drawX0 = native.drawX1 = native.drawY0 = native.drawY1 = 0;
}

Uint8 ToByte(float c) { return static_cast<Uint8>(std::clamp(std::lround(c * 255.0f), 0L, 255L)); }

SDL_BlendMode ToSdl(BlendMode blend) {
  switch (blend) {
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Add: return SDL_BLENDMODE_ADD;
    case BlendMode::Modulate: return SDL_BLENDMODE_MOD;
    case BlendMode::Blend: break;
  }
  return SDL_BLENDMODE_BLEND;
}

// SDL refuses a whole call when one texture coordinate leaves 0..1, which interpolation can do by
// a rounding error: keep them inside.
float Unit(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }

SDL_Vertex ToSdl(const ScreenVertex& v) {
  return {{v.x, v.y},
          {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
          {Unit(v.u), Unit(v.v)}};
}

bool SamePoint(const SDL_FPoint& a, const SDL_FPoint& b) { return a.x == b.x && a.y == b.y; }
bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The rectangle copy that draws two triangles when they make an upright rectangle (in any vertex
// order) in one colour, with texture coordinates that follow the axes, unmirrored, and land on
// whole texels.
struct RectCopy {
  SDL_Rect src{};
  SDL_FRect dst{};
  SDL_Color color{};
};

bool FindRectCopy(const SDL_Vertex* six, int texWidth, int texHeight, bool solid, RectCopy& out) {
  for (int i = 1; i < 6; ++i)
    if (!SameColor(six[i].color, six[0].color)) return false;
  const SDL_Vertex* corners[4] = {};
  int used[2][4] = {};
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    int k = 0;
    while (k < n && !SamePoint(corners[k]->position, six[i].position)) ++k;
    if (k == n) {
      if (n == 4) return false;
      corners[n++] = &six[i];
    } else if (corners[k]->tex_coord.x != six[i].tex_coord.x || corners[k]->tex_coord.y != six[i].tex_coord.y) {
      return false;
    }
    if (++used[i / 3][k] > 1) return false;  // a triangle with a corner twice is no half of it
  }
  if (n != 4) return false;
  float x0 = corners[0]->position.x, x1 = x0, y0 = corners[0]->position.y, y1 = y0;
  for (const SDL_Vertex* c : corners) {
    x0 = std::min(x0, c->position.x);
    x1 = std::max(x1, c->position.x);
    y0 = std::min(y0, c->position.y);
    y1 = std::max(y1, c->position.y);
  }
  if (!(x0 < x1 && y0 < y1)) return false;
  float u[2] = {-1, -1}, v[2] = {-1, -1};
  const SDL_Vertex* shared[2] = {};
  int cShared = 0;
  for (int k = 0; k < 4; ++k) {
    const SDL_Vertex* c = corners[k];
    bool left = c->position.x == x0, top = c->position.y == y0;
    if (!left && c->position.x != x1) return false;
    if (!top && c->position.y != y1) return false;
    float& cu = u[left ? 0 : 1];
    float& cv = v[top ? 0 : 1];
    if (cu < 0) cu = c->tex_coord.x;
    if (cv < 0) cv = c->tex_coord.y;
    if (cu != c->tex_coord.x || cv != c->tex_coord.y) return false;
    if (used[0][k] && used[1][k]) {
      if (cShared == 2) return false;
      shared[cShared++] = c;
    }
  }
  // The two triangles meet along a diagonal, so together they cover the rectangle once.
  if (cShared != 2 || shared[0]->position.x == shared[1]->position.x || shared[0]->position.y == shared[1]->position.y)
    return false;
  out.dst = {x0, y0, x1 - x0, y1 - y0};
  out.color = six[0].color;
  if (solid) {
    out.src = {0, 0, 1, 1};
    return true;
  }
  // A mirrored picture stays with the triangles: the software renderer smooths flipped copies.
  if (u[0] > u[1] || v[0] > v[1]) return false;
  const float edges[4] = {u[0] * static_cast<float>(texWidth), u[1] * static_cast<float>(texWidth),
                          v[0] * static_cast<float>(texHeight), v[1] * static_cast<float>(texHeight)};
  int whole[4];
  for (int i = 0; i < 4; ++i) {
    whole[i] = static_cast<int>(std::lround(edges[i]));
    if (std::fabs(edges[i] - static_cast<float>(whole[i])) > 1e-3f) return false;
  }
  out.src = {whole[0], whole[2], whole[1] - whole[0], whole[3] - whole[2]};
  return out.src.w > 0 && out.src.h > 0;
}

// The SDL texture of a picture on this renderer, uploading it on first use.
SDL_Texture* Upload(Texture& texture, const std::shared_ptr<RendererToken>& token) {
  Texture::Native& n = texture.native();
  auto owner = n.owner.lock();
  if (n.texture && owner == token) return n.texture;
  if (n.texture && owner && owner->Alive()) SDL_DestroyTexture(n.texture);  // uploaded to another renderer
  n.texture = nullptr;
  n.owner.reset();
  if (!n.surface || !token || !token->renderer) return nullptr;
  // The software renderer draws a picture fastest in the pixel format of what it draws into (the
  // render targets keep ARGB, or XRGB when opaque): other formats go through its per-pixel slow
  // path, converting every pixel of every draw. Convert once here; the pixels stay the same.
  SDL_Surface* upload = n.surface;
  SDL_Surface* converted = nullptr;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(token->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    const Uint32 format = texture.isOpaque() ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    if (n.surface->format->format != format) {
      converted = SDL_ConvertSurfaceFormat(n.surface, format, 0);
      if (converted) upload = converted;
    }
  }
  n.texture = SDL_CreateTextureFromSurface(token->renderer, upload);
  if (converted) SDL_FreeSurface(converted);
  if (!n.texture) {
    Log::Error("Could not upload picture [" + texture.name() + "]: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(n.texture, SDL_ScaleModeLinear);
  n.owner = token;
  return n.texture;
}

}  // namespace

Renderer::Renderer(Engine& engine) : m_native(std::make_unique<Native>()), m_token(std::make_shared<RendererToken>()) {
  m_native->renderer = internal::NativeRenderer(engine);
  m_token->renderer = m_native->renderer;
  m_token->engine = &engine;
  if (m_native->renderer) SDL_SetRenderDrawBlendMode(m_native->renderer, SDL_BLENDMODE_BLEND);
  m_native->software = isSoftware();
  instance = this;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->m_native = std::make_unique<Native>();
  r->m_token = std::make_shared<RendererToken>();
  r->m_native->offscreen =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (r->m_native->offscreen) r->m_native->renderer = SDL_CreateSoftwareRenderer(r->m_native->offscreen);
  if (!r->m_native->renderer) {
    Log::Error(std::string("Could not create an offscreen renderer: ") + SDL_GetError());
  } else {
    r->m_native->owned = true;
    r->m_native->software = true;
    SDL_SetRenderDrawBlendMode(r->m_native->renderer, SDL_BLENDMODE_BLEND);
  }
  r->m_token->renderer = r->m_native->renderer;
  instance = r.get();
  return r;
}

Renderer::~Renderer() {
  if (m_native && m_token && m_token->Alive() && m_native->shadow) SDL_DestroyTexture(m_native->shadow);
  m_queue.clear();
  m_target.reset();
  // Textures still holding SDL textures of this renderer see the token expire and let go of them.
  m_token.reset();
  m_native.reset();
  if (instance == this) instance = nullptr;
}

std::int64_t Renderer::picturesMade() const {
  return m_cPicturesMade + (m_native ? m_native->shadowsMade : 0);
}

bool Renderer::isValid() const { return m_native && m_native->renderer && m_token && m_token->Alive(); }

bool Renderer::isSoftware() const {
  SDL_RendererInfo info;
  if (!isValid() || SDL_GetRendererInfo(m_native->renderer, &info) != 0) return false;
  return (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

std::shared_ptr<Texture> Renderer::MakePicture(std::uint32_t format, int access, int width, int height,
                                               const std::string& name, bool opaque) {
  SDL_Texture* t = SDL_CreateTexture(m_native->renderer, format, access, width, height);
  if (!t) return nullptr;
  ++m_cPicturesMade;
  auto texture = std::make_shared<Texture>();
  texture->m_native->texture = t;
  texture->m_native->owner = m_token;
  texture->m_width = width;
  texture->m_height = height;
  texture->m_fOpaque = opaque;
  texture->m_name = name;
  return texture;
}

std::shared_ptr<Texture> Renderer::CreateRenderTexture(int width, int height, const std::string& name, bool opaque) {
  if (!isValid() || width <= 0 || height <= 0) return nullptr;
  DetachShadow(*m_native);
  auto texture = MakePicture(opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                             width, height, name, opaque);
  if (!texture) {
    Log::Error("Could not create render texture [" + name + "]: " + SDL_GetError());
    return nullptr;
  }
  SDL_Texture* t = texture->m_native->texture;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  texture->m_fTarget = true;
  texture->m_fFullAlpha = opaque;
  // Start transparent, then go back to what was drawn into before.
  SDL_Texture* previous = SDL_GetRenderTarget(m_native->renderer);
  SDL_SetRenderTarget(m_native->renderer, t);
  SDL_SetRenderDrawColor(m_native->renderer, 0, 0, 0, 0);
  SDL_RenderClear(m_native->renderer);
  SDL_SetRenderTarget(m_native->renderer, previous);
  return texture;
}

bool Renderer::SetRenderTarget(std::shared_ptr<Texture> target) {
  if (!isValid()) return false;
  DetachShadow(*m_native);
  SDL_Texture* t = nullptr;
  if (target) {
    if (!target->isRenderTarget() || target->m_native->owner.lock() != m_token) {
      Log::Error("Cannot draw into [" + target->name() + "]: not a render texture of this renderer");
      return false;
    }
    t = target->m_native->texture;
    ++target->m_drawVersion;
  }
  if (SDL_SetRenderTarget(m_native->renderer, t) != 0) {
    Log::Error(std::string("Could not change the render target: ") + SDL_GetError());
    return false;
  }
  m_target = std::move(target);
  return true;
}

int Renderer::outputWidth() const {
  if (m_target) return m_target->width();
  int w = 0, h = 0;
  if (isValid()) SDL_GetRendererOutputSize(m_native->renderer, &w, &h);
  return w;
}

int Renderer::outputHeight() const {
  if (m_target) return m_target->height();
  int w = 0, h = 0;
  if (isValid()) SDL_GetRendererOutputSize(m_native->renderer, &w, &h);
  return h;
}

void Renderer::Clear(Color color) {
  if (!isValid() || !m_token->Draws()) return;
  SettleShadow();
  if (m_target) m_target->m_fFullAlpha = m_target->isOpaque() || ToByte(color.a) == 255;
  SDL_SetRenderDrawColor(m_native->renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
  SDL_RenderClear(m_native->renderer);
  // The pixel the clear left everywhere, for the shadow to start from without reading it back.
  Uint32 format = 0;
  if (m_target && m_native->software &&
      SDL_QueryTexture(m_target->m_native->texture, &format, nullptr, nullptr, nullptr) == 0) {
    if (SDL_PixelFormat* f = SDL_AllocFormat(format)) {
      m_native->clearedPixel = SDL_MapRGBA(f, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
      m_native->cleared = m_target;
      SDL_FreeFormat(f);
    }
  }
}

void Renderer::SettleShadow() {
  if (!m_native) return;
  DetachShadow(*m_native);
  m_native->cleared.reset();
}

Pixel Renderer::ReadPixel(int x, int y) {
  if (!isValid() || x < 0 || y < 0 || x >= outputWidth() || y >= outputHeight()) return {};
  DetachShadow(*m_native);
  SDL_Rect rect{x, y, 1, 1};
  Uint8 rgba[4] = {0, 0, 0, 0};
  if (SDL_RenderReadPixels(m_native->renderer, &rect, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return {};
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

bool Renderer::SavePng(const std::string& path) {
  if (!isValid()) return false;
  DetachShadow(*m_native);
  const int w = outputWidth(), h = outputHeight();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = surface && SDL_RenderReadPixels(m_native->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                            surface->pitch) == 0 &&
            IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) Log::Warning("could not write the picture " + path + ": " + SDL_GetError());
  if (surface) SDL_FreeSurface(surface);
  return ok;
}

void Renderer::Present() {
  if (isValid()) DetachShadow(*m_native);
  if (isValid() && m_token->Draws()) SDL_RenderPresent(m_native->renderer);
}

void Renderer::DrawTexture(Texture& texture, Rect src, Rect dst, Color tint, BlendMode blend) {
  if (src.width <= 0 || src.height <= 0) src = {0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
  float w = std::max(1, texture.width()), h = std::max(1, texture.height());
  float u0 = src.x / w, u1 = (src.x + src.width) / w, v0 = src.y / h, v1 = (src.y + src.height) / h;
  std::vector<ScreenVertex> quad{{dst.x, dst.y, tint, u0, v0},
                                 {dst.x + dst.width, dst.y, tint, u1, v0},
                                 {dst.x + dst.width, dst.y + dst.height, tint, u1, v1},
                                 {dst.x, dst.y + dst.height, tint, u0, v1}};
  static const std::vector<int> indices{0, 1, 2, 0, 2, 3};
  DrawGeometry(&texture, quad, indices, blend);
}

namespace {



// A rectangle of one colour, copied from the white picture, drawn as the renderer's own filled
// rectangle instead, which gives the same pixels: the copy and the fill both cut the corners to
// whole pixels and blend colour times alpha plus 255 - alpha of what is there, in whole steps of
// 1/255; the fill does it in a loop of its own instead of stretching the picture (and, partly
// off the target, through a scratch picture). Not for add or multiply (kept with the copy), nor
// for a rectangle under one pixel across, which the fill would widen to one.
bool FillSolid(Renderer::Native& native, const RectCopy& copy, BlendMode blend) {
  if ((blend != BlendMode::None && blend != BlendMode::Blend) || !native.software) return false;
  if (static_cast<int>(copy.dst.w) < 1 || static_cast<int>(copy.dst.h) < 1) return false;
  SDL_SetRenderDrawColor(native.renderer, copy.color.r, copy.color.g, copy.color.b, copy.color.a);
  // A white opaque picture copied without blending, or blended at full alpha, replaces the pixels.
  const bool replace = blend == BlendMode::None || copy.color.a == 255;
  SDL_SetRenderDrawBlendMode(native.renderer, replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int result = SDL_RenderFillRectF(native.renderer, &copy.dst);
  SDL_SetRenderDrawBlendMode(native.renderer, SDL_BLENDMODE_BLEND);
  if (result != 0 && !native.warned) {
    native.warned = true;
    Log::Warning(std::string("Filling a rectangle failed: ") + SDL_GetError());
  }
  return true;
}

// Draws the upright rectangles among the triangles of native.vertices as rectangle copies and the
// other triangles in between as geometry; false, drawing nothing, when there is no rectangle.
bool DrawRectangles(Renderer::Native& native, SDL_Texture* t, int texWidth, int texHeight, bool solid,
                    BlendMode blend, const std::vector<int>& indices, const std::function<bool(const SDL_Vertex*, std::size_t)>& spans,
                    const std::function<bool(const RectCopy&)>& whole) {
  const auto& sdl = native.vertices;
  const std::size_t count = indices.empty() ? sdl.size() : indices.size();
  if (count < 6) return false;
  for (int index : indices)
    if (index < 0 || static_cast<std::size_t>(index) >= sdl.size()) return false;
  auto vertex = [&](std::size_t i) -> const SDL_Vertex& {
    return indices.empty() ? sdl[i] : sdl[static_cast<std::size_t>(indices[i])];
  };
  // Triangles wait here until a rectangle comes; without any rectangle the caller draws them all
  // as before.
  auto& pending = native.split;
  pending.clear();
  bool any = false;
  auto flush = [&] {
    if (pending.empty()) return;
    if (spans(pending.data(), pending.size())) {
      pending.clear();
      return;
    }
    BeforeSdlDraw(native);
    int result = SDL_RenderGeometry(native.renderer, t, pending.data(), static_cast<int>(pending.size()), nullptr, 0);
    if (result != 0 && !native.warned) {
      native.warned = true;
      Log::Warning(std::string("Drawing triangles failed: ") + SDL_GetError());
    }
    pending.clear();
  };
  std::size_t i = 0;
  while (i + 2 < count) {
    SDL_Vertex six[6];
    RectCopy copy;
    bool rect = false;
    if (i + 5 < count) {
      for (std::size_t k = 0; k < 6; ++k) six[k] = vertex(i + k);
      rect = FindRectCopy(six, texWidth, texHeight, solid, copy);
    }
    if (!rect) {
      for (std::size_t k = 0; k < 3; ++k) pending.push_back(vertex(i + k));
      i += 3;
      continue;
    }
    any = true;
    flush();
    BeforeSdlDraw(native);
    if (solid && (whole(copy) || FillSolid(native, copy, blend))) {
      i += 6;
      continue;
    }
    SDL_SetTextureColorMod(t, copy.color.r, copy.color.g, copy.color.b);
    SDL_SetTextureAlphaMod(t, copy.color.a);
    int result = SDL_RenderCopyF(native.renderer, t, &copy.src, &copy.dst);
    if (result != 0 && !native.warned) {
      native.warned = true;
      Log::Warning(std::string("Drawing a rectangle failed: ") + SDL_GetError());
    }
    i += 6;
  }
  if (!any) {
    pending.clear();
    return false;
  }
  flush();
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return true;
}

}  // namespace


namespace {

// The texels of a picture as ARGB, made once.
const std::vector<Uint32>& ArgbTexels(Texture& texture) {
  Texture::Native& n = texture.native();
  if (n.argb.empty() && n.surface) {
    const SDL_Surface* s = n.surface;
    n.argb.resize(static_cast<std::size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        const Uint8* p = row + x * 4;  // RGBA32
        n.argb[static_cast<std::size_t>(y) * s->w + x] =
            (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | Uint32{p[2]};
      }
    }
  }
  return n.argb;
}

// Two triangles in a row on two columns and two rows of corners: the software renderer may take
// them for a rectangle copy, which samples differently, so such a batch stays with it.
bool MayPairIntoRectangle(const SDL_Vertex* v, std::size_t count) {
  for (std::size_t i = 0; i + 5 < count; i += 3) {
    float xs[2] = {v[i].position.x, v[i].position.x}, ys[2] = {v[i].position.y, v[i].position.y};
    bool two = true;
    for (std::size_t k = i; k < i + 6 && two; ++k) {
      const SDL_FPoint& p = v[k].position;
      if (p.x != xs[0]) {
        if (xs[1] == xs[0]) xs[1] = p.x;
        else if (p.x != xs[1]) two = false;
      }
      if (p.y != ys[0]) {
        if (ys[1] == ys[0]) ys[1] = p.y;
        else if (p.y != ys[1]) two = false;
      }
    }
    if (two) return true;
  }
  return false;
}

// The one colour of all the vertices, or false when they differ.
bool UniformTint(const SDL_Vertex* v, std::size_t count, span::Tint& tint) {
  const SDL_Color& c = v[0].color;
  for (std::size_t i = 1; i < count; ++i)
    if (v[i].color.r != c.r || v[i].color.g != c.g || v[i].color.b != c.b || v[i].color.a != c.a) return false;
  tint = {c.r, c.g, c.b, c.a};
  return true;
}

// The triangles as corners for drawing on the processor; false when the renderer's state or the
// triangles are not what that drawing reproduces (a scale, a viewport or clip, a possible
// rectangle, corners too far out).
bool SpanCorners(Renderer::Native& native, Texture& texture, int width, int height, const SDL_Vertex* v,
                 std::size_t count, std::vector<span::Corner>& corners) {
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(native.renderer, &scaleX, &scaleY);
  SDL_Rect viewport{};
  SDL_RenderGetViewport(native.renderer, &viewport);
  if (scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0 || viewport.w != width ||
      viewport.h != height || SDL_RenderIsClipEnabled(native.renderer))
    return false;
  if (MayPairIntoRectangle(v, count)) return false;
  corners.resize(count - count % 3);
  for (std::size_t i = 0; i < corners.size(); ++i)
    corners[i] = {v[i].position.x, v[i].position.y, v[i].tex_coord.x, v[i].tex_coord.y};
  for (std::size_t i = 0; i < corners.size(); i += 3)
    if (!span::Supported(&corners[i], texture.width(), texture.height())) return false;
  return true;
}

}  // namespace

namespace {

// The shadow made for a target of this size and format, unless it is so already; false when it
// cannot be made.
bool EnsureShadow(Renderer::Native& native, int width, int height, Uint32 format) {
  if (native.shadow && native.shadowWidth == width && native.shadowHeight == height && native.shadowFormat == format)
    return true;
  if (native.shadow) SDL_DestroyTexture(native.shadow);
  native.shadow = SDL_CreateTexture(native.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (native.shadow) ++native.shadowsMade;
  native.shadowWidth = native.shadow ? width : 0;
  native.shadowHeight = native.shadow ? height : 0;
  native.shadowFormat = native.shadow ? format : 0;
  if (!native.shadow) return false;
  SDL_SetTextureBlendMode(native.shadow, SDL_BLENDMODE_NONE);
  return true;
}

}  // namespace

bool Renderer::PrepareSpanLayers(Texture& target) {
  if (!isValid() || !m_native || !m_native->software || !m_token->Draws() || !target.isRenderTarget()) return false;
  if (target.m_native->owner.lock() != m_token || !target.m_native->texture) return false;
  Native& native = *m_native;
  if (native.shadowOf) return false;  // in use by the draw under way
  Uint32 format = 0;
  if (SDL_QueryTexture(target.m_native->texture, &format, nullptr, nullptr, nullptr) != 0) return false;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  const bool made = !(native.shadow && native.shadowWidth == target.width() && native.shadowHeight == target.height() &&
                      native.shadowFormat == format);
  return made && EnsureShadow(native, target.width(), target.height(), format);
}

bool Renderer::AttachShadow() {
  Native& native = *m_native;
  Texture* target = m_target.get();
  if (native.shadowOf == target && target) return true;
  DetachShadow(native);
  if (!target) return false;
  const int width = target->width(), height = target->height();
  Uint32 format = 0;
  if (SDL_QueryTexture(target->m_native->texture, &format, nullptr, nullptr, nullptr) != 0) return false;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  if (!EnsureShadow(native, width, height, format)) return false;
  const bool cleared = native.cleared.lock().get() == target;
  native.bands.assign(static_cast<std::size_t>((height + Native::kBand - 1) / Native::kBand), Native::Band{});
  for (Native::Band& band : native.bands) band.state = cleared ? Native::BandState::Cleared : Native::BandState::Unknown;
  native.shadowOf = target;
  return true;
}

// Triangles of one colour into a render target of the software renderer are drawn on the
// processor into the shadow, a span at a time, with exactly the pixels the renderer's own
// triangle drawing gives them: opaque ones (untinted or tinted at full alpha) replacing what is
// there, blended ones (into a target of full alpha) by each texel's alpha. What they draw over is
// read back from the target first where the shadow does not know it, and what they draw goes onto
// the target with plain copies when SDL next draws or the drawing ends. The renderer's own
// triangles convert and blend every pixel one by one with two divisions each, several times
// slower. False, drawing nothing, when the triangles are not of that kind.
bool Renderer::DrawSpans(Texture& texture, const SDL_Vertex* v, std::size_t count, bool blended) {
  Native& native = *m_native;
  if (!native.software || !m_target || count < 3 || texture.isRenderTarget() || !texture.native().surface)
    return false;
  if (blended ? !m_target->m_fFullAlpha : !texture.isOpaque()) return false;
  span::Tint tint;
  if (!UniformTint(v, count, tint) || (!blended && tint.a != 255)) return false;
  const int width = m_target->width(), height = m_target->height();
  std::vector<span::Corner>& corners = native.corners;
  if (!SpanCorners(native, texture, width, height, v, count, corners)) return false;
  if (!AttachShadow()) return false;

  // The columns each band needs, from the triangles' bounding rectangles.
  for (Native::Band& band : native.bands) band.n0 = band.n1 = 0;
  bool any = false;
  for (std::size_t i = 0; i < corners.size(); i += 3) {
    const span::Corner* c = &corners[i];
    const float fx0 = std::min({c[0].x, c[1].x, c[2].x}), fx1 = std::max({c[0].x, c[1].x, c[2].x});
    const float fy0 = std::min({c[0].y, c[1].y, c[2].y}), fy1 = std::max({c[0].y, c[1].y, c[2].y});
    // Corners are cut to whole pixels toward zero before the coverage test.
    const int x0 = std::max(0, static_cast<int>(fx0) - 1), x1 = std::min(width, static_cast<int>(fx1) + 2);
    const int y0 = std::max(0, static_cast<int>(fy0) - 1), y1 = std::min(height, static_cast<int>(fy1) + 2);
    if (x1 <= x0 || y1 <= y0) continue;
    any = true;
    for (int b = y0 / Native::kBand, e = (y1 - 1) / Native::kBand; b <= e; ++b) {
      Native::Band& band = native.bands[static_cast<std::size_t>(b)];
      if (band.n1 <= band.n0) band.n0 = x0, band.n1 = x1;
      else band.n0 = std::min(band.n0, x0), band.n1 = std::max(band.n1, x1);
    }
  }
  m_spanTriangles += corners.size() / 3;
  if (!any) return true;
  // A band known over other columns is read again over both: what was drawn into it goes onto
  // the target first.
  for (Native::Band& band : native.bands)
    if (band.n1 > band.n0 && band.state == Native::BandState::Known && (band.n0 < band.k0 || band.n1 > band.k1) &&
        band.a1 > band.a0) {
      PushShadow(native);
      break;
    }
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(native.shadow, nullptr, &locked, &pitch) != 0) return false;
  span::Pixels out{static_cast<std::uint32_t*>(locked), pitch / 4, width, height};
  bool failed = false;
  for (std::size_t b = 0; b < native.bands.size(); ++b) {
    Native::Band& band = native.bands[b];
    if (band.n1 <= band.n0) continue;
    const int y0 = static_cast<int>(b) * Native::kBand, y1 = std::min(height, y0 + Native::kBand);
    if (band.state == Native::BandState::Cleared) {
      for (int y = y0; y < y1; ++y)
        std::fill(out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch,
                  out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch + width, native.clearedPixel);
      band.state = Native::BandState::Known, band.k0 = 0, band.k1 = width;
      continue;
    }
    int r0 = band.n0, r1 = band.n1;
    if (band.state == Native::BandState::Known) {
      if (band.n0 >= band.k0 && band.n1 <= band.k1) continue;
      r0 = std::min(r0, band.k0), r1 = std::max(r1, band.k1);
    }
    const SDL_Rect rect{r0, y0, r1 - r0, y1 - y0};
    if (SDL_RenderReadPixels(native.renderer, &rect, native.shadowFormat,
                             out.pixels + static_cast<std::ptrdiff_t>(y0) * out.pitch + r0, pitch) != 0) {
      failed = true;
      break;
    }
    band.state = Native::BandState::Known, band.k0 = r0, band.k1 = r1;
  }
  if (failed) {
    SDL_UnlockTexture(native.shadow);
    m_spanTriangles -= corners.size() / 3;
    return false;
  }
  const std::vector<Uint32>& texels = ArgbTexels(texture);
  const span::Texels in{texels.data(), texture.width(), texture.width(), texture.height()};
  span::Dirty dirty;
  for (std::size_t i = 0; i < corners.size(); i += 3) {
    if (blended) span::BlendTriangle(out, in, &corners[i], tint, dirty);
    else span::DrawTriangle(out, in, &corners[i], tint, dirty);
  }
  SDL_UnlockTexture(native.shadow);
  for (Native::Band& band : native.bands) {
    if (band.n1 <= band.n0) continue;
    if (band.a1 <= band.a0) band.a0 = band.n0, band.a1 = band.n1;
    else band.a0 = std::min(band.a0, band.n0), band.a1 = std::max(band.a1, band.n1);
  }
  return true;
}

void Renderer::DrawTriangles(Texture* texture, const std::vector<ScreenVertex>& vertices, BlendMode blend) {
  static const std::vector<int> none;
  DrawGeometry(texture, vertices, none, blend);
}

void Renderer::DrawGeometry(Texture* texture, const std::vector<ScreenVertex>& vertices,
                            const std::vector<int>& indices, BlendMode blend) {
  if (!isValid() || vertices.empty() || !m_token->Draws()) return;
  DrawGeometryNow(texture, vertices, indices, blend);
  // The target is no longer only its clear colour; outside the world the shadow's drawing goes
  // onto the target at once.
  if (m_target && m_native->cleared.lock() == m_target) m_native->cleared.reset();
  if (!m_native->inWorld) DetachShadow(*m_native);
}

void Renderer::DrawGeometryNow(Texture* texture, const std::vector<ScreenVertex>& vertices,
                               const std::vector<int>& indices, BlendMode blend) {
  // Untextured triangles are drawn with a white texture, so that every blend mode goes through
  // the same textured path on every renderer.
  bool solid = texture == nullptr;
  if (solid) {
    if (!m_white) m_white = Texture::FromPixels(1, 1, {Pixel{255, 255, 255, 255}}, "white");
    texture = m_white.get();
  }
  if (!texture) return;
  if (texture->isRenderTarget() && texture->m_native->owner.lock() != m_token) return;
  SDL_Texture* t = texture->isRenderTarget() ? texture->m_native->texture : Upload(*texture, m_token);
  if (!t) return;
  // Blending an opaque picture with opaque vertex colours replaces what is behind it: say so,
  // which the software renderer draws much faster.
  if (blend == BlendMode::Blend && texture->isOpaque() &&
      std::all_of(vertices.begin(), vertices.end(), [](const ScreenVertex& v) { return v.color.a >= 1.0f; }))
    blend = BlendMode::None;
  SDL_SetTextureBlendMode(t, ToSdl(blend));
  auto& sdl = m_native->vertices;
  sdl.clear();
  sdl.reserve(vertices.size());
  for (const auto& v : vertices) {
    sdl.push_back(ToSdl(v));
    if (solid) sdl.back().tex_coord = {0.5f, 0.5f};
  }
  SetDrawBounds(*m_native, sdl.data(), sdl.size(), outputWidth(), outputHeight());
  // Drawing without blending copies alpha: a target that was all of full alpha stays so only
  // when what is drawn is.
  if (m_target && blend == BlendMode::None && m_target->m_fFullAlpha && !m_target->isOpaque() &&
      !(texture->isOpaque() && std::all_of(sdl.begin(), sdl.end(), [](const SDL_Vertex& v) { return v.color.a == 255; })))
    m_target->m_fFullAlpha = false;
  // Upright rectangles go through SDL's rectangle copy, which the software renderer draws several
  // times faster than triangles (it does so itself only for one vertex order); the other
  // triangles keep their place between them. The copy keeps the texture's blend mode, add and
  // modulate included.
  auto spans = [&](const SDL_Vertex* v, std::size_t count) {
    if (solid) return false;
    if (blend == BlendMode::None) return DrawSpans(*texture, v, count, false);
    return blend == BlendMode::Blend && DrawSpans(*texture, v, count, true);
  };
  // A black rectangle blended over the whole of a target (a fading cover) darkens it on the
  // processor, with the fill's exact pixels, several times faster than the fill's own loop.
  auto whole = [&](const RectCopy& copy) {
    if (blend != BlendMode::Blend || !m_target || copy.color.r != 0 || copy.color.g != 0 || copy.color.b != 0 ||
        copy.color.a == 0 || copy.color.a == 255)
      return false;
    const SDL_FRect& d = copy.dst;
    if (d.x != 0.0f || d.y != 0.0f || d.w != static_cast<float>(m_target->width()) ||
        d.h != static_cast<float>(m_target->height()))
      return false;
    return DarkenTarget(copy.color.a);
  };
  if (DrawRectangles(*m_native, t, texture->width(), texture->height(), solid, blend, indices, spans, whole)) return;
  if ((blend == BlendMode::None || blend == BlendMode::Blend) && !solid && m_native->software && m_target) {
    if (indices.empty()) {
      if (spans(sdl.data(), sdl.size())) return;
    } else {
      auto& flat = m_native->split;
      flat.clear();
      bool inRange = true;
      for (int index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= sdl.size()) {
          inRange = false;
          break;
        }
        flat.push_back(sdl[static_cast<std::size_t>(index)]);
      }
      if (inRange && spans(flat.data(), flat.size())) return;
    }
  }
  // SDL's software renderer takes two triangles in a row that make an upright rectangle in one
  // colour for a rectangle copy, and draws that copy without the add and modulate blend modes.
  // For those modes, put an empty triangle off the picture after each one.
  const std::vector<int>* used = &indices;
  if ((blend == BlendMode::Add || blend == BlendMode::Modulate) && m_native->software) {
    auto& split = m_native->split;
    split.clear();
    std::size_t count = indices.empty() ? sdl.size() : indices.size();
    SDL_Vertex away = sdl[0];
    away.position = {-16.0f, -16.0f};
    for (std::size_t i = 0; i + 2 < count; i += 3) {
      for (std::size_t k = 0; k < 3; ++k) {
        int index = indices.empty() ? static_cast<int>(i + k) : indices[i + k];
        if (index < 0 || static_cast<std::size_t>(index) >= sdl.size()) return;
        split.push_back(sdl[static_cast<std::size_t>(index)]);
      }
      split.insert(split.end(), {away, away, away});
    }
    sdl.swap(split);
    static const std::vector<int> none;
    used = &none;
  }
  BeforeSdlDraw(*m_native);
  int result = SDL_RenderGeometry(m_native->renderer, t, sdl.data(), static_cast<int>(sdl.size()),
                                  used->empty() ? nullptr : used->data(), static_cast<int>(used->size()));
  if (result != 0 && !m_native->warned) {
    m_native->warned = true;  // once, not every frame
    Log::Warning(std::string("Drawing triangles failed: ") + SDL_GetError());
  }
}

void Renderer::FillRect(Rect rect, Color color, BlendMode blend) {
  std::vector<ScreenVertex> quad{{rect.x, rect.y, color, 0, 0},
                                 {rect.x + rect.width, rect.y, color, 0, 0},
                                 {rect.x + rect.width, rect.y + rect.height, color, 0, 0},
                                 {rect.x, rect.y + rect.height, color, 0, 0}};
  static const std::vector<int> indices{0, 1, 2, 0, 2, 3};
  DrawGeometry(nullptr, quad, indices, blend);
}

void Renderer::SubmitSprite(const Sprite& sprite, const Mat4& localToWorld, Color color, int sortingLayer,
                            int sortingOrder, bool flipX, bool flipY, BlendMode blend) {
  if (!sprite.texture()) return;
  auto corners = sprite.vertices();
  if (corners.size() != 4) return;  // nothing visible
  WorldItem item;
  item.texture = sprite.texture();
  item.blend = blend;
  item.sortingLayer = sortingLayer;
  item.sortingOrder = sortingOrder;
  item.sortPoint = render::Translation(localToWorld);
  auto uv = sprite.uv();
  item.vertices.resize(4);
  for (int k = 0; k < 4; ++k) {
    Vec2 c = corners[k];
    Vec3 local{flipX ? -c.x : c.x, flipY ? -c.y : c.y, 0};
    item.vertices[k] = {localToWorld.MultiplyPoint(local), uv[k], color};
  }
  item.indices = sprite.triangles();
  Submit(std::move(item));
}

void Renderer::SubmitQuad(const WorldVertex corners[4], std::shared_ptr<Texture> texture, int sortingLayer,
                          int sortingOrder, BlendMode blend) {
  WorldItem item;
  item.texture = std::move(texture);
  item.blend = blend;
  item.sortingLayer = sortingLayer;
  item.sortingOrder = sortingOrder;
  item.vertices.assign(corners, corners + 4);
  item.sortPoint = (corners[0].position + corners[1].position + corners[2].position + corners[3].position) * 0.25f;
  item.indices = {0, 1, 2, 0, 2, 3};
  Submit(std::move(item));
}

void Renderer::SubmitMesh(const Mesh& mesh, const Mat4& localToWorld, std::shared_ptr<Texture> texture, Color color,
                          int sortingLayer, int sortingOrder, BlendMode blend) {
  if (mesh.vertices.empty() || mesh.triangles.size() < 3) return;
  WorldItem item;
  item.texture = std::move(texture);
  item.blend = blend;
  item.sortingLayer = sortingLayer;
  item.sortingOrder = sortingOrder;
  item.sortPoint = render::Translation(localToWorld);
  item.vertices.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2{};
    Color c = i < mesh.colors.size() ? render::Multiply(mesh.colors[i], color) : color;
    item.vertices[i] = {localToWorld.MultiplyPoint(mesh.vertices[i]), uv, c};
  }
  item.indices = mesh.triangles;
  Submit(std::move(item));
}

void Renderer::Submit(WorldItem item) { m_queue.push_back(std::move(item)); }

void Renderer::FlushBatch(Texture* texture, BlendMode blend, std::vector<ScreenVertex>& batch, RenderStats& stats) {
  if (batch.empty()) return;
  DrawTriangles(texture, batch, blend);
  stats.triangles += static_cast<int>(batch.size() / 3);
  ++stats.batches;
  batch.clear();
}

RenderStats Renderer::RenderWorld(const CameraView& camera) {
  RenderStats stats;
  std::vector<WorldItem> items = std::move(m_queue);
  m_queue.clear();
  if (!isValid()) return stats;

  // Back to front: layer, then order, then distance along the view direction (far first), then
  // the order of submission.
  struct Key {
    int layer, order;
    float depth;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(items.size());
  Vec3 eye = camera.position(), forward = camera.forward();
  for (std::size_t i = 0; i < items.size(); ++i)
    keys.push_back({items[i].sortingLayer, items[i].sortingOrder, Vec3::Dot(items[i].sortPoint - eye, forward), i});
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.index < b.index;
  });

  WorldProjector projector(camera);
  // The shadow stays attached from batch to batch of the world, and its drawing goes onto the
  // target only where SDL draws in between and at the end.
  m_native->inWorld = true;
  Texture* batchTexture = nullptr;
  BlendMode batchBlend = BlendMode::Blend;
  auto& batch = m_scratch;
  batch.clear();
  for (const Key& key : keys) {
    WorldItem& item = items[key.index];
    std::size_t before = batch.size();
    if (item.texture.get() != batchTexture || item.blend != batchBlend) {
      FlushBatch(batchTexture, batchBlend, batch, stats);
      before = 0;
      batchTexture = item.texture.get();
      batchBlend = item.blend;
    }
    projector.AddTriangles(item.vertices.data(), item.vertices.size(), item.indices.data(), item.indices.size(),
                           batch);
    if (batch.size() > before) ++stats.items;
  }
  FlushBatch(batchTexture, batchBlend, batch, stats);
  m_native->inWorld = false;
  DetachShadow(*m_native);
  // Keep the textures alive until their triangles are drawn, then let them go.
  items.clear();
  return stats;
}

void Renderer::Prepare(Texture& texture) {
  if (texture.isRenderTarget()) return;
  Upload(texture, m_token);
  // The span drawing reads a picture's texels in the targets' order, made on its first draw.
  if (m_native && m_native->software) (void)ArgbTexels(texture);
}

}  // namespace engine
