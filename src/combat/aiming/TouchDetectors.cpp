#include "combat/aiming/TouchDetectors.h"

#include "app/ClockState.h"
#include "engine/core/Resets.h"
#include "engine/render/Camera.h"
#include "render/RenderServices.h"
#include "world/WaaServices.h"

namespace {

const bool s_reset = engine::Resets::Register([] { GroundTouchDetector::isTouching = false; });

// One frame of a touch on one plane: the point under the pointer, or none while it is off the
// plane. The touch ends when the pointer is released or the camera goes (or, for the floor,
// while an area load is under way).
bool FTouchStep(const Shootable& plane, bool fFloor, engine::Vec3& posHit) {
  if (ClockState::IsPaused(ClockState::Clock::World) || !GroundTouchDetector::isTouching) return false;
  WaaServices& waa = WaaServices::Instance();
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  if (!waa.FIsWorldPointerDragging() || !camera || (fFloor && waa.FIsLoadingOrGoingToLoad())) {
    GroundTouchDetector::isTouching = false;
    return false;
  }
  return Shootable::FDetectHit(plane, camera->ScreenPointToRay(waa.WorldPointerPosition()), posHit);
}

}  // namespace

void GroundTouchDetector::OnFirstActivation() {
  (void)s_reset;
  Shootable::OnFirstActivation();
  onShoot.Subscribe([](const engine::Vec3&) { isTouching = true; });
}

void GroundTouchDetector::Update() {
  Shootable::Update();
  engine::Vec3 p;
  if (!FTouchStep(*this, true, p)) return;
  m_posTouchLast = p;
  onTouch.Invoke(p);
}

void WallTouchDetector::OnFirstActivation() {
  Shootable::OnFirstActivation();
  onShoot.Subscribe([](const engine::Vec3&) { GroundTouchDetector::isTouching = true; });
}

void WallTouchDetector::Update() {
  Shootable::Update();
  engine::Vec3 p;
  if (!FTouchStep(*this, false, p)) return;
  m_posTouchLast = p;
  onTouch.Invoke({p.x, 0, p.z});
}
