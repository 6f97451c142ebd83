#include "world/scene/WorldInteraction.h"

#include "app/Controls.h"

bool WorldInteraction::isDragging() { return s_fPointerDown && Controls::allowPlayerKeys(); }
