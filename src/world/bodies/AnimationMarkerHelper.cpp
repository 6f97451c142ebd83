/*
 * Registers a handler under the name "AnimationMarker" that passes the call to a BodyBuilder found
 * through the parents, or does nothing without one.
 */
#include "world/bodies/AnimationMarkerHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "world/bodies/BodyBuilder.h"

void AnimationMarkerHelper::AnimationMarker() {
  if (auto* body = GetComponentInParent<BodyBuilder>(true)) body->OnAnimationMarker();
}

void AnimationMarkerHelper::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Handler("AnimationMarker", &AnimationMarkerHelper::AnimationMarker);
}
