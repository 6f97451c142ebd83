#pragma once
// The world camera's follow: it keeps the player in a dead zone in the middle of the view, holds
// the view inside the area's edges (centred when the area is narrower than the view), leans
// towards an interesting element nearby, moves on a critically damped spring, jumps when its
// target is far away, and adds the camera shake.

#include <memory>

#include "combat/CombatServices.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

class FollowCamera : public engine::Component {
 public:
  // Template fields.
  float moveSpring = 100;
  float middleSlack = 0.33333f;
  float edgeSlop = 0;
  float teleportCameraRange = 100;
  float interestSlack = 0.85f;
  float interestSpeed = 600;
  float interestTime = 0.5f;

  FollowCamera();
  ~FollowCamera() override;

  // The next update jumps to the target and stops the spring.
  void Cut() { m_fCut = true; }

  engine::Vec3 posBaseLast() const { return m_posBaseLast; }
  bool fHadInterest() const { return m_fHadInterest; }
  float xInterest() const { return m_xInterest; }
  float uInterest() const { return m_uInterest; }
  const CombatServices::CameraShaker& camshake() const { return *m_camshake; }

  void Start() override;
  void LateUpdate() override;
  // Template fields: "moveSpring", "middleSlack", "edgeSlop", "teleportCameraRange",
  // "interestSlack", "interestSpeed", "interestTime".
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::Camera> m_cam;
  engine::Vec3 m_posBaseLast;
  engine::Vec3 m_posLast;
  engine::Vec3 m_v;
  bool m_fHadInterest = false;
  float m_xInterest = 0;
  float m_uInterest = 0;
  bool m_fSuppressTeleportDueToInterest = false;
  bool m_fCut = false;
  std::unique_ptr<CombatServices::CameraShaker> m_camshake;
};
