#pragma once
// An interface text: laid out by the text generator in its rectangle, drawn from its font's glyph
// atlas, one quad per character. It reports its preferred size to layouts (the widest line
// unwrapped, and the height at its current width).

#include <string>

#include "engine/text/TextGenerator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class Text : public Graphic, public ILayoutElement {
 public:
  enum class HorizontalWrapMode { Wrap, Overflow };
  enum class VerticalWrapMode { Truncate, Overflow };

  const std::string& text() const { return m_text; }
  virtual void SetText(std::string text);
  const std::string& font() const { return m_font; }
  void SetFont(std::string font);
  int fontSize() const { return m_fontSize; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return m_fontStyle; }
  void SetFontStyle(FontStyle style);
  float lineSpacing() const { return m_lineSpacing; }
  void SetLineSpacing(float s);
  bool supportRichText() const { return m_richText; }
  void SetSupportRichText(bool v);
  TextAnchor alignment() const { return m_alignment; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode m);

  // The settings for laying out in a rectangle of the given size (layout units).
  TextGenerationSettings GetGenerationSettings(Vec2 extents) const;
  // The generator of the drawn mesh, as of its latest build.
  TextGenerator& cachedTextGenerator() { return m_generator; }
  TextGenerator& cachedTextGeneratorForLayout() { return m_layoutGenerator; }
  std::shared_ptr<Texture> mainTexture() override;

  float minWidth() override { return 0; }
  float minHeight() override { return 0; }
  float preferredWidth() override;
  float preferredHeight() override;
  float flexibleWidth() override { return -1; }
  float flexibleHeight() override { return -1; }

  // Told when a font atlas packs its glyphs anew; the text rebuilds its quads.
  virtual void FontTextureChanged();
  void SetVerticesDirty() override;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  ~Text() override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  void Listen(bool on);
  std::string m_text;
  std::string m_font = "DejaVuSans";
  int m_fontSize = 14;
  FontStyle m_fontStyle = FontStyle::Normal;
  float m_lineSpacing = 1;
  bool m_richText = true;
  TextAnchor m_alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
  TextGenerator m_generator;
  TextGenerator m_layoutGenerator;
  int m_atlasToken = 0;
  // Preferred sizes as last measured (the height for one width); dropped on any change.
  float m_cachedWidth = -1;
  float m_cachedHeight = -1, m_cachedHeightFor = -1;
};

}  // namespace engine
