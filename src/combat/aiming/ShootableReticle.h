#pragma once
// A crosshair on the interface that a game controller moves with its sticks; a trigger press
// shoots along it as a pointer press would. Hidden while the world is paused.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

class ShootableReticle : public engine::Component {
 public:
  enum class State : int32_t { Nil = 0, Hidden = 1, Visible = 2 };

  engine::Ref<engine::Transform> reticle;
  engine::Ref<engine::RectTransform> reticleBounds;
  float reticleSpeed = 1000;  // units per second at full stick
  float reticleLerp = 0.2f;   // fraction of the remaining distance covered per second
  bool useLeftStick = false;
  bool useRightStick = true;
  bool useLeftTrigger = true;
  bool useRightTrigger = true;

  void Update() override;
  void Reflect(engine::Reflector& r) override;

  State state() const { return m_state; }
  engine::Vec3 target() const { return m_posTarget; }

 private:
  void SetState(State state);

  State m_state = State::Nil;
  engine::Vec3 m_posTarget;
};
