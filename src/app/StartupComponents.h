#pragma once
// Registers the components of the first and main scenes (the bootstrap, the splash picture, the
// main component, the app controller, the delete-saves screen) under their class names.

void RegisterStartupComponents();
