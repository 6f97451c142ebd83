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
  bool software = false;
  bool warned = false;
  // The picture that opaque triangles are drawn into on the processor before one copy puts them
  // in place; transparent except where the last use drew.
  SDL_Texture* layer = nullptr;
  int layerWidth = 0, layerHeight = 0;
  span::Dirty layerDirty;
  // The two layers that blended triangles are drawn into: multiplied in, then added.
  SDL_Texture* keep = nullptr;
  SDL_Texture* add = nullptr;
  int keepWidth = 0, keepHeight = 0, addWidth = 0, addHeight = 0;
  // The layer that the opaque texels of blended triangles are drawn into, and what was drawn last
  // into it and into the other two.
  SDL_Texture* solid = nullptr;
  int solidWidth = 0, solidHeight = 0;
  span::Bands solidBands, blendBands;
  span::Coverage covered;

  ~Native() {
    if (owned && renderer) SDL_DestroyRenderer(renderer);
    if (offscreen) SDL_FreeSurface(offscreen);
  }
};

namespace {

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
  if (m_native && m_token && m_token->Alive())
    for (SDL_Texture* layer : {m_native->layer, m_native->solid, m_native->keep, m_native->add})
      if (layer) SDL_DestroyTexture(layer);
  m_queue.clear();
  m_target.reset();
  // Textures still holding SDL textures of this renderer see the token expire and let go of them.
  m_token.reset();
  m_native.reset();
  if (instance == this) instance = nullptr;
}

bool Renderer::isValid() const { return m_native && m_native->renderer && m_token && m_token->Alive(); }

bool Renderer::isSoftware() const {
  SDL_RendererInfo info;
  if (!isValid() || SDL_GetRendererInfo(m_native->renderer, &info) != 0) return false;
  return (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

std::shared_ptr<Texture> Renderer::CreateRenderTexture(int width, int height, const std::string& name, bool opaque) {
  if (!isValid() || width <= 0 || height <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(m_native->renderer, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t) {
    Log::Error("Could not create render texture [" + name + "]: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto texture = std::make_shared<Texture>();
  texture->m_native->texture = t;
  texture->m_native->owner = m_token;
  texture->m_width = width;
  texture->m_height = height;
  texture->m_fTarget = true;
  texture->m_fOpaque = opaque;
  texture->m_fFullAlpha = opaque;
  texture->m_name = name;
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
  if (m_target) m_target->m_fFullAlpha = m_target->isOpaque() || ToByte(color.a) == 255;
  SDL_SetRenderDrawColor(m_native->renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
  SDL_RenderClear(m_native->renderer);
}

Pixel Renderer::ReadPixel(int x, int y) {
  if (!isValid() || x < 0 || y < 0 || x >= outputWidth() || y >= outputHeight()) return {};
  SDL_Rect rect{x, y, 1, 1};
  Uint8 rgba[4] = {0, 0, 0, 0};
  if (SDL_RenderReadPixels(m_native->renderer, &rect, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return {};
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

bool Renderer::SavePng(const std::string& path) {
  if (!isValid()) return false;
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

// A streaming layer of the target's size, filled with `fill` when made.
bool EnsureLayer(Renderer::Native& native, SDL_Texture*& layer, int& w, int& h, span::Dirty& dirty, int width,
                 int height, Uint32 fill, SDL_BlendMode blend) {
  if (layer && w == width && h == height) return true;
  if (layer) SDL_DestroyTexture(layer);
  layer = SDL_CreateTexture(native.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  w = layer ? width : 0;
  h = layer ? height : 0;
  dirty = {};
  if (!layer) return false;
  SDL_SetTextureBlendMode(layer, blend);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(layer, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    std::fill(row, row + width, fill);
  }
  SDL_UnlockTexture(layer);
  return true;
}

// Locks a layer (which first draws whatever is queued, its own last copy included) and puts the
// part drawn last back to `fill`.
bool LockLayer(SDL_Texture* layer, int width, int height, span::Dirty& dirty, Uint32 fill, span::Pixels& out) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(layer, nullptr, &pixels, &pitch) != 0) return false;
  out = {static_cast<std::uint32_t*>(pixels), pitch / 4, width, height};
  for (int y = dirty.y0; y < dirty.y1 && !dirty.empty(); ++y)
    std::fill(out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch + dirty.x0,
              out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch + dirty.x1, fill);
  dirty = {};
  return true;
}

// Locks a layer and puts every band drawn last back to `fill` (the bands stay as they are: the
// layers that share them are put back too).
bool LockBands(SDL_Texture* layer, int width, int height, const span::Bands& bands, Uint32 fill, span::Pixels& out) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(layer, nullptr, &pixels, &pitch) != 0) return false;
  out = {static_cast<std::uint32_t*>(pixels), pitch / 4, width, height};
  if (!bands.any) return true;
  for (const span::Dirty& band : bands.bands)
    for (int y = band.y0; y < band.y1 && !band.empty(); ++y)
      std::fill(out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch + band.x0,
                out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch + band.x1, fill);
  return true;
}

}  // namespace

// Opaque, untinted triangles into a render target of the software renderer are drawn on the
// processor a span at a time, with exactly the pixels the renderer's own triangle drawing gives
// them, and put in place with one copy: the renderer's triangles cost two 64-bit divisions a
// pixel, which made a large floor the dearest part of the frame. False, drawing nothing, when
// the triangles are not of that kind.
bool Renderer::DrawOpaqueSpans(Texture& texture, const SDL_Vertex* v, std::size_t count) {
  Native& native = *m_native;
  if (!native.software || !m_target || count < 3 || texture.isRenderTarget() || !texture.isOpaque() ||
      !texture.native().surface)
    return false;
  span::Tint tint;
  if (!UniformTint(v, count, tint) || tint.a != 255) return false;
  const int width = m_target->width(), height = m_target->height();
  std::vector<span::Corner> corners;
  if (!SpanCorners(native, texture, width, height, v, count, corners)) return false;

  if (!EnsureLayer(native, native.layer, native.layerWidth, native.layerHeight, native.layerDirty, width, height, 0,
                   SDL_BLENDMODE_BLEND))
    return false;
  span::Pixels out;
  if (!LockLayer(native.layer, width, height, native.layerDirty, 0, out)) return false;
  const std::vector<Uint32>& texels = ArgbTexels(texture);
  span::Texels in{texels.data(), texture.width(), texture.width(), texture.height()};
  span::Dirty dirty;
  for (std::size_t i = 0; i < corners.size(); i += 3) span::DrawTriangle(out, in, &corners[i], tint, dirty);
  m_spanTriangles += corners.size() / 3;
  SDL_UnlockTexture(native.layer);
  native.layerDirty = dirty;
  if (dirty.empty()) return true;
  const SDL_Rect rect{dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0};
  if (SDL_RenderCopy(native.renderer, native.layer, &rect, &rect) != 0 && !native.warned) {
    native.warned = true;
    Log::Warning(std::string("Drawing a layer failed: ") + SDL_GetError());
  }
  return true;
}

// Triangles blended into an opaque render target of the software renderer are drawn on the
// processor, each texel by what it does: fully opaque ones into a layer laid with one plain
// blending copy, those between into two layers laid with one multiplying and one adding copy,
// which give exactly the renderer's own blend of each texel (fully transparent ones change
// nothing and are left out): its triangles convert and blend every pixel one by one, several
// times slower. The layers are laid band by band over what was drawn. Triangles that cover pixels
// drawn before them in the same batch lay the layers first. False, drawing nothing, when the
// triangles are not of that kind.
bool Renderer::DrawBlendedSpans(Texture& texture, const SDL_Vertex* v, std::size_t count) {
  Native& native = *m_native;
  if (!native.software || !m_target || !m_target->m_fFullAlpha || count < 3 || texture.isRenderTarget() ||
      !texture.native().surface)
    return false;
  span::Tint tint;
  if (!UniformTint(v, count, tint)) return false;
  const int width = m_target->width(), height = m_target->height();
  std::vector<span::Corner> corners;
  if (!SpanCorners(native, texture, width, height, v, count, corners)) return false;
  span::Dirty unused;
  const bool fresh = native.solidWidth != width || native.solidHeight != height || native.keepWidth != width ||
                     native.keepHeight != height || native.addWidth != width || native.addHeight != height;
  if (!EnsureLayer(native, native.solid, native.solidWidth, native.solidHeight, unused, width, height, 0,
                   SDL_BLENDMODE_BLEND) ||
      !EnsureLayer(native, native.keep, native.keepWidth, native.keepHeight, unused, width, height, 0xffffffffu,
                   SDL_BLENDMODE_MOD) ||
      !EnsureLayer(native, native.add, native.addWidth, native.addHeight, unused, width, height, 0,
                   SDL_BLENDMODE_ADD))
    return false;
  if (fresh) {
    native.solidBands.Reset(height);
    native.blendBands.Reset(height);
    native.covered.Reset(width, height);
  }
  const std::vector<Uint32>& texels = ArgbTexels(texture);
  const span::Texels in{texels.data(), texture.width(), texture.width(), texture.height()};
  span::Pixels solid, keep, add;
  auto lock = [&] {
    if (!LockBands(native.solid, width, height, native.solidBands, 0, solid) ||
        !LockBands(native.keep, width, height, native.blendBands, 0xffffffffu, keep) ||
        !LockBands(native.add, width, height, native.blendBands, 0, add))
      return false;
    native.solidBands.Reset(height);
    native.blendBands.Reset(height);
    native.covered.Clear();
    return true;
  };
  auto lay = [&] {
    SDL_UnlockTexture(native.solid);
    SDL_UnlockTexture(native.keep);
    SDL_UnlockTexture(native.add);
    bool failed = false;
    for (const span::Dirty& band : native.solidBands.bands) {
      if (band.empty()) continue;
      const SDL_Rect rect{band.x0, band.y0, band.x1 - band.x0, band.y1 - band.y0};
      failed |= SDL_RenderCopy(native.renderer, native.solid, &rect, &rect) != 0;
    }
    for (const span::Dirty& band : native.blendBands.bands) {
      if (band.empty()) continue;
      const SDL_Rect rect{band.x0, band.y0, band.x1 - band.x0, band.y1 - band.y0};
      failed |= SDL_RenderCopy(native.renderer, native.keep, &rect, &rect) != 0;
      failed |= SDL_RenderCopy(native.renderer, native.add, &rect, &rect) != 0;
    }
    if (failed && !native.warned) {
      native.warned = true;
      Log::Warning(std::string("Drawing a layer failed: ") + SDL_GetError());
    }
  };
  if (!lock()) return false;
  for (std::size_t i = 0; i < corners.size(); i += 3) {
    if (span::BlendTriangleSplit(solid, keep, add, in, &corners[i], tint, native.solidBands, native.blendBands,
                                  native.covered))
      continue;
    lay();
    if (!lock()) return true;  // what was laid stays; the rest cannot be drawn
    span::BlendTriangleSplit(solid, keep, add, in, &corners[i], tint, native.solidBands, native.blendBands,
                                  native.covered);
  }
  lay();
  m_spanTriangles += corners.size() / 3;
  return true;
}

void Renderer::DrawTriangles(Texture* texture, const std::vector<ScreenVertex>& vertices, BlendMode blend) {
  static const std::vector<int> none;
  DrawGeometry(texture, vertices, none, blend);
}

void Renderer::DrawGeometry(Texture* texture, const std::vector<ScreenVertex>& vertices,
                            const std::vector<int>& indices, BlendMode blend) {
  if (!isValid() || vertices.empty() || !m_token->Draws()) return;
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
    if (blend == BlendMode::None) return DrawOpaqueSpans(*texture, v, count);
    return blend == BlendMode::Blend && DrawBlendedSpans(*texture, v, count);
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
  // Keep the textures alive until their triangles are drawn, then let them go.
  items.clear();
  return stats;
}

bool Renderer::PrepareSpanLayers(int width, int height) {
  if (!isValid() || !m_native || !m_native->software || !m_token->Draws() || width <= 0 || height <= 0) return false;
  Native& n = *m_native;
  span::Dirty unused;
  if (n.layerWidth != width || n.layerHeight != height)
    return EnsureLayer(n, n.layer, n.layerWidth, n.layerHeight, n.layerDirty, width, height, 0, SDL_BLENDMODE_BLEND);
  // The three layers of blended drawing are made one a call; the last one made starts their
  // bands and coverage afresh, as their first drawing would.
  bool made = false;
  if (n.solidWidth != width || n.solidHeight != height)
    made = EnsureLayer(n, n.solid, n.solidWidth, n.solidHeight, unused, width, height, 0, SDL_BLENDMODE_BLEND);
  else if (n.keepWidth != width || n.keepHeight != height)
    made = EnsureLayer(n, n.keep, n.keepWidth, n.keepHeight, unused, width, height, 0xffffffffu, SDL_BLENDMODE_MOD);
  else if (n.addWidth != width || n.addHeight != height)
    made = EnsureLayer(n, n.add, n.addWidth, n.addHeight, unused, width, height, 0, SDL_BLENDMODE_ADD);
  else
    return false;
  if (made && n.solidWidth == width && n.solidHeight == height && n.keepWidth == width && n.keepHeight == height &&
      n.addWidth == width && n.addHeight == height) {
    n.solidBands.Reset(height);
    n.blendBands.Reset(height);
    n.covered.Reset(width, height);
  }
  return made;
}

void Renderer::Prepare(Texture& texture) {
  if (texture.isRenderTarget()) return;
  Upload(texture, m_token);
  // The span drawing reads a picture's texels in the targets' order, made on its first draw.
  if (m_native && m_native->software) (void)ArgbTexels(texture);
}

}  // namespace engine
