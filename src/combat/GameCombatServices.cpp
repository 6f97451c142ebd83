#include "combat/GameCombatServices.h"

#include "combat/camera/CameraShake.h"

namespace {

// A camera shake held by a camera outside combat (the follow camera of the areas).
class OwnedShake final : public CombatServices::CameraShaker {
 public:
  engine::Vec3 DposUpdateShake() const override { return m_shake.DposUpdateShake(); }

 private:
  CameraShake m_shake;
};

}  // namespace

void GameCombatServices::Shake(float scale, float duration, int32_t direction) {
  if (CameraShake* shake = CameraShake::instance)
    shake->Shake(scale, duration, static_cast<CameraShake::ShakeStyle>(direction));
}

std::unique_ptr<CombatServices::CameraShaker> GameCombatServices::NewCameraShake() {
  return std::make_unique<OwnedShake>();
}
