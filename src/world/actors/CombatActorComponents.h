#pragma once
// Registers the combat actor and grid cell components for templates.
void RegisterCombatActorComponents();
