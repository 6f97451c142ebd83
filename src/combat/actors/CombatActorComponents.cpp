/*
 * Binds Actor and GridTile to the names the component registry knows them by.
 */
#include "combat/actors/CombatActorComponents.h"

#include "combat/actors/Actor.h"
#include "combat/actors/GridTile.h"
#include "engine/core/Reflect.h"

void RegisterCombatActorComponents() {
  engine::ComponentRegistry::Register<Actor>("Actor");
  engine::ComponentRegistry::Register<GridTile>("GridTile");
}
