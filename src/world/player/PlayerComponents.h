#pragma once
// Registers the player's components (body, controller, camera, avatar, portrait) for templates.
void RegisterPlayerComponents();
