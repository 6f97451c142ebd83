#pragma once
// Registers the render subsystem's components under their type names for templates and scenes
// (the keyed post effects are templates holding a BasicPostProcess).

void RegisterRenderComponents();
