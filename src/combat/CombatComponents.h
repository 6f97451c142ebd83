#pragma once
// Registers combat's component types with the template reader.

void RegisterCombatComponents();
// Registers the screens combat opens by name ("combat") with the state stack's screen list.
void RegisterCombatScreens();
