#pragma once
// An object of an area built from its element record. Only what the player's controller and the
// camera read of it is here: the record, the script its trigger runs, the trigger volume, whether
// its condition holds, its centre and where a walker should stop next to it.

#include <optional>
#include <string>

#include "data/MWaa.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"

class Element : public engine::Component {
 public:
  std::optional<std::string> script;

  MWaa::MElement* element() const { return m_element; }
  void SetElement(MWaa::MElement* record) { m_element = record; }
  bool condition() const { return m_fCondition; }
  engine::BoxCollider* trigger() const { return m_trigger.get(); }
  void SetTrigger(engine::BoxCollider* trigger) { m_trigger.reset(trigger); }
  engine::Vec3 centerSprite() const { return {}; }
  // In front of the trigger volume, or the element's own place without one.
  engine::Vec3 PosApproach(engine::Vec3 posRef, engine::Vec2 offset) {
    (void)posRef;
    (void)offset;
    engine::Vec3 pos = transform().position();
    if (engine::BoxCollider* t = trigger()) pos = {t->bounds().center.x, 0, t->bounds().min().z - 1};
    return pos;
  }

  bool m_fCondition = true;

 private:
  engine::Ref<engine::BoxCollider> m_trigger;
  MWaa::MElement* m_element = nullptr;
};
