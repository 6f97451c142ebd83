/*
 * Binds string names to C++ types in two registries, one for components and one for animator state
 * behaviours, and keeps no state of its own.
 */
#include "world/bodies/BodyComponents.h"

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Reflect.h"
#include "world/bodies/AnimEvents.h"
#include "world/bodies/AnimObjects.h"
#include "world/bodies/AnimSlave.h"
#include "world/bodies/AnimationMarkerHelper.h"
#include "world/bodies/AnimatorBehaviours.h"
#include "world/bodies/BodyBuilder.h"
#include "world/player/PlayerComponents.h"
#include "world/bodies/Foley.h"

void RegisterBodyComponents() {
  RegisterPlayerComponents();
  engine::ComponentRegistry::Register<BodyBuilder>("BodyBuilder");
  engine::ComponentRegistry::Register<AnimationMarkerHelper>("AnimationMarkerHelper");
  engine::ComponentRegistry::Register<AnimSlave>("AnimSlave");
  using Registry = engine::StateMachineBehaviourRegistry;
  // The string is the key that data refers to and does not depend on the class name: a class can
  // be renamed while its string stays, but a changed string no longer matches the data that uses
  // it.
  Registry::Register<IdleAnimation>("IdleAnimation");
  Registry::Register<MoveAnimation>("MoveAnimation");
  Registry::Register<FidgetWander>("FidgetWander");
  Registry::Register<AnimWander>("AnimWander");
  Registry::Register<ClearTrigger>("ClearTrigger");
  Registry::Register<AnimEvents>("AnimEvents");
  Registry::Register<AnimObjects>("AnimObjects");
  Registry::Register<AnimControllerNotifier>("AnimControllerNotifier");
  Registry::Register<Foley>("Foley");
  Registry::Register<FoleyLoop>("FoleyLoop");
}
