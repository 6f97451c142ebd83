#pragma once
// Elements that follow world objects: TrackWorldTransform puts an element where a side of its
// target shows on screen (through the world camera), TrackSpriteCenter follows a sprite's centre.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

class TrackWorldTransform : public engine::Component {
 public:
  engine::Ref<engine::GameObject> targetTransform;
  // 0 upper left ... 8 lower right, row by row.
  int alignment = 3;
  engine::Vec2 screenOffset{0, 0};
  float smoothing = 0;
  float screenOffsetAwayFromTarget = 27;

  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;
};

class TrackSpriteCenter : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};
