#pragma once
// The camera that looks at the combat grid: it stays where it was placed and only adds the
// shake of the camera shake it owns (made with it, so a fight's camera is the one that shakes).

#include "combat/camera/CameraShake.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CameraCombat : public engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

  CameraShake& shake() { return m_camshake; }
  engine::Vec3 basePosition() const { return m_posBase; }

 private:
  CameraShake m_camshake;
  engine::Vec3 m_posBase;
};
