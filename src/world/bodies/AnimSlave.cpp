/*
 * Compares the master's current state on layer 0 with the configured pairs on each update and
 * plays the match; without a master or a match the own animator is left alone.
 */
#include "world/bodies/AnimSlave.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void AnimSlave::Awake() {
  m_atorSelf.reset(GetComponent<engine::Animator>());
  // Without an animator of its own there is nothing to drive.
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
      // The first matching pair wins, so order matters among duplicates.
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
