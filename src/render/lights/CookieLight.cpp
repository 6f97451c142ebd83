/*
 * Converts the picture and its placement into the texture fractions and pixel sizes of a single
 * sub-light. LightCount tests for a picture, and Light depends on that test before it reads the
 * texture.
 */
#include "render/lights/CookieLight.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

void CookieLight::Reflect(engine::Reflector& r) {
  LightSource::Reflect(r);
  r.Asset("sprite", sprite);
  r.Field("pivot", pivot);
  r.Field("direction", direction);
  r.Field("scale", scale);
}

int CookieLight::LightCount() { return (sprite && sprite->texture()) || texture ? 1 : 0; }

LightSource::LightInfo CookieLight::Light(int index) {
  if (index != 0 || LightCount() == 0) return LightInfo::None();
  std::shared_ptr<engine::Texture> tex = sprite && sprite->texture() ? sprite->texture() : texture;
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  if (tw <= 0 || th <= 0) return LightInfo::None();
  // The picture's rectangle measured from the texture's top-left corner.
  engine::Rect p{0, 0, tw, th};
  if (sprite && sprite->texture()) {
    const engine::Rect& r = sprite->rect();  // from the bottom-left corner
    // Flips the vertical origin: in a texture 64 high, a sprite at y = 0 with height 16 starts 48
    // from the top.
    p = {r.x, th - r.y - r.height, r.width, r.height};
  }
  if (p.width <= 0 || p.height <= 0) return LightInfo::None();
  LightInfo info;
  info.texture = tex;
  info.textureRect = {p.x / tw, p.y / th, p.width / tw, p.height / th};
  info.kind = LightKind::Cookie;
  // The vertical fraction runs opposite to the pixels: pivot.y 0 becomes 1, and the picture's full
  // height becomes 0. Scale is left out, as it cancels in a fraction.
  info.pivot = {pivot.x / p.width, (p.height - pivot.y) / p.height};
  info.alpha = 1;
  info.width = p.width * scale.x;
  info.length = p.height * scale.y;
  info.direction = direction;
  return info;
}
