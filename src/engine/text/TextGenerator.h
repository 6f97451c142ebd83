#pragma once
// Lays out text with a glyph atlas: line feeds and word wrapping, horizontal and vertical
// alignment, line spacing, and the toolkit's rich-text tags <b>, <i>, <color=...> and <size=n>
// (with their closing tags). It gives one quad of four vertices per character of the tag-free
// text, in text order (top-left, top-right, bottom-right, bottom-left; a character that draws
// nothing gets a quad of zero size), and none for the tags. Characters on lines cut off by a
// truncating rectangle get no quads. Positions are in pixels in the rectangle's local space
// (its pivot at the origin, y up).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/GlyphAtlas.h"

namespace engine {

// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextGenerationSettings {
  std::string font = "DejaVuSans";
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  bool richText = true;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  bool wrap = true;                 // break lines at the rectangle's width (when above 0)
  bool truncate = false;            // drop lines below the rectangle (when its height is above 0)
  Vec2 generationExtents;           // the rectangle's size in pixels
  Vec2 pivot{0.5f, 0.5f};           // the rectangle's pivot
  Color color{1, 1, 1, 1};
};

struct TextVertex {
  Vec3 position;
  Color color;
  Vec2 uv;
};

struct TextCharInfo {
  Vec2 cursorPos;     // pen position at the top of its line
  float charWidth = 0;
};

struct TextLineInfo {
  int startCharIdx = 0;
  float topY = 0;
  float height = 0;
};

class TextGenerator {
 public:
  // Lays out the text; false when the font cannot be opened (then nothing is produced).
  bool Populate(std::string_view text, const TextGenerationSettings& settings);

  const std::vector<TextVertex>& verts() const { return m_verts; }
  const std::vector<TextCharInfo>& characters() const { return m_chars; }
  const std::vector<TextLineInfo>& lines() const { return m_lines; }
  int characterCount() const { return static_cast<int>(m_chars.size()); }
  int vertexCount() const { return static_cast<int>(m_verts.size()); }
  // Size of the laid-out block in pixels.
  Vec2 size() const { return m_size; }
  GlyphAtlas* atlas() const { return m_atlas; }

  // The widest line without wrapping, and the height at the settings' width, in pixels.
  float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

  // The text without the toolkit's tags (what gets one quad per character).
  static std::string StripTags(std::string_view text);

 private:
  std::vector<TextVertex> m_verts;
  std::vector<TextCharInfo> m_chars;
  std::vector<TextLineInfo> m_lines;
  Vec2 m_size;
  GlyphAtlas* m_atlas = nullptr;
};

}  // namespace engine
