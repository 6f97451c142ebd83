#pragma once
// The store screen's picture of where the store stands: a second camera placed over the current
// store's location draws the live world into a texture of its own, which a raw image shows. The
// texture follows the picture's size on screen and is made again when its pixels were lost.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class RawImage;
class Texture;
}  // namespace engine

class NpcStorePreview : public engine::Component {
 public:
  // Set by the template.
  engine::Ref<engine::RawImage> previewImage;
  engine::Ref<engine::Camera> previewCamera;
  float yOffset = 160;

  int32_t x = 0;
  int32_t yz = 0;

  const std::shared_ptr<engine::Texture>& texture() const { return m_texrend; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::shared_ptr<engine::Texture> m_texrend;
};
