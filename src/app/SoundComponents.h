#pragma once
// Registers the sound components under their type names, for templates and scenes.

void RegisterSoundComponents();
