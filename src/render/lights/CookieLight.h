#pragma once
// A light drawn as one picture (a window's pattern, say): the sprite (or else the texture) placed
// with its pivot (pixels from the picture's top-left corner) on the light, turned by direction
// degrees and scaled. Without a picture it is drawn as a point light.

#include <memory>

#include "render/lights/LightSource.h"

namespace engine {
class Sprite;
}

class CookieLight : public LightSource {
 public:
  std::shared_ptr<engine::Texture> texture;
  std::shared_ptr<engine::Sprite> sprite;  // wins over texture when set
  engine::Vec2 pivot{0, 0};
  float direction = 0;
  engine::Vec2 scale{1, 1};

  int LightCount() override;
  LightInfo Light(int index) override;
  // Template fields: the light's own, "sprite", "pivot", "direction", "scale".
  void Reflect(engine::Reflector& r) override;
};
