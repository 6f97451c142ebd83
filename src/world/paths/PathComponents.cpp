/*
 * Makes the path finders' component types known to the registry by name, so object templates can
 * refer to them.
 */
#include "world/paths/PathComponents.h"

#include "engine/core/Reflect.h"
#include "world/paths/PathMaker.h"
#include "world/paths/PathMesh.h"
#include "world/paths/Pathing.h"

void RegisterPathComponents() {
  engine::ComponentRegistry::Register<PathMesh>("PathMesh");
  engine::ComponentRegistry::Register<Pathing>("Pathing");
  engine::ComponentRegistry::Register<PathMaker>("PathMaker");
}
