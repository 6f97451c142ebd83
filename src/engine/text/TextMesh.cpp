/*
 * Keeps a text's quads as a cached mesh in local units. Setters that affect the layout only mark
 * it dirty, and mesh() rebuilds it on the next request, which Submit and size() both go through.
 * The color is handed over with the draw call instead of being stored in the vertices, so changing
 * it needs no rebuild.
 */
#include "engine/text/TextMesh.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderReflect.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/UIEnumJson.h"

namespace engine {

void TextMesh::SetText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  m_fDirty = true;
}

void TextMesh::SetFont(std::string font) {
  if (font == m_font) return;
  m_font = std::move(font);
  m_fDirty = true;
}

void TextMesh::SetFontSize(int size) {
  if (size == m_fontSize) return;
  m_fontSize = size;
  m_fDirty = true;
}

void TextMesh::SetAnchor(TextAnchor anchor) {
  if (anchor == m_anchor) return;
  m_anchor = anchor;
  m_fDirty = true;
}

void TextMesh::SetCharacterSize(float size) {
  if (size == m_characterSize) return;
  m_characterSize = size;
  m_fDirty = true;
}

const Mesh& TextMesh::mesh() {
  // A growing atlas moves its glyphs, so the stored texture coordinates go stale even when this
  // text has not changed.
  if (m_fDirty || (m_atlas && m_atlas->version() != m_atlasVersion)) Rebuild();
  return m_mesh;
}

Vec2 TextMesh::size() {
  (void)mesh();
  return m_size;
}

void TextMesh::Rebuild() {
  m_fDirty = false;
  m_mesh.Clear();
  m_size = {};
  if (m_text.empty() || m_fontSize <= 0) return;
  TextGenerationSettings settings;
  settings.font = m_font;
  settings.fontSize = m_fontSize;
  settings.textAnchor = m_anchor;
  settings.wrap = false;
  settings.richText = true;
  TextGenerator gen;
  if (!gen.Populate(m_text, settings)) {
    // The dirty flag is already cleared, so a font that failed is not tried again until something
    // marks the text dirty.
    m_atlas = nullptr;
    return;
  }
  m_atlas = gen.atlas();
  // Read after Populate, which may itself have grown the atlas.
  m_atlasVersion = m_atlas ? m_atlas->version() : -1;
  const std::vector<TextVertex>& verts = gen.verts();
  m_mesh.vertices.reserve(verts.size());
  for (const TextVertex& v : verts) {
    m_mesh.vertices.push_back(v.position * m_characterSize);
    m_mesh.uv.push_back(v.uv);
    m_mesh.colors.push_back(v.color);
  }
  // Each quad becomes two triangles sharing the diagonal from top-left to bottom-right; the second
  // quad gives 4, 5, 6 and 4, 6, 7.
  for (int q = 0; q + 3 < static_cast<int>(verts.size()); q += 4)
    for (int i : {0, 1, 2, 0, 2, 3}) m_mesh.triangles.push_back(q + i);
  m_size = gen.size() * m_characterSize;
}

void TextMesh::Submit(Renderer& renderer) {
  if (m_color.a <= 0.0f) return;
  // Must come before m_atlas is used, because a rebuild can change or clear it.
  const Mesh& m = mesh();
  if (m.triangles.empty() || !m_atlas) return;
  renderer.SubmitMesh(m, transform().localToWorldMatrix(), m_atlas->texture(), m_color, sortingLayerID(),
                      sortingOrder());
}

void TextMesh::Reflect(Reflector& r) {
  RenderComponent::Reflect(r);
  r.Field("text", m_text);
  r.Field("font", m_font);
  r.Field("fontSize", m_fontSize);
  r.Field("color", m_color);
  r.Field("anchor", m_anchor);
  r.Field("characterSize", m_characterSize);
  // The reflector works on the fields directly and bypasses the setters, so the layout is marked
  // dirty here.
  m_fDirty = true;
}

}  // namespace engine
