#include "world/bodies/BodyComponents.h"

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "world/bodies/AnimEvents.h"
#include "world/bodies/AnimObjects.h"
#include "world/bodies/AnimSlave.h"
#include "world/bodies/AnimationMarkerHelper.h"
#include "world/bodies/AnimatorBehaviours.h"
#include "world/bodies/BodyBuilder.h"
#include "world/bodies/BodyBuilderPlayer.h"
#include "world/bodies/Foley.h"

void AnimationMarkerHelper::AnimationMarker() {
  if (auto* body = GetComponentInParent<BodyBuilder>(true)) body->OnAnimationMarker();
}

void AnimationMarkerHelper::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Handler("AnimationMarker", &AnimationMarkerHelper::AnimationMarker);
}

void AnimSlave::Awake() {
  m_atorSelf.reset(GetComponent<engine::Animator>());
  if (!m_atorSelf) SetEnabled(false);
}

void AnimSlave::Update() {
  engine::Animator* self = m_atorSelf.get();
  if (!self) {
    SetEnabled(false);
    return;
  }
  engine::Animator* m = master.get();
  if (!m) return;
  int32_t current = m->GetCurrentAnimatorStateInfo(0).shortNameHash;
  for (const AnimPair& pair : animations)
    if (engine::Animator::StringToHash(pair.name) == current) {
      self->Play(pair.anim);
      break;
    }
}

void AnimSlave::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("master", master);
  r.List("animations", animations, [](engine::Reflector& r, AnimPair& p) {
    r.Field("name", p.name);
    r.Field("anim", p.anim);
  });
}

void RegisterBodyComponents() {
  engine::ComponentRegistry::Register<BodyBuilder>("BodyBuilder");
  engine::ComponentRegistry::Register<BodyBuilderPlayer>("BodyBuilderPlayer");
  engine::ComponentRegistry::Register<AnimationMarkerHelper>("AnimationMarkerHelper");
  engine::ComponentRegistry::Register<AnimSlave>("AnimSlave");
  using Registry = engine::StateMachineBehaviourRegistry;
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
