#pragma once
// Moves shooting-gallery targets along a rail: a straight part of `length` with a quarter circle
// of `endRadius` at each end, over which targets turn in and out. Ordinary targets are picked at
// random; from time to time a special sequence is shown in a row. Each target's hit is passed on
// as onHitTarget(hit id).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class ShootingGalleryTargetRail : public engine::Component {
 public:
  // A target: the template of an object with a NamedShootable, and the hit id it gets.
  struct Target {
    std::string prefab;
    std::string hitId;
    bool operator==(const Target&) const = default;
  };
  struct TargetInfo {
    engine::Ref<engine::Transform> xfm;
    float s = 0;
  };

  std::vector<Target> targets;
  float length = 100;
  float targetSpacing = 200;
  float targetSpeed = 50;  // rail units per second; negative runs the other way
  float endRadius = 10;
  // Shown in a row from time to time; none when empty.
  std::vector<Target> specialTargetSequence;
  int specialTargetFirstDelay = 0;
  int specialTargetInterval = 5;
  engine::Event<const std::string&> onHitTarget;

  // The next target placed starts the special sequence.
  void ForceSpecialTargetNext();

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // A quarter circle of the ends, in rail units.
  float endLength() const;
  const std::vector<TargetInfo>& liveTargets() const { return m_aryTarget; }
  // Where a target at rail position s stands, and its z rotation in degrees.
  void Place(engine::Transform& xfm, float s) const;

 private:
  void PlaceTarget(float s);

  std::vector<TargetInfo> m_aryTarget;
  int m_cTargetNextSpecialTarget = -1;
  int m_iTargetSpecialTargetSequence = 0;
  bool m_fLoggedEmpty = false;
};
