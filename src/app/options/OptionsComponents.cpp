/*
 * Enters seven component classes in the engine's component registry, each under a string spelled
 * like its class. The strings are independent of the C++ types, so renaming a class leaves its
 * registered name unchanged until the string is edited too.
 */
#include "app/options/OptionsComponents.h"

#include "app/options/KeyInfo.h"
#include "app/options/KeyboardOptions.h"
#include "app/options/Options.h"
#include "app/options/OptionsMenuToggle.h"
#include "app/options/PointerUpEvent.h"
#include "app/options/RemapKeys.h"
#include "app/options/VideoOptions.h"
#include "engine/core/Reflect.h"

void RegisterOptionsComponents() {
  engine::ComponentRegistry::Register<Options>("Options");
  engine::ComponentRegistry::Register<OptionsMenuToggle>("OptionsMenuToggle");
  engine::ComponentRegistry::Register<VideoOptions>("VideoOptions");
  engine::ComponentRegistry::Register<KeyboardOptions>("KeyboardOptions");
  engine::ComponentRegistry::Register<RemapKeys>("RemapKeys");
  engine::ComponentRegistry::Register<KeyInfo>("KeyInfo");
  engine::ComponentRegistry::Register<PointerUpEvent>("PointerUpEvent");
}
