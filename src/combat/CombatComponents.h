#pragma once
// Registers combat's component types with the template reader.

void RegisterCombatComponents();
