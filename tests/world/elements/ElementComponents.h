#pragma once
// The component types that element templates use (bodies, animators, colliders, sorting), as the
// game registers them at start-up.

#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "world/DepthSortingComponents.h"
#include "world/bodies/BodyComponents.h"

inline void RegisterElementComponents() {
  engine::RegisterPhysicsComponents();
  engine::RegisterAnimationComponents();
  RegisterDepthSortingComponents();
  RegisterBodyComponents();
}
