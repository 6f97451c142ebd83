/*
 * Binds each depth-sorting class to a name string in the engine's component registry. The strings
 * are independent of the C++ names, so renaming a class leaves them valid, while editing a string
 * breaks data that uses it.
 */
#include "world/DepthSortingComponents.h"

#include "engine/core/Reflect.h"
#include "world/CanvasSelfDepthSorter.h"
#include "world/DepthSortingElement.h"
#include "world/DepthSortingManager.h"
#include "world/ManualDepthSorter.h"
#include "world/SelfDepthSorter.h"

void RegisterDepthSortingComponents() {
  engine::ComponentRegistry::Register<DepthSortingElement>("DepthSortingElement");
  engine::ComponentRegistry::Register<DepthSortingManager>("DepthSortingManager");
  engine::ComponentRegistry::Register<SelfDepthSorter>("SelfDepthSorter");
  engine::ComponentRegistry::Register<CanvasSelfDepthSorter>("CanvasSelfDepthSorter");
  engine::ComponentRegistry::Register<ManualDepthSorter>("ManualDepthSorter");
}
