#pragma once
// Shows a sprite on the local z = 0 plane of its object, at the object's transform: tinted by a
// colour (its alpha fades it), optionally mirrored about the pivot.

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public RenderComponent {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  BlendMode blend = BlendMode::Blend;
  // Draws the picture with that material's effect; none draws it plainly.
  std::shared_ptr<const Material> material;

  void Submit(Renderer& renderer) override;
  // Template fields: "sprite" (an asset name), "color", "flipX", "flipY", "material" (an asset name), and the sorting fields.
  void Reflect(Reflector& r) override;

  // The world-space box around the sprite's corners; the object's position when it has no sprite.
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
  Vec3 boundsCenter() const { return (boundsMin() + boundsMax()) * 0.5f; }
};

}  // namespace engine
