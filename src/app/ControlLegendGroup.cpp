/*
 * Remembers the control legend group active when the component awakes.
 */
#include "app/ControlLegendGroup.h"

#include "app/ControlLegend.h"

void ControlLegendGroup::Awake() { group = ControlLegend::activeGroup(); }
