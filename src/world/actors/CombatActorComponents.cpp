/*
 * Registers both classes under the names templates use, so it must run before templates containing
 * them are loaded.
 */
#include "world/actors/CombatActorComponents.h"

#include "world/actors/Actor.h"
#include "world/actors/GridTile.h"
#include "engine/core/Reflect.h"

void RegisterCombatActorComponents() {
  engine::ComponentRegistry::Register<Actor>("Actor");
  engine::ComponentRegistry::Register<GridTile>("GridTile");
}
