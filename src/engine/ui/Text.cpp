/*
 * Holds the text's properties, turns them into settings for the text generator and copies the
 * generated vertices into the mesh. The setters ignore an equal value and otherwise mark the
 * graphic dirty. Layout happens in pixels: settings are multiplied by pixelsPerUnit on the way in,
 * and sizes and positions are divided by it on the way out. Measuring has its own generator, so a
 * size query does not disturb the one behind the drawn mesh. While enabled, the text also listens
 * for rebuilt glyph atlases.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Text::SetText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  SetAllDirty();
}
void Text::SetFont(std::string font) {
  if (font == m_font) return;
  m_font = std::move(font);
  SetAllDirty();
}
void Text::SetFontSize(int size) {
  if (size == m_fontSize) return;
  m_fontSize = size;
  SetAllDirty();
}
void Text::SetFontStyle(FontStyle style) {
  if (style == m_fontStyle) return;
  m_fontStyle = style;
  SetAllDirty();
}
void Text::SetLineSpacing(float s) {
  if (s == m_lineSpacing) return;
  m_lineSpacing = s;
  SetAllDirty();
}
void Text::SetSupportRichText(bool v) {
  if (v == m_richText) return;
  m_richText = v;
  SetAllDirty();
}
void Text::SetAlignment(TextAnchor a) {
  if (a == m_alignment) return;
  m_alignment = a;
  SetAllDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  if (m == m_horizontalOverflow) return;
  m_horizontalOverflow = m;
  SetAllDirty();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
  if (m == m_verticalOverflow) return;
  m_verticalOverflow = m;
  SetAllDirty();
}

TextGenerationSettings Text::GetGenerationSettings(Vec2 extents) const {
  TextGenerationSettings s;
  float ppu = pixelsPerUnit();
  s.font = m_font;
  // The scaled size is cut to a whole number: 14 at 1.25 pixels per unit is 17.5 and becomes 17.
  s.fontSize = static_cast<int>(static_cast<float>(m_fontSize) * ppu);
  s.fontStyle = m_fontStyle;
  s.lineSpacing = m_lineSpacing;
  s.richText = m_richText;
  s.textAnchor = m_alignment;
  s.wrap = m_horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = m_verticalOverflow == VerticalWrapMode::Truncate;
  s.generationExtents = {extents.x * ppu, extents.y * ppu};
  RectTransform* rt = rectTransform();
  s.pivot = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
  s.color = color();
  return s;
}

std::shared_ptr<Texture> Text::mainTexture() {
  GlyphAtlas* atlas = GlyphAtlas::For(m_font);
  return atlas ? atlas->texture() : nullptr;
}

float Text::preferredWidth() {
  // A negative width means not yet measured.
  if (m_cachedWidth < 0) m_cachedWidth = m_layoutGenerator.GetPreferredWidth(m_text, GetGenerationSettings({})) / pixelsPerUnit();
  return m_cachedWidth;
}

float Text::preferredHeight() {
  RectTransform* rt = rectTransform();
  Vec2 size = rt ? rt->size() : Vec2{};
  // Wrapping makes the height depend on the width, so a cached height counts only for the width it
  // was measured at.
  if (m_cachedHeight < 0 || m_cachedHeightFor != size.x) {
    m_cachedHeight = m_layoutGenerator.GetPreferredHeight(m_text, GetGenerationSettings({size.x, 0})) / pixelsPerUnit();
    m_cachedHeightFor = size.x;
  }
  return m_cachedHeight;
}

void Text::SetVerticesDirty() {
  // Both sizes must be dropped before the base class acts, or a layout could read old ones.
  m_cachedWidth = m_cachedHeight = -1;
  Graphic::SetVerticesDirty();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  if (!m_generator.Populate(m_text, GetGenerationSettings({r.width, r.height}))) return;
  float unitsPerPixel = 1.0f / pixelsPerUnit();
  const auto& verts = m_generator.verts();
  // Four vertices make one quad, and the bound leaves out an incomplete group at the end: 10
  // vertices give two quads.
  for (size_t i = 0; i + 3 < verts.size(); i += 4) {
    UIVertex q[4];
    for (int k = 0; k < 4; ++k) {
      const TextVertex& v = verts[i + static_cast<size_t>(k)];
      q[k] = {v.position * unitsPerPixel, v.color, v.uv};
    }
    vh.AddUIVertexQuad(q);
  }
}

void Text::FontTextureChanged() { SetVerticesDirty(); }

void Text::Listen(bool on) {
  // A token of 0 means not subscribed, so repeated calls neither subscribe twice nor unsubscribe
  // twice.
  if (on && !m_atlasToken) {
    m_atlasToken = GlyphAtlas::onRebuilt().Subscribe([this](GlyphAtlas* a) {
      // The event is shared by all atlases. The font is compared when it fires, so SetFont needs
      // no new subscription.
      if (a && a->font() == m_font) FontTextureChanged();
    });
  } else if (!on && m_atlasToken) {
    GlyphAtlas::onRebuilt().Unsubscribe(m_atlasToken);
    m_atlasToken = 0;
  }
}

void Text::OnEnable() {
  Graphic::OnEnable();
  Listen(true);
}
void Text::OnDisable() {
  Graphic::OnDisable();
  Listen(false);
}
// The subscription captures this, so it must not outlive the text.
Text::~Text() { Listen(false); }

void Text::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("text", m_text);
  r.Field("font", m_font);
  r.Field("fontSize", m_fontSize);
  r.Field("fontStyle", m_fontStyle);
  r.Field("lineSpacing", m_lineSpacing);
  r.Field("supportRichText", m_richText);
  r.Field("alignment", m_alignment);
  r.Field("horizontalOverflow", m_horizontalOverflow);
  r.Field("verticalOverflow", m_verticalOverflow);
}

}  // namespace engine
