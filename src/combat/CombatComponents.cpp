#include "combat/CombatComponents.h"

#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/RectShootable.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/Reflect.h"

void RegisterCombatComponents() {
  engine::ComponentRegistry::Register<Shootable>("Shootable");
  engine::ComponentRegistry::Register<RectShootable>("RectShootable");
  engine::ComponentRegistry::Register<NamedShootable>("NamedShootable");
}
