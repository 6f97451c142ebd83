#pragma once
// Follows a leader late in each frame: its position, its orientation or both, keeping the offset
// it had when it started. Templates set `type` as "followType" (their "type" names the component).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class FollowerTransform : public engine::Component {
 public:
  enum class Type : int { PositionAndOrientation = 0, Position = 1, Orientation = 2 };
  engine::Ref<engine::GameObject> leader;
  Type type = Type::PositionAndOrientation;
  bool maintainOffset = true;
  engine::Vec3 m_dPosOffset{0, 0, 0};
  engine::Quat m_quatOffset{};

  void Start() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;
};
