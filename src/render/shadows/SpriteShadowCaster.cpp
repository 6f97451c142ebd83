/*
 * Supplies the base caster with a sprite's quad. CShadow decides from the renderer's present state
 * whether there is a polygon, and GetShadowInfo builds its corners around the pivot, takes them to
 * world space and pairs each with a texture pixel.
 */
#include "render/shadows/SpriteShadowCaster.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using engine::Vec2;
using engine::Vec3;

void SpriteShadowCaster::Reflect(engine::Reflector& r) { r.Ref("sourceSprite", sourceSprite); }

int SpriteShadowCaster::CShadow() {
  engine::SpriteRenderer* sr = sourceSprite.get();
  return sr && sr->sprite && sr->isActiveAndEnabled() && sr->color.a >= 1.0f ? 1 : 0;
}

void SpriteShadowCaster::GetShadowInfo(int index, ShadowableObjectInfo& info) {
  // Cleared first, so an early return leaves no points from an earlier use of info.
  info.cPos = 0;
  engine::SpriteRenderer* sr = sourceSprite.get();
  if (index != 0 || !sr || !sr->sprite) return;
  const engine::Sprite& sprite = *sr->sprite;
  if (!sprite.texture() || sprite.pixelsPerUnit() <= 0) return;
  if (info.aPos.size() < 4) {
    info.aPos.resize(8);
    info.aSt.resize(8);
  }
  const engine::Rect& rect = sprite.textureRect();  // pixels from the bottom-left
  const Vec2 pivot = sprite.pivot();
  const Vec2 off = sprite.textureRectOffset();
  const float p = sprite.pixelsPerUnit();
  const float w = rect.width, h = rect.height;
  // Pixels become local units with the pivot at the origin: width 100, pivot 0, offset 0 and 100
  // pixels per unit give cx 0.5 and hx 0.5, so x runs from 0 to 1.
  const float cx = (w / 2 - pivot.x + off.x) / p, cy = (h / 2 - pivot.y + off.y) / p;
  const float hx = w / p / 2, hy = h / p / 2;
  // Flipping mirrors the corners about the pivot and leaves the texture coordinates alone; a
  // single flip also reverses the normal.
  const float sx = sr->flipX ? -1.0f : 1.0f, sy = sr->flipY ? -1.0f : 1.0f;
  const engine::Mat4 m = sr->transform().localToWorldMatrix();
  const Vec2 local[4] = {{cx + hx, cy + hy}, {cx - hx, cy + hy}, {cx - hx, cy - hy}, {cx + hx, cy - hy}};
  // Texture pixels from the top-left corner: the rectangle's top edge is at th - (y + h).
  const float th = static_cast<float>(sprite.texture()->height());
  // With height 256, rect.y 16 and h 64, top is 176 and bottom 240.
  const float top = th - (rect.y + h), bottom = th - rect.y;
  const Vec2 st[4] = {{rect.x + w, top}, {rect.x, top}, {rect.x, bottom}, {rect.x + w, bottom}};
  for (int k = 0; k < 4; ++k) {
    info.aPos[static_cast<size_t>(k)] = m.MultiplyPoint({local[k].x * sx, local[k].y * sy, 0});
    info.aSt[static_cast<size_t>(k)] = st[k];
  }
  const Vec3 n = Vec3::Cross(info.aPos[1] - info.aPos[0], info.aPos[2] - info.aPos[0]);
  info.nrm = n.Length() <= 1e-5f ? Vec3{} : n / n.Length();
  info.tex = sprite.texture();
  info.cPos = 4;
}
