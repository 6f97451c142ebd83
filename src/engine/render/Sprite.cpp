#include "engine/render/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                       SpriteMeshType meshType) {
  if (!texture || !(pixelsPerUnit > 0)) return nullptr;
  constexpr float slack = 0.001f;
  if (!(rect.width >= 0 && rect.height >= 0 && rect.x >= -slack && rect.y >= -slack &&
        rect.x + rect.width <= texture->width() + slack && rect.y + rect.height <= texture->height() + slack))
    return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->m_texture = std::move(texture);
  sprite->m_rect = rect;
  sprite->m_pivot = pivot;
  sprite->m_pixelsPerUnit = pixelsPerUnit;
  sprite->m_meshType = meshType;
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

std::vector<Vec2> Sprite::vertices() const {
  Vec2 lo = boundsMin(), hi = boundsMax();
  return {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
}

std::vector<Vec2> Sprite::uv() const {
  const Rect& r = textureRect();
  float w = m_texture && m_texture->width() > 0 ? static_cast<float>(m_texture->width()) : 1.0f;
  float h = m_texture && m_texture->height() > 0 ? static_cast<float>(m_texture->height()) : 1.0f;
  float u0 = r.x / w, u1 = (r.x + r.width) / w;
  float vBottom = 1.0f - r.y / h, vTop = 1.0f - (r.y + r.height) / h;
  return {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
}

const std::vector<int>& Sprite::triangles() const {
  static const std::vector<int> quad{0, 1, 2, 0, 2, 3};
  return quad;
}

}  // namespace engine
