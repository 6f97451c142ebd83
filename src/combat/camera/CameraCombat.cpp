#include "combat/camera/CameraCombat.h"

#include "app/ClockState.h"
#include "engine/core/Transform.h"

void CameraCombat::Awake() { m_posBase = transform().localPosition(); }

// While the world is paused the camera stays put, even mid-shake.
void CameraCombat::LateUpdate() {
  if (!(ClockState::Dt(ClockState::Clock::World) > 0)) return;
  transform().SetLocalPosition(m_posBase + m_camshake.DposUpdateShake());
}
