/*
 * Draws glyphs on demand with SDL_ttf and packs them into one picture per font, shared by its
 * sizes and styles. Glyph renders and trims a new character, finds room for it in rows, copies its
 * alpha in and remembers the result; when the picture is full it is doubled and laid out again.
 * Texture coordinates therefore change on growth, which the version count and onRebuilt announce,
 * and texture() makes a new picture only after something was written. Open fonts and atlases live
 * in one shared store, which CloseAll empties.
 */
#include "engine/text/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr int kMaxAtlas = 4096;

std::string ResolveFont(const std::string& font) {
  if (font.size() > 4 && font.ends_with(".ttf")) return font;
  std::error_code ec;
  std::string local = "resources/fonts/" + font + ".ttf";
  if (std::filesystem::exists(local, ec)) return local;
  return std::string(kSystemFontDir) + font + ".ttf";
}

int TtfStyle(FontStyle s) {
  switch (s) {
    case FontStyle::Normal: return TTF_STYLE_NORMAL;
    case FontStyle::Bold: return TTF_STYLE_BOLD;
    case FontStyle::Italic: return TTF_STYLE_ITALIC;
    case FontStyle::BoldAndItalic: return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
  }
  return TTF_STYLE_NORMAL;
}

struct Faces {
  std::map<std::tuple<std::string, int, int>, TTF_Font*> open;
  std::set<std::string> reported;
  bool started = false;
  std::map<std::string, std::unique_ptr<GlyphAtlas>> atlases;

  ~Faces() { Close(); }
  void Close() {
    // Atlases go first, then the fonts, then the library, as SDL_ttf needs its fonts closed before
    // TTF_Quit. Pointers given out by For are dead after this.
    atlases.clear();
    for (auto& [k, f] : open)
      if (f) TTF_CloseFont(f);
    open.clear();
    if (started) TTF_Quit();
    started = false;
  }
  bool Start() {
    if (started) return true;
    if (TTF_Init() != 0) {
      if (reported.insert("init").second) Log::Error(std::string("Font library failed to start: ") + TTF_GetError());
      return false;
    }
    started = true;
    return true;
  }
  TTF_Font* Get(const std::string& font, int size, FontStyle style) {
    // Clamped before the key is made, so sizes 500 and 600 share one open font.
    size = std::clamp(size, 1, 500);
    auto key = std::make_tuple(font, size, static_cast<int>(style));
    if (auto it = open.find(key); it != open.end()) return it->second;
    // A failed start is not stored in `open`, so the next call tries again, while `reported` keeps
    // the message to one.
    if (!Start()) return nullptr;
    std::string path = ResolveFont(font);
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
      if (reported.insert(path).second) Log::Error("Failed to open font [" + path + "]: " + TTF_GetError());
    } else {
      TTF_SetFontStyle(f, TtfStyle(style));
    }
    open[key] = f;  // a failed open is remembered, so it is reported once
    return f;
  }
};

Faces& TheFaces() {
  static Faces faces;
  return faces;
}

}  // namespace

Event<GlyphAtlas*>& GlyphAtlas::onRebuilt() {
  static Event<GlyphAtlas*> event;
  return event;
}

GlyphAtlas* GlyphAtlas::For(const std::string& font) {
  Faces& faces = TheFaces();
  if (auto it = faces.atlases.find(font); it != faces.atlases.end()) return it->second.get();
  // Opening one size serves as the test that the font can be read; a font that fails gets no
  // atlas.
  if (!faces.Get(font, 16, FontStyle::Normal)) return nullptr;
  auto* atlas = new GlyphAtlas(font);
  faces.atlases[font].reset(atlas);
  return atlas;
}

void GlyphAtlas::CloseAll() { TheFaces().Close(); }

GlyphAtlas::GlyphAtlas(std::string font) : m_font(std::move(font)) {
  // The colour is white throughout and only alpha is written later, so a sample between a glyph
  // and its surroundings stays white.
  m_pixels.assign(static_cast<size_t>(m_width) * m_height, Pixel{255, 255, 255, 0});
}

GlyphAtlas::~GlyphAtlas() = default;

FontMetrics GlyphAtlas::Metrics(int size, FontStyle style) {
  TTF_Font* f = TheFaces().Get(m_font, size, style);
  if (!f) return {};
  return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(TTF_FontDescent(f)),
          static_cast<float>(TTF_FontLineSkip(f))};
}

const GlyphInfo& GlyphAtlas::Glyph(char32_t cp, int size, FontStyle style) {
  Key key{cp, size, static_cast<int>(style)};
  if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second.info;
  Stored s;
  TTF_Font* f = TheFaces().Get(m_font, size, style);
  if (f) {
    Uint32 ch = static_cast<Uint32>(cp);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, ch, &minx, &maxx, &miny, &maxy, &advance) == 0) s.info.advance = static_cast<float>(advance);
    // Code points up to 32, the space among them, get an advance but no picture.
    SDL_Surface* surface = cp > 32 ? TTF_RenderGlyph32_Blended(f, ch, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surface) {
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(surface);
      if (rgba) {
        // Trim to the box of covered pixels; the surface's top row is the font's ascent line.
        int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
        auto* px = static_cast<const unsigned char*>(rgba->pixels);
        auto alphaAt = [&](int x, int y) { return px[y * rgba->pitch + x * 4 + 3]; };
        for (int y = 0; y < rgba->h; ++y)
          for (int x = 0; x < rgba->w; ++x)
            if (alphaAt(x, y)) {
              x0 = std::min(x0, x), x1 = std::max(x1, x);
              y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        // x1 is still -1 when no pixel was covered; the glyph then keeps its advance and is not
        // drawn.
        if (x1 >= x0) {
          s.w = x1 - x0 + 1;
          s.h = y1 - y0 + 1;
          s.alpha.resize(static_cast<size_t>(s.w) * s.h);
          for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) s.alpha[static_cast<size_t>(y) * s.w + x] = alphaAt(x0 + x, y0 + y);
          float ascent = static_cast<float>(TTF_FontAscent(f));
          s.info.xMin = static_cast<float>(x0);
          s.info.xMax = static_cast<float>(x0 + s.w);
          // Heights are turned to count up from the baseline: with ascent 15, y0 3 and a height of
          // 10, yMax is 12 and yMin 2.
          s.info.yMax = ascent - static_cast<float>(y0);
          s.info.yMin = s.info.yMax - static_cast<float>(s.h);
          s.info.drawn = true;
        }
        SDL_FreeSurface(rgba);
      }
    }
  }
  if (s.info.drawn) {
    while (!Place(s)) {
      if (m_width >= kMaxAtlas) {
        s.info.drawn = false;  // no room left: drawn as nothing rather than over other glyphs
        break;
      }
      // Grow lays out only the glyphs already in m_glyphs. This one is not among them yet, so the
      // loop must try to place it again.
      Grow();
    }
    if (s.info.drawn) {
      Blit(s);
      SetUv(s);
    }
  }
  // Stored even when there was no font or picture, so a glyph that failed is not rendered again at
  // each request.
  return m_glyphs.emplace(key, std::move(s)).first->second.info;
}

bool GlyphAtlas::Place(Stored& s) {
  if (m_shelfX + s.w + 1 > m_width) {
    // The row is full, so the next one starts below its tallest glyph with a pixel between. Along
    // a row, a glyph 10 wide placed at 1 moves the cursor to 12 and leaves column 11 empty, which
    // keeps neighbours apart.
    m_shelfY += m_shelfH + 1;
    m_shelfX = 1;
    m_shelfH = 0;
  }
  if (m_shelfY + s.h + 1 > m_height || s.w + 2 > m_width) return false;
  s.px = m_shelfX;
  s.py = m_shelfY;
  m_shelfX += s.w + 1;
  m_shelfH = std::max(m_shelfH, s.h);
  return true;
}

void GlyphAtlas::Blit(const Stored& s) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      m_pixels[static_cast<size_t>(s.py + y) * m_width + s.px + x].a = s.alpha[static_cast<size_t>(y) * s.w + x];
  m_fDirty = true;
}

void GlyphAtlas::SetUv(Stored& s) {
  s.info.uvTopLeft = {static_cast<float>(s.px) / m_width, static_cast<float>(s.py) / m_height};
  s.info.uvBottomRight = {static_cast<float>(s.px + s.w) / m_width, static_cast<float>(s.py + s.h) / m_height};
}

void GlyphAtlas::Grow() {
  m_width *= 2;
  m_height *= 2;
  m_pixels.assign(static_cast<size_t>(m_width) * m_height, Pixel{255, 255, 255, 0});
  m_shelfX = m_shelfY = 1;
  m_shelfH = 0;
  for (auto& [k, s] : m_glyphs) {
    if (!s.info.drawn) continue;
    if (!Place(s)) {
      s.info.drawn = false;
      continue;
    }
    Blit(s);
    SetUv(s);
  }
  ++m_version;
  m_fDirty = true;
  // Raised last, when pixels and coordinates agree again. Whoever copied coordinates before must
  // fetch them anew, since both the positions and the size they are divided by have changed.
  onRebuilt().Invoke(this);
}

std::shared_ptr<Texture> GlyphAtlas::texture() {
  if (m_fDirty || !m_texture) {
    // This makes a new Texture each time, so a pointer taken earlier keeps the old picture.
    m_texture = Texture::FromPixels(m_width, m_height, m_pixels, "font:" + m_font);
    m_fDirty = false;
  }
  return m_texture;
}

}  // namespace engine
