#pragma once
// The camera that looks at the combat grid: it stays where it was placed and only adds the
// shake of the camera shake it owns (made with it, so a fight's camera is the one that shakes).
// Its place is kept within its parent, so that a rig the area puts in place after the camera is
// made carries the camera along: the camera stays in the rig where the template put it.

#include "combat/camera/CameraShake.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CameraCombat : public engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

  CameraShake& shake() { return m_camshake; }
  // The camera's place within its parent (its world place when it has none).
  engine::Vec3 basePosition() const { return m_posBase; }

 private:
  CameraShake m_camshake;
  engine::Vec3 m_posBase;
};
