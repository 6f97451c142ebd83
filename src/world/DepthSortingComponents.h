#pragma once
// Registers the depth-sorting components under their type names for templates and scenes.

void RegisterDepthSortingComponents();
