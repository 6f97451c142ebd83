#include "engine/anim/SpriteRig.h"

#include "engine/anim/SpriteRigControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteRig::ApplyFlip() {
  if (flip == m_fMirrored) return;
  Transform& t = transform();
  t.SetLocalRotation(Quat::Euler(0, 180, 0) * t.localRotation());
  // The half turn also turns the parts' depth offsets round, which would put the front arm
  // behind the torso and the face behind the head; reversing the rig's own depth axis keeps
  // every part where it was in front of or behind the others, so the rig reads as a mirror.
  Vec3 s = t.localScale();
  t.SetLocalScale({s.x, s.y, -s.z});
  m_fMirrored = flip;
}

void SpriteRig::HideHandles() {
  for (auto* control : GetComponentsInChildren<SpriteRigControl>(true)) {
    if (!control->isHandle()) continue;
    for (auto* sr : control->gameObject().GetComponents<SpriteRenderer>()) sr->SetEnabled(false);
  }
}

void SpriteRig::LateUpdate() { ApplyFlip(); }

void SpriteRig::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("flip", flip);
}

}  // namespace engine
