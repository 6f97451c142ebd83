#include "app/StartupComponents.h"

#include "app/Bootstraps.h"
#include "app/states/DeleteSavesUI.h"
#include "app/options/KeyInfo.h"
#include "app/options/KeyboardOptions.h"
#include "app/options/Options.h"
#include "app/options/OptionsMenuToggle.h"
#include "app/options/PointerUpEvent.h"
#include "app/options/RemapKeys.h"
#include "app/options/VideoOptions.h"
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
  engine::ComponentRegistry::Register<Options>("Options");
  engine::ComponentRegistry::Register<OptionsMenuToggle>("OptionsMenuToggle");
  engine::ComponentRegistry::Register<VideoOptions>("VideoOptions");
  engine::ComponentRegistry::Register<KeyboardOptions>("KeyboardOptions");
  engine::ComponentRegistry::Register<RemapKeys>("RemapKeys");
  engine::ComponentRegistry::Register<KeyInfo>("KeyInfo");
  engine::ComponentRegistry::Register<PointerUpEvent>("PointerUpEvent");
}
