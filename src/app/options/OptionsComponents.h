#pragma once
// Registers the components of the options screens' templates.

void RegisterOptionsComponents();
