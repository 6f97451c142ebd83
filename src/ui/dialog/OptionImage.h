#pragma once
// A picture widget whose layout element takes the sprite's size (10 x 10 without one).

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class LayoutElement;
class RectTransform;
class Sprite;
}  // namespace engine

class OptionImage : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::RectTransform> contentParent;
  bool rightSide = false;

  std::shared_ptr<engine::Sprite> sprite() const;
  void SetSprite(const std::shared_ptr<engine::Sprite>& spr);

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::LayoutElement> m_layout;
};
