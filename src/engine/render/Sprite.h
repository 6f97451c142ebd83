#pragma once
// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale, drawn as a quad
// in the local plane (z = 0) of whatever shows it.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderMath.h"
#include "engine/render/Texture.h"

namespace engine {

// Tight sprites hug their picture: their quad is trimmed to the box around the pixels that are not
// fully transparent (less to draw, and a hit shape without the empty margins). Full-rectangle
// ones cover the whole rectangle.
enum class SpriteMeshType { FullRect, Tight };

class Sprite {
 public:
  // rect: texture pixels measured from the texture's bottom-left corner (y up); pivot: a fraction
  // of the rectangle from its bottom-left corner. None when the rectangle leaves the texture, has
  // a negative size, or the scale is not positive.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                        float pixelsPerUnit, SpriteMeshType meshType = SpriteMeshType::Tight);

  const std::shared_ptr<Texture>& texture() const { return m_texture; }
  // The sprite's full rectangle in the texture.
  const Rect& rect() const { return m_rect; }
  // The drawn part of the rectangle and its offset inside the full rectangle (the same rectangle
  // with no offset for every sprite made here).
  const Rect& textureRect() const { return m_rect; }
  Vec2 textureRectOffset() const { return {}; }
  // The pivot in pixels from the rectangle's bottom-left corner.
  Vec2 pivot() const { return {m_pivot.x * m_rect.width, m_pivot.y * m_rect.height}; }
  // The pivot as a fraction of the rectangle, as made.
  Vec2 pivotFraction() const { return m_pivot; }
  float pixelsPerUnit() const { return m_pixelsPerUnit; }
  SpriteMeshType meshType() const { return m_meshType; }

  // The nine-slice border in pixels (left, bottom, right, top); zero for none.
  Vec4 border() const { return m_border; }
  void setBorder(Vec4 border) { m_border = border; }

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  // The text form used in messages: the name and the kind.
  std::string ToString() const { return m_name + " (Sprite)"; }

  // Local bounds in units: the lower-left and upper-right corners around the pivot.
  Vec2 boundsMin() const;
  Vec2 boundsMax() const;
  Vec2 size() const { return boundsMax() - boundsMin(); }

  // The local mesh: corner positions in units (lower-left, lower-right, upper-right, upper-left),
  // their texture coordinates (0..1, v down the texture, as the renderer reads them) and the
  // triangle index list. A tight sprite with no visible pixel has an empty mesh.
  std::vector<Vec2> vertices() const;
  std::vector<Vec2> uv() const;
  // The mesh's box in texture pixels from the bottom (the whole rectangle unless trimmed).
  const Rect& meshRect() const { return m_mesh; }
  const std::vector<int>& triangles() const;

 private:
  Rect VisibleBox() const;
  std::shared_ptr<Texture> m_texture;
  Rect m_rect;
  Rect m_mesh;  // the part of m_rect the mesh covers, in texture pixels from the bottom
  Vec2 m_pivot;  // fraction of the rectangle
  float m_pixelsPerUnit = 100;
  SpriteMeshType m_meshType = SpriteMeshType::Tight;
  std::string m_name;
  Vec4 m_border;
};

}  // namespace engine
