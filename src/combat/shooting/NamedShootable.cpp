/*
 * Relays a shape's shot as an event carrying this component's id; Awake subscribes, and the
 * destructor unsubscribes from the shape bound then, even if the public field has changed.
 */
#include "combat/shooting/NamedShootable.h"

#include "engine/core/Reflect.h"

NamedShootable::~NamedShootable() {
  if (Shootable* s = m_shootableBound.get()) s->onShoot.Unsubscribe(m_token);
}

void NamedShootable::Awake() {
  if (!shootable) shootable = GetComponent<Shootable>();
  Shootable* s = shootable.get();
  if (!s) return;
  m_shootableBound = s;
  m_token = s->onShoot.Subscribe([this](const engine::Vec3&) {
    if (!onHit.empty()) onHit.Invoke(id);
  });
}

void NamedShootable::Reflect(engine::Reflector& r) {
  r.Field("id", id);
  r.Event("onHit", onHit);
  r.Ref("shootable", shootable);
}
