#pragma once
// The target of animation marker events in body clips: tells the body above it that the running
// animation reached its marker, which ends the wait of the script command.

#include "engine/core/Component.h"

class AnimationMarkerHelper : public engine::Component {
 public:
  void AnimationMarker();
  // Handler: "AnimationMarker".
  void Reflect(engine::Reflector& r) override;
};
