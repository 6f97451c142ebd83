#pragma once
// Registers the path finders' components (the walkable mesh, the area path finder, the
// travel-map trail) for object templates.

void RegisterPathComponents();
