#pragma once
// Glyph pictures of one font family, drawn by SDL_ttf on first use and packed into one picture
// (shelf packing), with their metrics. A glyph is keyed by code point, pixel size and style, so
// one text with bold, italic and size spans draws from a single texture. When the picture is full
// it doubles, every glyph is packed again and the version rises (texts then rebuild their quads).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Texture.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct GlyphInfo {
  // Box of the drawn pixels relative to the pen at the baseline (x right, y up), in pixels.
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float advance = 0;
  // Texture coordinates of the box (0..1, v down the texture), top-left and bottom-right.
  Vec2 uvTopLeft, uvBottomRight;
  bool drawn = false;  // false for glyphs with no pixels (spaces)
};

struct FontMetrics {
  float ascent = 0, descent = 0, lineHeight = 0;  // pixels; descent is negative
};

class GlyphAtlas {
 public:
  // The atlas of a font family ("DejaVuSans", or a path ending in ".ttf"); none when the font
  // file cannot be opened (reported once in the log).
  static GlyphAtlas* For(const std::string& font);
  // Closes every font and drops every atlas (tests, shutdown).
  static void CloseAll();
  // Raised with the atlas whenever an atlas packs its glyphs anew (their texture coordinates move).
  static Event<GlyphAtlas*>& onRebuilt();

  const std::string& font() const { return m_font; }
  // Metrics at a size and style; zero when that face cannot be opened.
  FontMetrics Metrics(int size, FontStyle style);
  // The glyph of a code point (drawn on first use); a glyph that cannot be drawn has no pixels.
  const GlyphInfo& Glyph(char32_t codePoint, int size, FontStyle style);
  // The picture with every glyph asked for so far (uploaded again when glyphs were added).
  std::shared_ptr<Texture> texture();
  int version() const { return m_version; }
  int width() const { return m_width; }

  struct Impl;
  ~GlyphAtlas();

 private:
  explicit GlyphAtlas(std::string font);
  struct Stored {
    GlyphInfo info;
    int w = 0, h = 0;
    std::vector<unsigned char> alpha;  // w * h coverage
    int px = 0, py = 0;                // place in the picture
  };
  using Key = std::tuple<char32_t, int, int>;
  bool Place(Stored& s);
  void Grow();
  void Blit(const Stored& s);
  void SetUv(Stored& s);

  std::string m_font;
  std::map<Key, Stored> m_glyphs;
  std::vector<Pixel> m_pixels;
  int m_width = 512, m_height = 512;
  int m_shelfX = 1, m_shelfY = 1, m_shelfH = 0;
  int m_version = 0;
  bool m_fDirty = true;
  std::shared_ptr<Texture> m_texture;
};

}  // namespace engine
