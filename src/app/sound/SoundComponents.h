#pragma once
// Registers the sound components under their type names, for templates and scenes (the
// positional source template's component is "AudioSource").

void RegisterSoundComponents();
