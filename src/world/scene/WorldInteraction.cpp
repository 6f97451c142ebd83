#include "world/scene/WorldInteraction.h"

#include "app/input/Controls.h"

bool WorldInteraction::isDragging() { return s_fPointerDown && Controls::allowPlayerKeys(); }
