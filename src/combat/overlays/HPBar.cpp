/*
 * Shows a record's health by stretching one transform: Awake keeps the fill's starting scale,
 * setting a record decides visibility, and Update multiplies only x each frame.
 */
#include "combat/overlays/HPBar.h"

#include <algorithm>

#include "data/records/MActor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void HPBar::Awake() {
  // Has to happen before Update first shrinks the fill, or the reduced width would count as full.
  if (engine::Transform* fill = fillTransform.get()) m_vecScaleFull = fill->localScale();
}

void HPBar::actor(MActor* actor) {
  m_actor = actor;
  gameObject().SetActive(actor && actor->isAnimate() && actor->maxhp() > 0);
}

void HPBar::Update() {
  engine::Transform* fill = fillTransform.get();
  if (!m_actor || !fill) return;
  const int32_t maxhp = m_actor->maxhp();
  // 30 of 120 gives 0.25; the divisor is at least 1, so a maxhp of 0 cannot divide by zero.
  const float fraction = static_cast<float>(m_actor->hp()) / static_cast<float>(maxhp > 1 ? maxhp : 1);
  fill->SetLocalScale({std::max(fraction, 0.0f) * m_vecScaleFull.x, m_vecScaleFull.y, m_vecScaleFull.z});
}

void HPBar::Reflect(engine::Reflector& r) { r.Ref("fillTransform", fillTransform); }
