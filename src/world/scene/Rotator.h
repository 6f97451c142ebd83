#pragma once
// Spins an object about its z axis while rotating, on the Dialog clock (so it stops while dialogs
// are paused).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class Rotator : public engine::Component {
 public:
  float speed = 90;  // degrees per second
  engine::Ref<engine::GameObject> root;  // none: its own object
  bool initiallyRotating = false;
  bool rotating = false;

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};
