/*
 * Makes the start-up classes creatable by name, and the options components with them through
 * RegisterOptionsComponents, so one call covers both groups. The strings must match the component
 * names written in the scenes.
 */
#include "app/StartupComponents.h"

#include "app/Bootstraps.h"
#include "app/options/OptionsComponents.h"
#include "app/states/DeleteSavesUI.h"
#include "app/GuLAppController.h"
#include "app/Gulchward.h"
#include "engine/core/Reflect.h"
#include "app/SplashScreen.h"

void RegisterStartupComponents() {
  engine::ComponentRegistry::Register<Bootstraps>("Bootstraps");
  engine::ComponentRegistry::Register<SplashScreen>("SplashScreen");
  engine::ComponentRegistry::Register<Gulchward>("Gulchward");
  engine::ComponentRegistry::Register<GuLAppController>("GuLAppController");
  engine::ComponentRegistry::Register<DeleteSavesUI>("DeleteSavesUI");
  RegisterOptionsComponents();
}
