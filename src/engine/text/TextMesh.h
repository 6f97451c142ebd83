#pragma once
// A text in the world: the glyph quads of the text generator, from the same glyph atlas as the
// interface texts, laid on the local z = 0 plane of its object (one text pixel = characterSize
// units) and drawn by the world cameras like sprites: projected, and ordered by sorting layer,
// order and depth with them.

#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/RenderComponent.h"
#include "engine/text/TextGenerator.h"

namespace engine {

class TextMesh : public RenderComponent {
 public:
  const std::string& text() const { return m_text; }
  void SetText(std::string text);
  const std::string& font() const { return m_font; }
  void SetFont(std::string font);
  int fontSize() const { return m_fontSize; }
  void SetFontSize(int size);
  Color color() const { return m_color; }
  void SetColor(Color c) { m_color = c; }
  TextAnchor anchor() const { return m_anchor; }
  void SetAnchor(TextAnchor anchor);
  float characterSize() const { return m_characterSize; }
  void SetCharacterSize(float size);

  // The laid-out quads in local units (rebuilt when the text, font, size or atlas changed).
  const Mesh& mesh();
  // The laid-out size in local units.
  Vec2 size();

  void Submit(Renderer& renderer) override;
  // Template fields: "text", "font", "fontSize", "color", "anchor" (its value), "characterSize",
  // and the sorting fields.
  void Reflect(Reflector& r) override;

 private:
  void Rebuild();

  std::string m_text;
  std::string m_font = "DejaVuSans";
  int m_fontSize = 14;
  Color m_color{1, 1, 1, 1};
  TextAnchor m_anchor = TextAnchor::MiddleCenter;
  float m_characterSize = 1;

  Mesh m_mesh;
  Vec2 m_size;
  GlyphAtlas* m_atlas = nullptr;
  int m_atlasVersion = -1;
  bool m_fDirty = true;
};

}  // namespace engine
