#pragma once
// The composition root: installs the real implementation of every services interface through
// which a lower folder reaches a higher one. main calls it once at start-up, before the first
// scene loads; nothing else installs a real service (tests swap whole services of their own).

namespace GameServices {

void Install();
// Registers every component type the game's templates name with the template reader.
void RegisterComponents();
// Makes the frame composition's scene objects (the render size, blur, effects and covers), once the
// engine runs.
void CreateRenderScene();
// Puts every slot back to its null service (shutdown).
void Uninstall();

}  // namespace GameServices
