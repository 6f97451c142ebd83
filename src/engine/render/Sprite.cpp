/*
 * Turns a rectangle of a texture into a quad ready to draw. Create checks its input and works out
 * the mesh box once; vertices, uv and triangles then read that box, so they come out empty
 * together. Rectangles count y up from the texture's bottom while stored pixels count rows down
 * from its top, so each step between the two flips y. Bounds come from the full rectangle, not
 * from the trimmed box.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                       SpriteMeshType meshType) {
  if (!texture || !(pixelsPerUnit > 0)) return nullptr;
  constexpr float slack = 0.001f;
  // Written as a negated test so that a NaN in the rectangle fails too, since comparisons with NaN
  // are false. The slack lets through edges that rounding pushed slightly outside.
  if (!(rect.width >= 0 && rect.height >= 0 && rect.x >= -slack && rect.y >= -slack &&
        rect.x + rect.width <= texture->width() + slack && rect.y + rect.height <= texture->height() + slack))
    return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->m_texture = std::move(texture);
  sprite->m_rect = rect;
  sprite->m_pivot = pivot;
  sprite->m_pixelsPerUnit = pixelsPerUnit;
  sprite->m_meshType = meshType;
  sprite->m_mesh = rect;
  // A render target keeps no pixels here to scan: GetPixel would answer transparent everywhere and
  // the mesh would end up empty.
  if (meshType == SpriteMeshType::Tight && !sprite->m_texture->isRenderTarget()) sprite->m_mesh = sprite->VisibleBox();
  return sprite;
}

Vec2 Sprite::boundsMin() const {
  Vec2 offset = textureRectOffset();
  Vec2 p = pivot();
  return {(offset.x - p.x) / m_pixelsPerUnit, (offset.y - p.y) / m_pixelsPerUnit};
}

Vec2 Sprite::boundsMax() const {
  Vec2 lo = boundsMin();
  return {lo.x + textureRect().width / m_pixelsPerUnit, lo.y + textureRect().height / m_pixelsPerUnit};
}

Rect Sprite::VisibleBox() const {
  // Whole pixels of the rectangle, rows counted from the texture's top as the picture is stored.
  const Texture& t = *m_texture;
  int x0 = static_cast<int>(std::floor(m_rect.x)), x1 = static_cast<int>(std::ceil(m_rect.x + m_rect.width));
  // With a texture 100 high, a rectangle with y 10 and height 20 covers stored rows 70 to 89, so
  // yTop is 70 and yBottom 90.
  int yTop = t.height() - static_cast<int>(std::ceil(m_rect.y + m_rect.height));
  int yBottom = t.height() - static_cast<int>(std::floor(m_rect.y));
  // Starts inside out, so that maxX stays below minX when no pixel is visible.
  int minX = x1, maxX = x0 - 1, minY = yBottom, maxY = yTop - 1;
  for (int y = std::max(0, yTop); y < std::min(t.height(), yBottom); ++y)
    for (int x = std::max(0, x0); x < std::min(t.width(), x1); ++x)
      if (t.GetPixel(x, y).a > 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  if (maxX < minX) return {m_rect.x, m_rect.y, 0, 0};
  // Back to texture pixels from the bottom, kept inside the rectangle.
  float left = std::max(m_rect.x, static_cast<float>(minX));
  float right = std::min(m_rect.x + m_rect.width, static_cast<float>(maxX + 1));
  // maxY is the last visible row, so its lower edge is one further down: maxY 79 in a texture 100
  // high gives a bottom of 20.
  float bottom = std::max(m_rect.y, static_cast<float>(t.height() - (maxY + 1)));
  float top = std::min(m_rect.y + m_rect.height, static_cast<float>(t.height() - minY));
  return {left, bottom, right - left, top - bottom};
}

std::vector<Vec2> Sprite::vertices() const {
  if (m_mesh.width <= 0 || m_mesh.height <= 0) return {};
  // The mesh box relative to the pivot, in units.
  Vec2 p = pivot();
  float lx = (m_mesh.x - m_rect.x - p.x) / m_pixelsPerUnit, rx = lx + m_mesh.width / m_pixelsPerUnit;
  float by = (m_mesh.y - m_rect.y - p.y) / m_pixelsPerUnit, ty = by + m_mesh.height / m_pixelsPerUnit;
  return {{lx, by}, {rx, by}, {rx, ty}, {lx, ty}};
}

std::vector<Vec2> Sprite::uv() const {
  if (m_mesh.width <= 0 || m_mesh.height <= 0) return {};
  const Rect& r = m_mesh;
  float w = m_texture && m_texture->width() > 0 ? static_cast<float>(m_texture->width()) : 1.0f;
  float h = m_texture && m_texture->height() > 0 ? static_cast<float>(m_texture->height()) : 1.0f;
  float u0 = r.x / w, u1 = (r.x + r.width) / w;
  float vBottom = 1.0f - r.y / h, vTop = 1.0f - (r.y + r.height) / h;
  return {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
}

const std::vector<int>& Sprite::triangles() const {
  static const std::vector<int> quad{0, 1, 2, 0, 2, 3};
  static const std::vector<int> none;
  return m_mesh.width > 0 && m_mesh.height > 0 ? quad : none;
}

}  // namespace engine
