/*
 * Takes the active legend group on waking and reflects it after the base component's fields.
 */
#include "app/input/ControlLegendGroup.h"

#include "app/input/ControlLegend.h"
#include "engine/core/Reflect.h"

void ControlLegendGroup::Awake() { group = ControlLegend::activeGroup(); }

void ControlLegendGroup::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("group", group);
}
