/*
 * Registers the reset of the shared pointer state during static initialisation, and combines that
 * state with the player-key permission.
 */
#include "world/scene/WorldInteraction.h"

#include "app/input/Controls.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&WorldInteraction::ResetStatics);
}  // namespace

bool WorldInteraction::isDragging() { return s_fPointerDown && Controls::allowPlayerKeys(); }
