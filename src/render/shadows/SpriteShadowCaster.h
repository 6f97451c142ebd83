#pragma once
// The shadow of a sprite renderer: one quad of the sprite's rectangle, placed by the renderer's
// transform. Nothing to draw while the renderer is missing, disabled, without a sprite or not
// fully opaque.

#include "engine/core/Ref.h"
#include "render/shadows/ShadowCaster.h"

namespace engine {
class SpriteRenderer;
}

class SpriteShadowCaster : public ShadowCaster {
 public:
  engine::Ref<engine::SpriteRenderer> sourceSprite;

  int CShadow() override;
  void GetShadowInfo(int index, ShadowableObjectInfo& info) override;
  // Template fields: "sourceSprite" (a reference to the renderer).
  void Reflect(engine::Reflector& r) override;
};
